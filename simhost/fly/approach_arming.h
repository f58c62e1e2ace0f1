#pragma once
// Whether APP armed now has the localiser before the glide slope.
//
// The simulator's approach hold takes the glide slope only once it has the
// localiser, while the PFD calls GS from the glide slope's needle alone;
// both at the capture band of simhost/radio/beam_hold.h.  Armed where the
// glide slope's needle comes into that band first, the display would call
// GS with the aircraft still level on ALT.  So the crew arms APP only where
// the hold, flying its own intercept law from the heading of the moment,
// brings the localiser's needle into the band a margin before the glide
// slope's: flown ahead second by second (the hold's bank, its intercept of
// a radian per three quarters of its turn radius up to 30 degrees), level
// at the present height and ground speed.  On a late join the crew waits
// instead, LNAV closing on the final course, and arms once the localiser's
// needle is in the band, where the hold has it at once, stepping down
// under the glide slope's band meanwhile (fly/approach.h); or, LNAV settled
// on a final course that is not the localiser's (an offset localiser) with
// the needle still out of the band and no step left, where waiting helps no
// more.

namespace fly {

struct ArmingPicture {
    double off_nm = 0;           // from the localiser's course, either side
    double closing_deg = 0;      // the track's angle toward the course (negative: away from it)
    double ground_speed_kt = 0;
    double out_nm = 0;           // from the glide path's ground point, along the course
    double above_ft = 0;         // height above that point
    double glide_angle = 3;      // degrees
    double localiser_half_deg = 1.5;  // the localiser's full scale either side, seen from its antenna
    double antenna_nm = 1;       // the antenna's distance past the glide path's ground point
};

// Seconds till the hold has the localiser's needle in the capture band,
// and till the glide slope's needle comes into it, level (both flown ahead
// together: the hold's turn onto the course speeds the aircraft along it);
// a large figure for what does not happen within two minutes (the glide
// slope's where the aircraft is above the path already counts as at once).
struct BandTimes {
    double localiser_s = 0, glide_s = 0;
};
BandTimes band_times(const ArmingPicture& p);

// The margin between the two: the localiser's capture, then the glide
// slope's a few seconds on.
inline constexpr double kLocaliserFirstS = 8;
inline bool localiser_comes_first(const ArmingPicture& p) {
    const BandTimes t = band_times(p);
    return t.localiser_s + kLocaliserFirstS <= t.glide_s;
}

}  // namespace fly
