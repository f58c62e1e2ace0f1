// A join close in, the route's approach fix a little beside the localiser's
// beam: where APP alone would not be armed on the join leg, the localiser
// is taken first, on a heading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "simhost/angles.h"
#include "simhost/fly/approach.h"
#include "simhost/fly/tests/join_leg.h"
#include "simhost/radio/beam_hold.h"

namespace localiser_first_test {

constexpr double kRad = 3.14159265358979323846 / 180.0, kFeetPerNm = 6076.12;
constexpr double kFieldFt = 500, kHalfDeg = 1.5;
using join_leg::kTasKt;
using join_leg::lnav_turn_begins_nm;

struct Join {
    double join_deg, fix_nm, side, loc_off_deg, under_path_ft, glide_angle;
    double fix_beyond_nm;  // the approach fix beside the beam, beyond it as the leg comes in (negative: short of it)
    double wind_from_deg = 0, wind_kt = 0;
};

// The join flown in the wind: the heading that makes good the track at
// 160 kt through the air, and the ground speed along it.
void in_wind(const Join& j, double track_deg, double& heading_deg, double& gs_kt) {
    join_leg::in_wind(j.wind_from_deg, j.wind_kt, track_deg, heading_deg, gs_kt);
}

// What the crew did on the join leg, flown straight (LNAV before its own
// turn at the fix) up to where that turn begins: APP alone, or the
// localiser first (HDG on the bug it turned to, NAV the second after).
struct OnTheJoin {
    bool app_alone = false, localiser_first = false;
    int bug = 0;
    double heading_mag = 0;
    bool app_with_heading = false, nav_next = false, app_next = false;
};

// The runway on the equator, course 090, its threshold at 0/0, the
// localiser's antenna a mile past it, its beam `loc_off_deg` off the
// runway's course; magnetic variation 5 degrees east.
constexpr double kAntennaEastNm = 1.0, kVariation = 5;

fly::ApproachCrew join_crew(const Join& j) {
    fly::IlsRunway ils{"ITST", 110.30, 90 + j.loc_off_deg, 0, 0, kFieldFt, j.glide_angle};
    ils.localiser_half_deg = kHalfDeg, ils.antenna_past_threshold_nm = 1;
    ils.antenna_lat = 0.0, ils.antenna_lon = kAntennaEastNm / 60;
    return fly::ApproachCrew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
}

// The readings far out (both needles on their stops), and the crew's
// first look at them 40 NM out at 9,000 ft.
fly::ApproachReadings far_readings() {
    fly::ApproachReadings far;
    far.nav1_signal = far.localizer = true;
    far.loc_needle = far.gs_needle = -127;
    far.vref_kt = 113;
    far.magnetic_variation = kVariation;
    return far;
}

fly::Sample first_look(fly::ApproachCrew& crew, const fly::ApproachReadings& far) {
    fly::Sample s;
    s.lon = -40.0 / 60, s.alt_ft = 9000, s.ias_kt = s.tas_kt = s.gs_kt = 220, s.hdg_true = 90;
    crew.step(s, far, true, 0.5);
    return s;
}

OnTheJoin fly_join(const Join& j) {
    const double course = 90 + j.loc_off_deg, antenna_lon = kAntennaEastNm / 60, variation = kVariation;
    fly::ApproachCrew crew = join_crew(j);
    const double c = course * kRad;
    // The join leg meets the beam `fix_nm` out; the fix lies on along the
    // leg, `fix_beyond_nm` beyond the beam.
    const double meet_e = antenna_lon * 60 - (j.fix_nm + 1) * std::sin(c), meet_n = -(j.fix_nm + 1) * std::cos(c);
    const double track = course + j.side * j.join_deg, t = track * kRad;
    const double past_nm = j.fix_beyond_nm / std::sin(j.join_deg * kRad);
    const double height = std::tan(j.glide_angle * kRad) * j.fix_nm * kFeetPerNm - j.under_path_ft;
    const fly::ApproachReadings far = far_readings();
    fly::Sample s = first_look(crew, far);
    double heading = track, gs = kTasKt, final_heading = 90, final_gs = kTasKt;
    in_wind(j, track, heading, gs);
    in_wind(j, 90, final_heading, final_gs);
    OnTheJoin out;
    bool after = false;
    for (double to_go = 4.0; to_go + past_nm > lnav_turn_begins_nm(j.join_deg, gs, final_gs) || after; to_go -= gs / 3600) {
        const double e = meet_e - to_go * std::sin(t), n = meet_n - to_go * std::cos(t);
        s.t += 1;
        s.lat = n / 60, s.lon = e / 60, s.alt_ft = kFieldFt + height, s.vs_fpm = 0;
        s.ias_kt = 150, s.tas_kt = kTasKt, s.gs_kt = gs, s.hdg_true = heading, s.bank_deg = 0, s.xtk_nm = 0;
        s.hdg_mag = std::fmod(heading - variation + 360, 360);
        const double off = j.side * to_go * std::sin(j.join_deg * kRad);  // left of the beam positive
        const double to_antenna = (antenna_lon * 60 - e) * std::sin(c) + (0 - n) * std::cos(c);
        const double out_nm = to_antenna - 1;
        fly::ApproachReadings r = far;
        r.joining = true, r.fix_ahead = to_go + past_nm > 0;
        r.route_nm = to_go + past_nm + j.fix_nm;
        r.fix_nm = j.fix_nm, r.join_deg = j.join_deg;
        r.fix_beam_nm = -j.side * j.fix_beyond_nm;
        r.loc_needle = std::clamp(off / (std::tan(kHalfDeg * kRad) * to_antenna) * 127, -127.0, 127.0);
        r.glide_valid = out_nm < 10;
        const double elevation = std::atan2(height - 50, out_nm * kFeetPerNm) / kRad;
        r.gs_needle = std::clamp((elevation - j.glide_angle) / 0.7 * 127, -127.0, 127.0);
        const fly::CrewActions a = crew.step(s, r, true, 0.3);
        if (after) {
            out.nav_next = a.push_nav, out.app_next = a.push_app;
            break;
        }
        if (a.push_app) {
            out.app_alone = true;
            break;
        }
        if (a.heading_mag) {
            out.localiser_first = true, out.bug = *a.heading_mag, out.heading_mag = s.hdg_mag, out.app_with_heading = a.push_app;
            after = true;
        }
    }
    return out;
}

// Joins of 30, 60 and 90 degrees from either side at the approach fixes
// given, the fix 0.15 or 0.4 NM short of or beyond the beam, the localiser
// on its runway's course or 3 degrees off it, glide slopes of 2.5 and 4
// degrees, 300 ft under the path, calm or 60 kt from eight directions;
// each row traced by what it is.
template <class Row>
void each_join(std::initializer_list<double> fixes, Row row) {
    for (const double join : {30.0, 60.0, 90.0})
        for (const double fix : fixes)
            for (const double beyond : {-0.4, -0.15, 0.15, 0.4})
                for (const double side : {1.0, -1.0})
                    for (const double loc_off : {0.0, 3.0})
                        for (const double angle : {2.5, 4.0})
                            for (int w = -1; w < 8; ++w) {
                                Join j{join, fix, side, loc_off, 300, angle, beyond};
                                if (w >= 0) j.wind_from_deg = 45.0 * w, j.wind_kt = 60;
                                SCOPED_TRACE(testing::Message()
                                             << join << "-degree join " << (side > 0 ? "from the left" : "from the right") << " at " << fix
                                             << " NM, fix " << beyond << " NM beyond the beam, localiser " << loc_off << " off, "
                                             << angle << "-degree glide slope, wind " << j.wind_from_deg << "/" << j.wind_kt);
                                row(j);
                            }
}

// Joins of 30 to 90 degrees from either side at approach fixes 4 to 7 NM
// out, the fix 0.15 to 0.4 NM beside the beam (short of it or beyond), the
// localiser on its runway's course or 3 degrees off it, glide slopes of
// 2.5 and 4 degrees, level 300 ft under the path at the fix, calm or 60 kt
// from eight directions: by the time LNAV's own turn at the fix begins the
// crew has acted on the join: APP alone where the hold so armed has the
// localiser established before the glide slope's band, else the localiser
// first: HDG on the heading flown (the bug in whole degrees, magnetic),
// VOR/LOC, NAV the second after, and APP in neither of those seconds (the
// display would call GS from the glide slope's needle while the hold, not
// yet established, holds the altitude).  Before, where APP alone was not
// armed the crew did nothing on the join: LNAV rolled out on the route's
// line beside the beam, the hold closing on it from there a mile or two
// later, the glide slope's band passed over by then.
TEST(ApproachLocaliserFirst, CloseInJoinsBesideTheBeamTakeTheLocaliserFirstWhereAPPAloneWaits) {
    int first = 0, rows = 0;
    each_join({4.0, 7.0}, [&](const Join& j) {
        const OnTheJoin o = fly_join(j);
        ++rows;
        EXPECT_TRUE(o.app_alone || o.localiser_first) << "nothing done on the join leg";
        if (!o.localiser_first) return;
        ++first;
        EXPECT_NEAR(o.bug, std::fmod(o.heading_mag + 359.5, 360) + 0.5, 0.51);
        EXPECT_FALSE(o.app_with_heading);
        EXPECT_TRUE(o.nav_next);
        EXPECT_FALSE(o.app_next);
    });
    // The table reaches both: joins the hold so armed has in time, and
    // joins it has not.
    EXPECT_GT(first, 0);
    EXPECT_LT(first, rows);
}

void expect_on_the_beam_flown(const Join& j);

// Not on a heading: where the fix lies well beside the beam (0.6 NM: the
// route's join is flown as it stands), and above the glide path (met from
// above, not on the join).  Where the route's final course meets the beam
// at the fix, 300 ft under the path 5 NM out, LNAV's own turn rolls out on
// it, or, where the hold armed at the join's lead would have the glide
// slope's band before the localiser's (a 90-degree join), the localiser is
// taken first: flown on through the capture (expect_on_the_beam_flown).
// Before, these rows asked only that no heading was taken, on the crew's
// picture of the hold then, which had the localiser's band 5 to 8 seconds
// too soon on such joins.
TEST(ApproachLocaliserFirst, NotWhereTheRouteMeetsTheBeamOrTheFixIsWellBesideItOrAboveThePath) {
    struct Row {
        const char* what;
        double under_path_ft, fix_beyond_nm;
    };
    for (const Row& row : {Row{"the fix on the beam", 300, 0.0}, Row{"the fix 0.6 NM beyond", 300, 0.6},
                           Row{"the fix 0.6 NM short", 300, -0.6}, Row{"above the path", -400, 0.2}})
        for (const double join : {45.0, 90.0})
            for (const double side : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << row.what << ", " << join << "-degree join " << (side > 0 ? "from the left" : "from the right"));
                const Join j{join, 5.0, side, 0, row.under_path_ft, 3, row.fix_beyond_nm};
                if (row.fix_beyond_nm == 0.0) {
                    expect_on_the_beam_flown(j);
                    continue;
                }
                EXPECT_FALSE(fly_join(j).localiser_first);
            }
}

