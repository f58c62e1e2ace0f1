// APP armed on the leg that joins the final course, where the approach
// hold's turn onto the localiser's beam must begin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/join_leg.h"
#include "simhost/radio/beam_hold.h"

namespace join_turn_test {

constexpr double kRad = 3.14159265358979323846 / 180.0, kFeetPerNm = 6076.12;
constexpr double kFieldFt = 500, kHalfDeg = 1.5;

struct Join {
    double join_deg, fix_nm, side, loc_off_deg, under_path_ft, glide_angle;
    // The route's approach fix beside the beam (its final course taken from
    // the runway's), beyond it as the join leg comes in (negative: short of it).
    double fix_beyond_nm = 0.12;
    double wind_from_deg = 0, wind_kt = 0;
    // The leg flown only to where LNAV's own turn at the fix begins.
    bool lnav_turns = false;
    // The fix already sequenced (LNAV turning onto the final course): the
    // route's distance is the straight line to the threshold.
    bool sequenced = false;
};

// Where APP was armed: the distance off the beam, and where the approach
// hold's turn onto it had to begin from there.
struct Armed {
    double off_nm, lead_nm;
};

using join_leg::kTasKt;
using join_leg::lnav_turn_begins_nm;

// The join flown in the wind: the heading that makes good the track at
// 160 kt through the air, and the ground speed along it.
void in_wind(const Join& j, double track_deg, double& heading_deg, double& gs_kt) {
    join_leg::in_wind(j.wind_from_deg, j.wind_kt, track_deg, heading_deg, gs_kt);
}

// Where the crew first arms APP flying the join leg straight (LNAV before
// its own turn) at 160 kt through the air: how far off the beam, and the
// hold's turn's lead there (none: never); and, asked for, where it took
// the localiser first instead (HDG with NAV under it).
std::optional<Armed> first_armed(const Join& j, std::optional<Armed>* localiser_first = nullptr) {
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
    double heading = track, gs = kTasKt, final_heading = 90, final_gs = kTasKt;
    in_wind(j, track, heading, gs);
    in_wind(j, 90, final_heading, final_gs);
    for (double to_go = 4.0; to_go > 0; to_go -= gs / 3600) {
        if (j.lnav_turns && to_go + past_nm <= lnav_turn_begins_nm(j.join_deg, gs, final_gs)) break;
        const double e = meet_e - to_go * std::sin(t), n = meet_n - to_go * std::cos(t);
        s.t += 1;
        s.lat = n / 60, s.lon = e / 60, s.alt_ft = kFieldFt + height, s.vs_fpm = 0;
        s.ias_kt = 150, s.tas_kt = kTasKt, s.gs_kt = gs, s.hdg_true = heading, s.bank_deg = 0, s.xtk_nm = 0;
        const double off = j.side * to_go * std::sin(j.join_deg * kRad);  // left of the beam positive
        const double to_antenna = (antenna_lon * 60 - e) * std::sin(c) + (0 - n) * std::cos(c);
        const double out_nm = to_antenna - 1;
        fly::ApproachReadings r = far;
        r.joining = true, r.final_leg = false, r.fix_ahead = !j.sequenced && to_go + past_nm > 0;
        r.route_nm = j.sequenced ? std::hypot(e, n) : to_go + past_nm + j.fix_nm;
        r.fix_nm = j.fix_nm, r.join_deg = j.join_deg;
        r.fix_beam_nm = -j.side * j.fix_beyond_nm;
        r.loc_needle = std::clamp(off / (std::tan(kHalfDeg * kRad) * to_antenna) * 127, -127.0, 127.0);
        r.glide_valid = out_nm < 10;
        const double elevation = std::atan2(height - 50, out_nm * kFeetPerNm) / kRad;
        r.gs_needle = std::clamp((elevation - j.glide_angle) / 0.7 * 127, -127.0, 127.0);
        const fly::CrewActions a = crew.step(s, r, true, 0.3);
        const Armed here{std::fabs(off), simhost::radio::BeamHold::capture_lead_nm(off, course, heading, track, gs, kTasKt)};
        if (a.push_app) return here;
        if (a.heading_mag && localiser_first) *localiser_first = here;
    }
    return std::nullopt;
}

std::optional<double> first_armed_off_nm(const Join& j) {
    const auto a = first_armed(j);
    return a ? std::optional<double>(a->off_nm) : std::nullopt;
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
// before; or, where the hold so armed would not have the localiser
// established before the glide slope's band (50 and 60-degree joins at 5
// NM, and onto a 4-degree slope at 6.5), the localiser is taken first
// there (HDG, NAV under it) and APP is not armed on the leg.  Before, the
// crew armed only once LNAV had rolled out on its own line a dot beside the
// beam, and the hold then took a mile or two more to be established, the
// glide slope's band passed over by then.  (Every row was once armed here,
// on a picture of the hold that had it established 5 to 10 seconds sooner
// than the hold flies it on such joins.)
TEST(ApproachJoinTurn, OnTheJoinLegAPPIsArmedWhereTheHoldsTurnOntoTheBeamBegins) {
    const double radius_nm = std::pow(160 * 0.514444, 2) / (9.80665 * std::tan(20 * kRad)) / 1852;
    int rows = 0, taken_first = 0;
    for (const double join : {35.0, 50.0, 60.0})
        for (const double fix : {5.0, 6.5, 8.0})
            for (const double side : {1.0, -1.0})
                for (const double loc_off : {0.0, -4.0})
                    for (const double angle : {2.5, 3.0, 4.0}) {
                        const Join j{join, fix, side, loc_off, 600, angle};
                        SCOPED_TRACE(testing::Message() << join << "-degree join " << (side > 0 ? "from the left" : "from the right")
                                                        << " at " << fix << " NM, localiser " << loc_off << " degrees off, "
                                                        << angle << "-degree glide slope");
                        std::optional<Armed> first;
                        const auto armed = first_armed(j, &first);
                        EXPECT_TRUE(armed || first) << "neither armed nor the localiser taken first on the join leg";
                        if (first) {
                            EXPECT_FALSE(armed.has_value()) << "APP armed on the join leg after the localiser was taken first";
                            ++taken_first;
                        }
                        const auto& a = first ? first : armed;
                        if (!a) continue;
                        ++rows;
                        const double lead = radius_nm * (1 - std::cos(join * kRad));
                        EXPECT_LE(a->off_nm, lead + 0.15);
                        EXPECT_GE(a->off_nm, lead - 0.03);
                    }
    // Most are armed: the localiser first only close in on wide joins.
    EXPECT_LT(taken_first * 4, rows);
}

// The approach fix a quarter of a mile or more beside the beam, beyond it
// (the join leg crosses the beam short of the fix) or short of it (LNAV's
// turn at the fix would roll out on the route's line beside the beam, the
// hold closing on it from there only slowly, the glide slope's band passed
// by then), joins of 30 to 70 degrees from either side, calm or 40 kt of
// wind behind, ahead or across, level 1000 ft under the path at a fix 8 NM
// out: APP is armed on the join leg before LNAV's own turn at the fix
// begins, at or before where the hold's turn onto the beam must begin, and
// not much before either; or the localiser is taken first there (HDG, NAV
// under it), and then APP is not armed on the leg at all (the hold, not
// yet established, would leave the display calling GS first).  Before, a
// fix more than 0.2 NM beside the beam was joined as the route has it.
TEST(ApproachJoinTurn, BesideTheBeamByAQuarterMileOrMoreAPPIsArmedBeforeEitherTurnBegins) {
    struct Wind {
        const char* what;
        double from_deg, kt;
    };
    const Wind winds[] = {{"calm", 0, 0}, {"behind on the final", 270, 40}, {"ahead on the final", 90, 40}, {"across", 0, 40}};
    for (const double beyond : {0.25, 0.38, -0.25, -0.38})
        for (const double join : {30.0, 45.0, 60.0, 70.0})
            for (const double side : {1.0, -1.0})
                for (const Wind& w : winds) {
                    Join j{join, 8.0, side, 0, 1000, 3};
                    j.fix_beyond_nm = beyond, j.wind_from_deg = w.from_deg, j.wind_kt = w.kt, j.lnav_turns = true;
                    SCOPED_TRACE(testing::Message() << "fix " << beyond << " NM beyond the beam, " << join << "-degree join "
                                                    << (side > 0 ? "from the left" : "from the right") << ", wind " << w.what);
                    std::optional<Armed> first;
                    const auto armed = first_armed(j, &first);
                    EXPECT_TRUE(armed || first) << "neither armed nor the localiser taken first before LNAV's turn";
                    if (first) {
                        EXPECT_FALSE(armed.has_value()) << "APP armed on the join leg after the localiser was taken first";
                    }
                    const auto& a = first ? first : armed;  // where the crew acted on the join
                    if (!a) continue;
                    // A second's closure aside (the crew looks once a second).
                    double heading = 0, gs = kTasKt;
                    in_wind(j, 90 + side * join, heading, gs);
                    const double second_nm = gs / 3600 * std::sin(join * kRad);
                    EXPECT_GE(a->off_nm, a->lead_nm - second_nm - 0.01) << "armed past where the hold's turn begins";
                    // Not before the later of the two turns' beginnings, a few seconds aside
                    // (LNAV's where the gauge begins it: its radius at the ground speed on
                    // the final course where the wind behind makes that the greatest).
                    double final_heading = 0, final_gs = kTasKt;
                    in_wind(j, 90, final_heading, final_gs);
                    const double lnav_off = (lnav_turn_begins_nm(join, gs, final_gs) - beyond / std::sin(join * kRad)) * std::sin(join * kRad);
                    EXPECT_LE(a->off_nm, std::max(a->lead_nm, lnav_off + gs * 8 / 3600 * std::sin(join * kRad)) + 0.05);
                }
}

// The fix short of the beam already sequenced, LNAV turning onto the
// route's final course (its distance to the threshold now the straight
// line, longer than the fix's): APP waits for the hold's own turn point,
// not armed at once as before LNAV's turn.
TEST(ApproachJoinTurn, PastTheFixAPPWaitsForTheHoldsTurn) {
    for (const double beyond : {-0.25, -0.38})
        for (const double join : {45.0, 60.0})
            for (const double side : {1.0, -1.0}) {
                Join j{join, 8.0, side, 0, 1000, 3};
                j.fix_beyond_nm = beyond, j.sequenced = true;
                SCOPED_TRACE(testing::Message() << "fix " << -beyond << " NM short of the beam, " << join << "-degree join "
                                                << (side > 0 ? "from the left" : "from the right"));
                const auto a = first_armed(j);
                ASSERT_TRUE(a.has_value());
                const double second_nm = kTasKt / 3600 * std::sin(join * kRad);
                EXPECT_LE(a->off_nm, a->lead_nm + 0.01);
                EXPECT_GE(a->off_nm, a->lead_nm - second_nm - 0.01);
            }
}

// Not armed on the join leg: where the glide slope's band comes down to the
// aircraft before the hold would have the localiser established (level just
// under the path), where the route's final course meets the beam at the fix
// (LNAV's own turn rolls out on it), and where the fix lies well beside the
// beam (a localiser some degrees off its runway: the leg crosses the beam
// short of the fix, or meets it only past the fix, and the route's turn at
// the fix is flown as it stands).
TEST(ApproachJoinTurn, NotArmedOnTheJoinLegWhereTheBandComesFirstOrTheRouteMeetsTheBeamAtItsFix) {
    struct Row {
        const char* what;
        double under_path_ft, fix_beyond_nm;
    };
    for (const Row& row : {Row{"the band first", 60, 0.12}, Row{"the fix on the beam", 300, 0.0}, Row{"the fix 0.6 NM beside", 300, 0.6},
                           Row{"the fix 0.6 NM short of the beam", 300, -0.6}})
        for (const double join : {45.0, 90.0})
            for (const double side : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << row.what << ", " << join << "-degree join " << (side > 0 ? "from the left" : "from the right"));
                Join j{join, 6.5, side, 0, row.under_path_ft, 3};
                j.fix_beyond_nm = row.fix_beyond_nm;
                EXPECT_FALSE(first_armed_off_nm(j).has_value());
            }
}

}  // namespace join_turn_test
