// APP armed on the leg that joins the final course, where the approach
// hold's turn onto the localiser's beam must begin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"

namespace join_turn_test {

constexpr double kRad = 3.14159265358979323846 / 180.0, kFeetPerNm = 6076.12;
constexpr double kFieldFt = 500, kHalfDeg = 1.5;

struct Join {
    double join_deg, fix_nm, side, loc_off_deg, under_path_ft, glide_angle;
    // The route's approach fix beside the beam (its final course taken from
    // the runway's), beyond it as the join leg comes in.
    double fix_beyond_nm = 0.12;
};

// Where the crew first arms APP flying the join leg straight (LNAV before
// its own turn) at 160 kt, calm: how far off the beam (nm, 0 for never).
std::optional<double> first_armed_off_nm(const Join& j) {
    // The runway on the equator, course 090, its threshold at 0/0; the
    // localiser's antenna a mile past it, its beam `loc_off_deg` off the
    // runway's course.
    const double course = 90 + j.loc_off_deg;
    const double antenna_lon = 1.0 / 60;
    fly::IlsRunway ils{"ITST", 110.30, course, 0, 0, kFieldFt, j.glide_angle};
    ils.localiser_half_deg = kHalfDeg, ils.antenna_past_threshold_nm = 1;
    ils.antenna_lat = 0.0, ils.antenna_lon = antenna_lon;
    fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
    const double c = course * kRad;
    // The join leg's point on the beam, `fix_nm` out from the threshold;
    // the approach fix lies on along the leg, beyond the beam by `fix_beyond_nm`.
    const double meet_e = antenna_lon * 60 - (j.fix_nm + 1) * std::sin(c), meet_n = -(j.fix_nm + 1) * std::cos(c);
    // Left of the course inbound (side +1) the track closing on it lies to its right.
    const double track = course + j.side * j.join_deg;
    const double t = track * kRad;
    const double past_nm = j.fix_beyond_nm / std::sin(j.join_deg * kRad);
    const double height = std::tan(j.glide_angle * kRad) * j.fix_nm * kFeetPerNm - j.under_path_ft;

    fly::ApproachReadings far;
    far.nav1_signal = far.localizer = true;
    far.loc_needle = far.gs_needle = -127;
    far.vref_kt = 113;
    fly::Sample s;
    s.lon = -40.0 / 60, s.alt_ft = 9000, s.ias_kt = s.tas_kt = s.gs_kt = 220, s.hdg_true = 90;
    crew.step(s, far, true, 0.5);
    for (double to_go = 4.0; to_go > 0; to_go -= 160.0 / 3600) {
        const double e = meet_e - to_go * std::sin(t), n = meet_n - to_go * std::cos(t);
        s.t += 1;
        s.lat = n / 60, s.lon = e / 60, s.alt_ft = kFieldFt + height, s.vs_fpm = 0;
        s.ias_kt = 150, s.tas_kt = s.gs_kt = 160, s.hdg_true = track, s.bank_deg = 0, s.xtk_nm = 0;
        const double off = j.side * to_go * std::sin(j.join_deg * kRad);  // left of the beam positive
        const double to_antenna = (antenna_lon * 60 - e) * std::sin(c) + (0 - n) * std::cos(c);
        const double out_nm = to_antenna - 1;
        fly::ApproachReadings r = far;
        r.joining = true, r.final_leg = false;
        r.route_nm = to_go + past_nm + j.fix_nm, r.fix_nm = j.fix_nm, r.join_deg = j.join_deg;
        r.fix_beam_nm = -j.side * j.fix_beyond_nm;
        r.loc_needle = std::clamp(off / (std::tan(kHalfDeg * kRad) * to_antenna) * 127, -127.0, 127.0);
        r.glide_valid = out_nm < 10;
        const double elevation = std::atan2(height - 50, out_nm * kFeetPerNm) / kRad;
        r.gs_needle = std::clamp((elevation - j.glide_angle) / 0.7 * 127, -127.0, 127.0);
        if (crew.step(s, r, true, 0.3).push_app) return std::fabs(off);
    }
    return std::nullopt;
}

// Joins of 35 to 90 degrees from either side at approach fixes 5 to 8 NM
// out (the close joins), onto glide slopes of 2.5 to 4 degrees, the
// localiser on its runway's course or 4 degrees off it (its beam then
// misses the threshold: judged against the beam, drawn from the antenna),
// the route's final course missing the beam by 0.12 NM at the fix (a course
// taken from the runway's), level 300 ft under the path at the fix: APP is
// armed on the join leg where the hold's turn onto the beam (at its
// capture's 20 degrees of bank, 160 kt) must begin to roll out on it, R (1 -
// cos J) off the beam and a little more for the bank's rolling in, not
// before.  Before, the crew armed only once LNAV had rolled out on its own
// line a dot beside the beam, and the hold then took a mile or two more to
// be established, the glide slope's band passed over by then.
TEST(ApproachJoinTurn, OnTheJoinLegAPPIsArmedWhereTheHoldsTurnOntoTheBeamBegins) {
    const double radius_nm = std::pow(160 * 0.514444, 2) / (9.80665 * std::tan(20 * kRad)) / 1852;
    for (const double join : {35.0, 50.0, 60.0})
        for (const double fix : {5.0, 6.5, 8.0})
            for (const double side : {1.0, -1.0})
                for (const double loc_off : {0.0, -4.0})
                    for (const double angle : {2.5, 3.0, 4.0}) {
                        const Join j{join, fix, side, loc_off, 600, angle};
                        SCOPED_TRACE(testing::Message() << join << "-degree join " << (side > 0 ? "from the left" : "from the right")
                                                        << " at " << fix << " NM, localiser " << loc_off << " degrees off, "
                                                        << angle << "-degree glide slope");
                        const auto off = first_armed_off_nm(j);
                        EXPECT_TRUE(off.has_value()) << "not armed on the join leg";
                        if (!off) continue;
                        const double lead = radius_nm * (1 - std::cos(join * kRad));
                        EXPECT_LE(*off, lead + 0.15);
                        EXPECT_GE(*off, lead - 0.03);
                    }
}

// Not armed on the join leg: where the glide slope's band comes down to the
// aircraft before the hold would have the localiser established (level just
// under the path), where the route's final course meets the beam at the fix
// (LNAV's own turn rolls out on it), and where the fix lies well beside the
// beam (a localiser some degrees off its runway: the leg crosses the beam
// short of the fix, and the route's turn at the fix is flown as it stands).
TEST(ApproachJoinTurn, NotArmedOnTheJoinLegWhereTheBandComesFirstOrTheRouteMeetsTheBeamAtItsFix) {
    struct Row {
        const char* what;
        double under_path_ft, fix_beyond_nm;
    };
    for (const Row& row : {Row{"the band first", 60, 0.12}, Row{"the fix on the beam", 300, 0.0}, Row{"the fix 0.6 NM beside", 300, 0.6}})
        for (const double join : {45.0, 90.0})
            for (const double side : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << row.what << ", " << join << "-degree join " << (side > 0 ? "from the left" : "from the right"));
                Join j{join, 6.5, side, 0, row.under_path_ft, 3};
                j.fix_beyond_nm = row.fix_beyond_nm;
                EXPECT_FALSE(first_armed_off_nm(j).has_value());
            }
}

}  // namespace join_turn_test