// The localiser taken first, flown on: the join leg straight (LNAV) till
// the crew acts; then, on the heading it selected with NAV armed under it,
// a small approach hold: straight on to where its turn onto the beam must
// begin (its capture's lead), then turning at up to 25 degrees of bank (15
// once established; 5 degrees a second of roll, 2.5 of bank a degree of
// heading to go) onto the track of its intercept for the distance off, in
// the wind.  Established as the simulator's hold has it: the needle within
// half a dot, the track within 15 degrees of the course, the wings within
// 10 of level.  What is recorded: whether the localiser was taken first,
// the second APP was pushed (if it was) and whether the hold was
// established then, the first second established, and the first second
// the glide slope's needle is in its band (flown level throughout).
struct Captured {
    bool localiser_first = false;
    std::optional<int> app_at, established_at, band_at;  // the glide slope's needle first in its band
    std::optional<int> nav_at, loc_band_at;               // NAV pushed; the localiser's needle first in its band
    std::optional<int> descent_at;                        // a descent from the level begun (VS, or a lower altitude selected)
    bool established_at_app = false;
};

Captured fly_capture(const Join& j, bool through_lnav_turn = false) {
    using simhost::radio::BeamHold;
    constexpr double kG = 9.80665, kMsPerKt = 0.514444;
    const double course = 90 + j.loc_off_deg, antenna_e = kAntennaEastNm, variation = kVariation;
    fly::ApproachCrew crew = join_crew(j);
    const double c = course * kRad, ue = std::sin(c), un = std::cos(c);
    const double meet_e = antenna_e - (j.fix_nm + 1) * ue, meet_n = -(j.fix_nm + 1) * un;
    const double track0 = course + j.side * j.join_deg, t0 = track0 * kRad;
    const double past_nm = j.fix_beyond_nm / std::sin(j.join_deg * kRad);
    const double height = std::tan(j.glide_angle * kRad) * j.fix_nm * kFeetPerNm - j.under_path_ft;
    const double to = (j.wind_from_deg + 180) * kRad, wind_e = j.wind_kt * std::sin(to), wind_n = j.wind_kt * std::cos(to);
    const fly::ApproachReadings far = far_readings();
    fly::Sample s = first_look(crew, far);
    double heading = track0, gs = kTasKt, final_heading = 90, final_gs = kTasKt;
    in_wind(j, track0, heading, gs);
    in_wind(j, 90, final_heading, final_gs);
    const double join_heading = heading;
    double e = meet_e - 4.0 * std::sin(t0), n = meet_n - 4.0 * std::cos(t0), track = track0, bank = 0;
    bool nav = false, captured = false, established_once = false, lnav = false;
    // The route's final course (the runway's, 090) through the approach fix.
    const double fix_n = meet_n + past_nm * std::cos(t0);
    Captured out;
    for (int t = 1; t < 400; ++t) {
        // Off the beam (left of the course inbound positive) and to its antenna.
        const double off = -(e - antenna_e) * un + n * ue, to_antenna = -((e - antenna_e) * ue + n * un);
        const double out_nm = to_antenna - 1;
        const double needle = std::clamp(off / (std::tan(kHalfDeg * kRad) * to_antenna) * 127, -127.0, 127.0);
        // Under LNAV the hold, engaged, captures at once where the needle lies in its band.
        const bool established = (captured || lnav) && std::fabs(needle) <= BeamHold::kEstablishedNeedle &&
                                 std::fabs(std::remainder(track - course, 360.0)) <= BeamHold::kEstablishedTrackDeg &&
                                 std::fabs(bank) <= BeamHold::kEstablishedBankDeg;
        // Along the join leg to the approach fix, and LNAV's turn there.
        const double leg_to_go = (meet_e - e) * std::sin(t0) + (meet_n - n) * std::cos(t0) + past_nm;
        if (!nav && !out.localiser_first && !lnav && leg_to_go <= lnav_turn_begins_nm(j.join_deg, gs, final_gs)) {
            if (!through_lnav_turn) break;
            lnav = true;
        }
        const double route_off = n - fix_n;  // left of the route's final course (090) positive
        s.t += 1;
        s.lat = n / 60, s.lon = e / 60, s.alt_ft = kFieldFt + height, s.vs_fpm = 0;
        s.ias_kt = 150, s.tas_kt = kTasKt, s.gs_kt = gs, s.hdg_true = std::fmod(heading + 360, 360), s.bank_deg = bank;
        s.xtk_nm = lnav ? -route_off : 0;
        s.hdg_mag = std::fmod(heading - variation + 720, 360);
        fly::ApproachReadings r = far;
        r.joining = true, r.fix_ahead = leg_to_go > 0, r.final_leg = lnav && leg_to_go <= 0;
        r.route_nm = std::max(leg_to_go, 0.0) + j.fix_nm;
        r.fix_nm = j.fix_nm, r.join_deg = j.join_deg;
        r.fix_beam_nm = -j.side * j.fix_beyond_nm;
        r.loc_needle = needle;
        r.glide_valid = out_nm < 10;
        const double elevation = std::atan2(height - 50, out_nm * kFeetPerNm) / kRad;
        r.gs_needle = std::clamp((elevation - j.glide_angle) / 0.7 * 127, -127.0, 127.0);
        if (established && !out.established_at) out.established_at = t;
        if (r.glide_valid && BeamHold::in_capture_band(r.gs_needle) && !out.band_at) out.band_at = t;
        if (BeamHold::in_capture_band(needle) && !out.loc_band_at) out.loc_band_at = t;
        if (out.established_at && t > *out.established_at + 120) break;
        const fly::CrewActions a = crew.step(s, r, true, 0.3);
        if (a.push_app) {
            out.app_at = t, out.established_at_app = established;
            break;
        }
        if (a.heading_mag) out.localiser_first = true, lnav = false;
        if (!out.descent_at && (a.push_vs || (a.alt_sel && *a.alt_sel < s.alt_ft - 50))) out.descent_at = t;
        if (a.push_nav && !nav) nav = true, out.nav_at = t;
        // The hold: straight on the heading till its lead, then its intercept.
        double wanted = out.localiser_first ? join_heading : heading;
        if (lnav) {
            // LNAV's turn onto the route's final course and its tracking
            // of it, tight (on its line within a few hundredths of a mile):
            // 200 degrees of intercept a mile off, at up to 25 degrees of bank.
            const double want_track = 90 + std::clamp(route_off * 200.0, -45.0, 45.0);
            const double w = want_track * kRad;
            const double right = wind_e * std::cos(w) - wind_n * std::sin(w);
            wanted = want_track - std::asin(std::clamp(right / kTasKt, -1.0, 1.0)) / kRad;
        }
        if (nav && !captured)
            captured = std::fabs(off) <= BeamHold::capture_lead_nm(off, course, heading, track, gs, kTasKt) ||
                       std::fabs(needle) <= BeamHold::kLocalizerCapture;
        if (captured) {
            const double want_track =
                course + std::clamp(off * BeamHold::intercept_per_nm(gs), -BeamHold::kMaxIntercept, BeamHold::kMaxIntercept);
            const double w = want_track * kRad;
            const double right = wind_e * std::cos(w) - wind_n * std::sin(w);
            wanted = want_track - std::asin(std::clamp(right / kTasKt, -1.0, 1.0)) / kRad;
        }
        established_once = established_once || established;
        const double most = established_once && !lnav ? 15.0 : 25.0;
        const double asked = std::clamp(std::remainder(wanted - heading, 360.0) * 2.5, -most, most);
        bank += std::clamp(asked - bank, -5.0, 5.0);
        heading += std::tan(bank * kRad) * kG / (kTasKt * kMsPerKt) / kRad;
        const double ve = kTasKt * std::sin(heading * kRad) + wind_e, vn = kTasKt * std::cos(heading * kRad) + wind_n;
        gs = std::hypot(ve, vn), track = std::atan2(ve, vn) / kRad;
        e += ve / 3600, n += vn / 3600;
    }
    return out;
}

