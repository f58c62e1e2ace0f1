#pragma once
// The verdict on the ILS approach at the end of a flight (the crew that
// flies it is approach.h): from 1000 ft above the threshold down to the
// decision height the localiser within 0.5 dot and the glide slope within
// 1 dot, the simulator's autopilot on both and the primary display's mode
// annunciator showing LOC and GS captured; the display's GS and the
// autopilot's capture agreeing all the way down; from the glide-slope
// capture down the airspeed within +10/-5 kt of the approach speed.  The
// captures are the autopilot's own, in their order: the localiser first,
// and the glide slope captured with the localiser within a dot, and,
// where the join left time for it, no sooner than the localiser has had to
// settle: a localiser whose needle lay in the capture band long before the
// glide slope came (inside its coverage, its needle off the stop), yet
// captured only with it, was armed late.  The glide slope's capture finds
// the localiser established (kGlideCaptureLocDots and after).  Every second from the arming
// of APP the display's modes are held against the autopilot's captures:
// LOC shown without the autopilot's localiser (or the reverse), GS shown
// without its glide slope (or the reverse).  The
// glide slope is met from below without a dive under it: before its
// capture the aircraft is never lower than the glide path where the
// localiser's needle came into the capture band, less the path's fall over
// 2.5 NM (the glide slope met within that of the localiser), nor than
// 2500 ft above the threshold or the approach fix's "at" altitude where
// either lies lower.  A glide
// slope never captured because the localiser was captured only with the
// aircraft already above the path (the path came down to the altitude
// flown before the join was done) is named as such: a join too close in.

#include <optional>
#include <string>
#include <vector>

#include "simhost/fly/flight_file.h"
#include "simhost/fly/flight_log.h"

namespace fly {

// The glide slope is captured only once the localiser is established:
// its needle within half a dot, the track within 15 degrees of the
// localiser's course (the hold's intercept nearly flown out), the wings
// within 10 degrees of level.
inline constexpr double kGlideCaptureLocDots = 0.5;
inline constexpr double kGlideCaptureTrackDeg = 15, kGlideCaptureBankDeg = 10;
// The seconds the localiser has to settle before the glide slope's
// capture, and how long before that capture its needle must have lain in
// the capture band, without leaving it, for the join to have left the time
// (the crew arming APP a few seconds after the needle came in).
inline constexpr double kLocaliserSettleS = 10;
inline constexpr double kJoinLeftTimeS = 20;
// The glide slope met within this of where the localiser was had, and the
// height above the threshold it is met from at most (a standard intercept).
inline constexpr double kMeetGlideWithinNm = 2.5, kInterceptAboveFt = 2500;
// How far under that height the aircraft may go before the glide slope's capture.
inline constexpr double kUnderInterceptFt = 100;

struct ApproachSummary {
    bool reached_minimums = false;
    bool stabilised_window = false;      // samples between 1000 ft and the decision height
    double loc_max_dots = 0, gs_max_dots = 0;
    double speed_low_kt = 0, speed_high_kt = 0;  // most below and above the approach speed, from the GS capture
    double speed_min_kt = 0, speed_max_kt = 0;   // the airspeed's range there
    double target_kt = 0;                         // the approach speed
    std::optional<double> loc_captured_nm, gs_captured_nm;  // distance out at the autopilot's captures
    bool glide_first = false;            // the autopilot captured the glide slope before the localiser
    double loc_at_glide_dots = 0;        // the localiser's deviation at the glide slope's capture
    std::optional<double> track_at_glide_deg;  // the track off the localiser's course there (none: course unknown)
    double bank_at_glide_deg = 0;        // and the bank
    // Seconds from the first capture to the second (the glide slope's after
    // the localiser's, or the reverse), and from when the localiser's needle
    // came into the capture band for good (the crew flying the approach) to
    // the glide slope's capture.
    std::optional<double> captures_apart_s, loc_in_band_s;
    // The glide slope's deviation at the localiser's capture (positive: the
    // aircraft above the path), and where the aircraft last came above the
    // path before that capture (none: under it or on it there).
    double glide_at_loc_dots = 0;
    std::optional<double> above_glide_from_nm;
    bool glide_captured = false;         // the glide slope captured (GS* or GS) before the decision height
    int modes_not_captured_s = 0;        // seconds below 1000 ft without LOC and GS (shown and flown)
    int display_disagrees_s = 0;         // seconds the PFD showed GS and the autopilot had not captured it, or the reverse
    int localiser_disagrees_s = 0;       // seconds the PFD showed LOC without the autopilot's localiser, or the reverse
    // The lowest height above the threshold before the glide slope's
    // capture, and the least it needed (where the localiser was had, its
    // distance out).
    std::optional<double> lowest_before_glide_ft, glide_needs_ft, localiser_had_nm;
    std::vector<std::string> failures;
};

// `glide_angle`: the ILS's glide path, degrees; `fix_at_ft`: the approach
// fix's "at" altitude above the threshold, where it has one; `course_true`:
// the localiser's course, where known (the track at the glide slope's
// capture is held to it).
ApproachSummary summarize_approach(const std::vector<Sample>& samples, double glide_angle = 3.0,
                                   std::optional<double> fix_at_ft = std::nullopt,
                                   std::optional<double> course_true = std::nullopt);
// "ILS EDDM 08L: LOC max 0.12 dot, GS max 0.40 dot, ..., LOC captured 9.8 NM
// out, then GS 8.5 NM out with LOC 0.02 dot"
std::string approach_line(const Approach& a, const ApproachSummary& s);

}  // namespace fly
