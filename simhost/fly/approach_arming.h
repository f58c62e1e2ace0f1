#pragma once
// Where the approach hold, armed now, has the localiser's needle in the
// capture band, and where the glide slope's needle comes into it, flown
// ahead as the simulator's hold flies (simhost/radio/beam_hold.h): its
// intercept of a radian per three quarters of its turn radius up to 30
// degrees, the heading that makes it good in the wind, the bank at 2.5
// degrees a degree of heading to go up to the bank a roll-out onto the
// course needs (15 to 25 degrees), the wings rolling in from the bank of
// the moment, the turn's rate at the airspeed; level at the present height,
// the ground speed along each track from the airspeed and the wind.  The
// simulator's approach hold takes the glide slope only once it has the
// localiser established, while the PFD calls GS from the glide slope's
// needle alone; both at the capture band of simhost/radio/beam_hold.h.  The
// crew arms APP only where the hold has the localiser established first
// (fly/approach.h); it reads here how soon the glide slope's band comes
// down onto a level aircraft.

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
    // The air the hold's turn is flown in: the true airspeed (0: unknown,
    // the ground speed kept as it is), and the wind along the course
    // (positive: a tailwind inbound) and across it (positive: blowing
    // toward the course from the aircraft's side).  In a wind the ground
    // speed changes as the hold turns onto the course, and with it how
    // soon the glide slope's band comes.
    double tas_kt = 0, wind_along_kt = 0, wind_toward_kt = 0;
    // The bank of the moment (positive: steepening the closing angle; to
    // the right, the picture having the aircraft left of the course).
    double bank_deg = 0;
};
// The ground speed along a track `closing_deg` toward the course, in the
// picture's wind (the picture's own ground speed where its airspeed is unknown).
double ground_speed_on(const ArmingPicture& p, double closing_deg);

// Seconds till the hold has the localiser's needle in the capture band,
// and till the glide slope's needle comes into it, level (both flown ahead
// together: the hold's turn onto the course speeds the aircraft along it);
// a large figure for what does not happen within two minutes (the glide
// slope's where the aircraft is above the path already counts as at once).
// And till the localiser is established for good (the time it last
// becomes so, flown on a few seconds past the glide slope's band): its
// needle within half a dot, the track within 15 degrees of the course and
// the wings within 10 degrees of level, as the hold judges it.
struct BandTimes {
    double localiser_s = 0, glide_s = 0, established_s = 0;
};
inline constexpr double kEstablishedDots = 0.5, kEstablishedTrackDeg = 15, kEstablishedTurnDeg = 4;
BandTimes band_times(const ArmingPicture& p);

// Seconds till the glide slope's band has passed over the level aircraft
// (its needle out of the band with the aircraft above the path), flying
// straight on toward the threshold at the ground speed of the moment: the localiser had
// by then, the glide slope is still captured, from the band.
double glide_passed_s(const ArmingPicture& p);

// The margin between the two: the localiser's capture, then the glide
// slope's a few seconds on.
inline constexpr double kLocaliserFirstS = 8;
inline bool localiser_comes_first(const ArmingPicture& p) {
    const BandTimes t = band_times(p);
    return t.localiser_s + kLocaliserFirstS <= t.glide_s;
}
// The localiser established, armed now, before the glide slope's band
// comes down to the level aircraft (three seconds before: the glide slope
// is captured once its needle is in the band, the localiser had; the
// picture of the hold is a reckoning, and a second's margin left the
// needle at 0.52 dot at the capture in a strong wind).
inline constexpr double kEstablishedFirstS = 3;
inline bool established_before_glide(const ArmingPicture& p) {
    const BandTimes t = band_times(p);
    return t.established_s + kEstablishedFirstS <= t.glide_s;
}

}  // namespace fly