// A join onto a fix on the beam flown on (fly_capture, through LNAV's own
// turn where nothing is done on the join): APP pushed only with the hold
// established; the localiser, taken first, taken before its needle is in
// its band and established; APP alone (on the join, or once LNAV's turn
// has the localiser established) by the glide slope's band where
// established before it, and where the band comes first, APP or the
// descent to meet the glide slope from above (the band passed over the
// level aircraft).
void expect_on_the_beam_flown(const Captured& o) {
    if (o.app_at && !o.established_at_app) {
        ADD_FAILURE() << "APP pushed at " << *o.app_at << " s, the hold not established";
        return;
    }
    if (!o.established_at) {
        ADD_FAILURE() << "never established";
        return;
    }
    if (o.localiser_first) {
        ASSERT_TRUE(o.nav_at.has_value());
        ASSERT_TRUE(o.loc_band_at.has_value()) << "the localiser's needle never in its band";
        EXPECT_LT(*o.nav_at, *o.loc_band_at);
        return;
    }
    if (o.band_at && *o.established_at < *o.band_at) {
        EXPECT_TRUE(o.app_at.has_value()) << "established at " << *o.established_at << " s, APP never pushed";
        if (o.app_at) {
            EXPECT_LE(*o.app_at, *o.band_at) << "established at " << *o.established_at << " s";
        }
    } else {
        EXPECT_TRUE(o.app_at || o.descent_at) << "established at " << *o.established_at << " s, neither APP nor a descent";
    }
}

