// A step down begun past the approach fix, on the turn onto the final
// course: the localiser comes into its band during the step, and the crew
// selects nothing under the height that meets the glide slope within
// kMeetGlideWithinNm of there (no dive under the path after a late join).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/approach_rules.h"
#include "simhost/fly/tests/approach_fixture.h"
#include "simhost/radio/beam_hold.h"

namespace step_on_join_test {

constexpr double kRad = 3.14159265358979323846 / 180, kFeetPerNm = 6076.12, kFieldFt = 500;

struct StepOnJoin {
    double glide_angle, fix_nm, join_deg, under_ft;  // the fix's "at" altitude under the path there
    double gs_kt;                                    // over the ground, through the fix and the step
    double off_nm, closing_deg;                      // past the fix: beside the course, and closing on it
};

// The glide path's height above the threshold, 50 ft over it.
double path_ft(const StepOnJoin& j, double nm) { return 50 + nm * kFeetPerNm * std::tan(j.glide_angle * kRad); }

// Level at the approach fix's "at" altitude under the glide path, the fix
// joined at `join_deg` degrees at the approach speed (the localiser's
// needle on its stop, the glide slope not heard); then the fix passed: no
// floor ahead, on the final leg.
struct PastTheFix {
    fly::IlsRunway ils;
    fly::ApproachCrew crew;
    fly::ApproachReadings r;
    fly::Sample s;
    double at;
    PastTheFix(const StepOnJoin& j, double side)
        : ils{"ITST", 110.30, 90, 0, 0, kFieldFt, j.glide_angle},
          crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")},
          at{kFieldFt + std::floor((path_ft(j, j.fix_nm) - j.under_ft) / 100) * 100} {
        fly::test::Fixture f("72-500");
        r = f.heard(false, -127);
        r.glide_valid = false;
        r.joining = true;
        r.fix_nm = j.fix_nm, r.join_deg = j.join_deg;
        r.floor_ahead_ft = at;
        r.last_floor = fly::ConstraintAhead{at, j.fix_nm, true};
        r.loc_needle = side * 127;
        crew.step(f.at(40, 9000, 220), r, true, 0.5);
        s = f.at(j.fix_nm + 1.5, at, 105, 0);
        s.lat = side * 1.2 / 60.0, s.hdg_true = 90 + side * j.join_deg, s.gs_kt = s.tas_kt = j.gs_kt;
        for (int second = 0; second < 3; ++second) crew.step(s, r, true, 0.3);
        r.floor_ahead_ft.reset(), r.last_floor.reset();
        r.final_leg = true;
        alt = sel = lowest = at;
    }
    double alt, sel, lowest;
    std::optional<double> had_nm;  // where the localiser's needle came into its band for good
    // A second `nm` out, `y` left of the beam (NM), on `heading`: the needles
    // read there (the glide slope heard inside its 10 NM of coverage), the
    // crew's step, the altitude following ALT SEL at 1500 ft/min.  False once
    // the glide slope's needle is in its band: met.
    bool second(double nm, double y, double heading) {
        s.t += 1;
        s.lon = -nm / 60.0, s.lat = y / 60.0, s.alt_ft = alt, s.hdg_true = heading;
        const double to_antenna = nm + ils.antenna_past_threshold_nm;
        r.loc_needle = std::clamp(y / (std::tan(ils.localiser_half_deg * kRad) * to_antenna) * 127, -127.0, 127.0);
        r.glide_valid = nm < 10;
        const double elevation = std::atan2(alt - kFieldFt - 50, nm * kFeetPerNm) / kRad;
        r.gs_needle = r.glide_valid ? std::clamp((elevation - ils.glide_angle) / 0.7 * 127, -127.0, 127.0) : -127.0;
        if (r.glide_valid && simhost::radio::BeamHold::in_capture_band(r.gs_needle)) return false;
        if (!simhost::radio::BeamHold::in_capture_band(r.loc_needle)) had_nm.reset();
        else if (!had_nm) had_nm = nm;
        if (const auto a = crew.step(s, r, true, 0.3); a.alt_sel) sel = *a.alt_sel;
        s.vs_fpm = std::clamp((sel - alt) * 60, -1500.0, 1500.0);
        alt += s.vs_fpm / 60, lowest = std::min(lowest, alt);
        return true;
    }
    // The lowest flown before the glide slope's capture against the height
    // that meets it within kMeetGlideWithinNm of where the localiser was had.
    void expect_met_in_time(const StepOnJoin& j) const {
        ASSERT_TRUE(had_nm) << "the localiser never had";
        EXPECT_LT(lowest, at) << "no step down";
        const double needs = std::min(fly::approach_rules::kInterceptAboveFt, path_ft(j, *had_nm - fly::approach_rules::kMeetGlideWithinNm));
        EXPECT_GE(lowest - kFieldFt, needs) << "the localiser had " << *had_nm << " NM out; the fix at " << at << ", intercept "
                                            << crew.intercept_ft();
    }
};

// Level at the approach fix's "at" altitude under the glide path, the fix
// joined at `join_deg` degrees at the approach speed; then the fix passed,
// LNAV's turn onto the final course under way, the localiser's needle alive
// (on its stop farther out) and the glide slope heard inside its 10 NM:
// the crew's step down flown at 1500 ft/min toward what it selects, the
// aircraft closing on the course till the localiser is in its band, then on
// it.  The localiser comes 25-40 s into the step, after the aircraft has
// sunk through the height that meets the glide slope within 2.5 NM of
// there: a floor reckoned only once it is had finds the aircraft under it.
TEST(ApproachStepOnJoin, TheLocaliserComingDuringTheStepKeepsTheCrewAboveTheHeightThatMeetsTheGlideSlopeInTime) {
    const StepOnJoin joins[] = {
        {2.7, 11.5, 80, 200, 100, 0.55, 30}, {2.7, 11.5, 80, 200, 120, 0.70, 35}, {2.5, 12.0, 90, 250, 110, 0.70, 50},
        {3.0, 10.0, 70, 250, 140, 0.80, 30}, {2.8, 9.0, 90, 300, 105, 0.45, 25},  {2.5, 13.0, 90, 300, 160, 0.90, 35},
    };
    for (const StepOnJoin& j : joins) {
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << j.glide_angle << "-degree path, " << j.fix_nm << " NM fix, " << j.join_deg
                                            << "-degree join from the " << (side > 0 ? "left" : "right") << ", " << j.gs_kt
                                            << " kt, " << j.off_nm << " NM beside closing at " << j.closing_deg);
            PastTheFix p(j, side);
            ASSERT_EQ(p.crew.phase(), fly::ApproachCrew::Phase::Tuned);
            double nm = j.fix_nm - 0.2, off = j.off_nm;
            for (int second = 0; second < 300 && p.second(nm, side * off, 90 + (p.had_nm ? 0 : side * j.closing_deg)); ++second) {
                const double step_nm = j.gs_kt / 3600;
                if (p.had_nm) {
                    nm -= step_nm, off = 0;
                } else {
                    nm -= step_nm * std::cos(j.closing_deg * kRad);
                    off = std::max(off - step_nm * std::sin(j.closing_deg * kRad), 0.0);
                }
            }
            p.expect_met_in_time(j);
        }
    }
}

}  // namespace step_on_join_test