void expect_on_the_beam_flown(const Join& j) { expect_on_the_beam_flown(fly_capture(j, true)); }

// The localiser taken first on a join close in (the fix 0.15 to 0.4 NM
// beside the beam, short of it or beyond; joins of 30 to 90 degrees from
// either side; fixes 4 to 11 NM out; localisers on their runway's course
// or 3 degrees off; glide slopes of 2.5 and 4 degrees; level 300 ft under
// the path at the fix; calm or 60 kt from eight directions), and the hold
// flown on through its capture: APP is not pushed before the hold is
// established, and, established before the glide slope's band comes down
// to the aircraft, is pushed by the time it does.  Before, the join's own rule
// (APP alone where the crew's picture had the hold established before the
// band) was asked again each second after the localiser was taken first
// and, as the aircraft neared the hold's lead or the hold began its turn,
// its picture (a turn begun now, at the capture's gain) fell by ten
// seconds a second and armed APP mid-capture: the display then called GS
// from the glide slope's needle while the hold, not yet established, held
// the altitude.
TEST(ApproachLocaliserFirst, TakenFirstAPPWaitsTillTheHoldIsEstablished) {
    int first = 0, armed_after = 0;
    each_join({4.0, 7.0, 11.0}, [&](const Join& j) {
        const Captured o = fly_capture(j);
        if (!o.localiser_first) return;
        ++first;
        if (o.app_at && !o.established_at_app) {
            ADD_FAILURE() << "APP pushed at " << *o.app_at << " s, the hold not established";
            return;
        }
        if (o.app_at) ++armed_after;
        EXPECT_TRUE(o.established_at.has_value()) << "the hold never established";
        if (o.established_at && o.band_at && *o.established_at < *o.band_at) {
            EXPECT_TRUE(o.app_at.has_value()) << "established at " << *o.established_at << " s, APP never pushed";
            if (o.app_at) {
                EXPECT_LE(*o.app_at, *o.band_at) << "established at " << *o.established_at << " s";
            }
        }
    });
    EXPECT_GT(first, 0);
    EXPECT_GT(armed_after, 0);
}

// The approach fix on the beam (the route's final course the localiser's)
// with its altitude on the glide path or a little under it, so that the
// glide slope's band comes down to the level aircraft on the join leg
// before the localiser's needle is alive: joins of 30 to 90 degrees from
// either side, fixes 4 to 11 NM out, glide slopes of 2.5 to 4 degrees,
// calm or 30 and 60 kt from eight directions, flown on through LNAV's own
// turn at the fix where nothing is done on the join (expect_on_the_beam_flown).
// The crew takes the localiser on the join (NAV pushed) before its needle
// comes into the capture band, or pushes APP alone once established, by the
// glide slope's band where established before it; APP only with the hold
// established.  (Every row once took the one or the other on the join
// leg; a few close in now leave it to LNAV's turn, where the crew's
// picture of the hold, now flown as the hold flies, has the hold armed on
// the leg established only after the band.)  Before,
// where APP alone could not be armed in time the crew did nothing on the
// join: LNAV turned at the fix with the localiser's needle in its band
// untaken, and APP, armed once the needle was within half a dot, had the
// localiser and the glide slope captured in the same second, or the glide
// slope taken with the wings still banked from LNAV's roll-out.
TEST(ApproachLocaliserFirst, FixOnTheBeamAndThePathTakesTheLocaliserBeforeItsNeedleIsInTheBand) {
    int rows = 0;
    for (const double join : {30.0, 45.0, 60.0, 90.0})
        for (const double fix : {4.0, 8.0, 11.0})
            for (const double under : {0.0, 100.0})
                for (const double side : {1.0, -1.0})
                    for (const double angle : {2.5, 3.0, 4.0})
                        for (int w = -1; w < 16; ++w) {
                            Join j{join, fix, side, 0, under, angle, 0};
                            if (w >= 0) j.wind_from_deg = 45.0 * (w % 8), j.wind_kt = w < 8 ? 60 : 30;
                            SCOPED_TRACE(testing::Message()
                                         << join << "-degree join " << (side > 0 ? "from the left" : "from the right") << " at " << fix
                                         << " NM, " << under << " ft under the path there, " << angle << "-degree glide slope, wind "
                                         << j.wind_from_deg << "/" << j.wind_kt);
                            ++rows;
                            expect_on_the_beam_flown(j);
                        }
    EXPECT_EQ(rows, 4 * 3 * 2 * 2 * 3 * 17);
}

// The approach fix on the beam with its altitude a little above the glide
// path (50 ft: in the glide slope's band, above the path), so that the band
// lies on the level aircraft as it comes to the fix: joins of 30 to 90
// degrees from either side, fixes 4 to 11 NM out, glide slopes of 2.5 to 4
// degrees, calm or 60 kt from eight directions.  The crew takes the
// localiser on the join, before its needle comes into the capture band
// (the hold then has it established while the band still lies on the
// aircraft, and the glide slope is taken there), and the flight ends as
// expect_on_the_beam_flown asks.  Before, above the path by however little
// the crew did nothing on the join: LNAV turned at the fix, APP waited for
// the localiser established on LNAV's line, the band passed over meanwhile
// and the glide slope was met from above, the localiser's needle in its
// band 20 s and more before the glide slope's capture (LFRI to LFRJ 26: a
// 2.5-degree slope, the fix's "at 2400" on it, an 88-degree join).
TEST(ApproachLocaliserFirst, FixOnTheBeamJustAboveThePathTakesTheLocaliserFirst) {
    int rows = 0;
    for (const double join : {30.0, 45.0, 60.0, 90.0})
        for (const double fix : {4.0, 8.0, 11.0})
            for (const double side : {1.0, -1.0})
                for (const double angle : {2.5, 3.0, 4.0})
                    for (int w = -1; w < 8; ++w) {
                        Join j{join, fix, side, 0, -50, angle, 0};
                        if (w >= 0) j.wind_from_deg = 45.0 * w, j.wind_kt = 60;
                        SCOPED_TRACE(testing::Message() << join << "-degree join " << (side > 0 ? "from the left" : "from the right")
                                                        << " at " << fix << " NM, 50 ft above the path there, " << angle
                                                        << "-degree glide slope, wind " << j.wind_from_deg << "/" << j.wind_kt);
                        ++rows;
                        const Captured o = fly_capture(j, true);
                        EXPECT_TRUE(o.localiser_first || (o.app_at && o.established_at_app && o.loc_band_at && *o.app_at <= *o.loc_band_at + 2))
                            << "neither the localiser first nor APP as its needle came in";
                        expect_on_the_beam_flown(o);
                    }
    EXPECT_EQ(rows, 4 * 3 * 2 * 3 * 9);
}

}  // namespace localiser_first_test

// The heading flown set on the selected heading: whole degrees, north 360,
// the same rounding wherever the crew reads or turns the bug.
TEST(ApproachLocaliserFirst, TheBugReadsTheHeadingFlownInWholeDegreesNorthAs360) {
    const struct { double heading; int bug; } rows[] = {
        {0.0, 360}, {0.4, 360}, {359.6, 360}, {360.0, 360}, {0.5, 1}, {1.49, 1}, {179.5, 180},
        {359.4, 359}, {-1.0, 359}, {-0.2, 360}, {720.7, 1}, {-359.7, 360}, {245.3, 245},
    };
    for (const auto& r : rows) EXPECT_EQ(simhost::heading_bug_of(r.heading), r.bug) << r.heading;
}
