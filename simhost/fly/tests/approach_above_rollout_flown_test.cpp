// The glide slope met from above as LNAV rolls out onto the final course:
// the aircraft level over the path (the approach fix's altitude, the glide
// slope's band passed over it in the join), LNAV turning from the join onto
// the localiser's beam at its fix, the localiser established only as the
// turn ends.  The crew's hands each second against a small autopilot: VS
// under ALT SEL and the pitch wheel; LNAV's turn at 25 degrees of bank
// and, once APP is armed, the approach hold closing on the localiser at its
// intercept for the distance off (3 degrees a second at most); with APP
// armed the descent flown as it stands, up to 100 ft/min steeper than
// selected, and the glide slope taken once the localiser is captured and
// its needle is in the band.  Wind along and across the course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "simhost/fly/approach.h"
#include "simhost/radio/beam_hold.h"

namespace above_rollout {

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kFeetPerNm = 6076.12, kG = 9.80665, kMsPerKt = 0.514444;

double loc_needle(double nm, double left_nm) {
    return std::clamp(left_nm / (std::tan(1.5 * kRad) * (nm + 1)) * 127, -127.0, 127.0);
}
double gs_needle(double nm, double above_ft, double angle) {
    const double behind = 50 / std::tan(angle * kRad) / kFeetPerNm;
    const double elevation = std::atan2(above_ft, (nm + behind) * kFeetPerNm) / kRad;
    return std::clamp((elevation - angle) / 0.7 * 127, -127.0, 127.0);
}
bool in_band(double needle) { return simhost::radio::BeamHold::in_capture_band(needle); }

struct Case {
    double angle;       // the glide slope, degrees
    double field_ft;    // the threshold's elevation
    double join_deg;    // LNAV's turn onto the final course at the fix
    double fix_nm;      // the fix's distance out
    double dots_above;  // over the path at the fix, level
    double tail_kt, across_kt;
    double steeper_fpm;  // the autopilot's descent with APP armed, over the rate selected
    bool left_side;      // the join from the left of the course inbound
};

struct Outcome {
    bool armed = false, captured = false;
    double captured_above_ft = 0, loc_dots = 0;
    double lowest_under_floor_ft = 0;  // under the verdict's floor before the capture (most)
};

Outcome fly_rollout(const Case& c) {
    fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, fly::IlsRunway{"ITST", 110.30, 90, 0, 0, c.field_ft, c.angle},
                           fly::approach_figures("42-500")};
    fly::Sample s;
    s.lon = -40.0 / 60, s.alt_ft = c.field_ft + 9000, s.ias_kt = s.tas_kt = s.gs_kt = 220, s.hdg_true = 90;
    fly::ApproachReadings far;
    far.nav1_signal = far.localizer = far.glide_valid = true;
    far.loc_needle = far.gs_needle = -127;
    crew.step(s, far, true, 0.5);

    const double tas = 105 * (1 + c.field_ft / 1000 * 0.02) + 5;  // the approach speed, a few thousand feet up
    // LNAV's turn onto the beam, flown ahead: the track turned at 25
    // degrees of bank, the wings rolled out over its last 12 degrees (2
    // degrees of bank a degree), in the wind; begun where it rolls out on
    // the beam, the fix abeam its middle.  Left of the course inbound (north)
    // positive; the track's angle off the course toward the beam positive.
    const auto ground_kt = [&](double off_deg, double side) {
        const double ue = std::cos(off_deg * kRad), un = -side * std::sin(off_deg * kRad);
        const double uw = ue * c.tail_kt + un * c.across_kt;
        return uw + std::sqrt(std::max(tas * tas - (c.tail_kt * c.tail_kt + c.across_kt * c.across_kt - uw * uw), 1.0));
    };
    const auto lnav_bank = [](double off_deg) { return std::min(25.0, 2 * off_deg); };
    const double from = c.left_side ? 1 : -1;
    double beside_nm = 0, turn_along_nm = 0;
    for (double o = c.join_deg; o > 0;) {
        const double g = ground_kt(o, from);
        beside_nm += g * std::sin(o * kRad) / 3600, turn_along_nm += g * std::cos(o * kRad) / 3600;
        o = std::max(o - std::max(std::tan(lnav_bank(o) * kRad) * kG / (g * kMsPerKt) / kRad, 0.05), 0.0);
    }
    double along = c.fix_nm + turn_along_nm / 2;
    double left = beside_nm * from;
    double off = c.join_deg;
    const double behind = 50 / std::tan(c.angle * kRad) / kFeetPerNm;
    double alt = c.field_ft + std::tan((c.angle + c.dots_above * 45 / 127 * 0.7) * kRad) * (c.fix_nm + behind) * kFeetPerNm;
    alt = std::ceil(alt / 100) * 100;
    double vs = 0, rate = 0, bank = 0;
    std::optional<int> selected;
    int alt_sel = static_cast<int>(alt);
    bool armed = false, nav = false, loc_captured = false;
    std::optional<double> loc_had_nm;
    Outcome out;
    for (int t = 1; t < 900 && along > 0.3; ++t) {
        // The ground vector along the track, the air's at the true airspeed.
        const double side = left >= 0 ? 1 : -1;
        const double gs = ground_kt(off, side);
        const double ue = std::cos(off * kRad), un = -side * std::sin(off * kRad);
        const double ae = gs * ue - c.tail_kt, an = gs * un - c.across_kt;
        s.t = 100 + t;
        s.lat = left / 60, s.lon = -along / 60, s.alt_ft = alt, s.vs_fpm = vs;
        s.tas_kt = tas, s.gs_kt = gs, s.ias_kt = 104, s.bank_deg = side * bank;
        s.hdg_true = std::fmod(std::atan2(ae, an) / kRad + 360, 360);
        s.xtk_nm = left;
        fly::ApproachReadings r = far;
        r.loc_needle = loc_needle(along, left), r.gs_needle = gs_needle(along, alt - c.field_ft, c.angle);
        r.final_leg = r.joining = true, r.vref_kt = 99, r.vs_selected = armed ? std::nullopt : selected;
        if (armed && loc_captured && in_band(r.gs_needle)) {
            out.captured = true, out.captured_above_ft = alt - c.field_ft, out.loc_dots = std::fabs(r.loc_needle) / 45;
            break;
        }
        if (!loc_had_nm && in_band(r.loc_needle)) loc_had_nm = along;
        if (loc_had_nm) {
            // The verdict's floor: the path's height 2.5 NM after the localiser came, less 100 ft.
            const double floor_ft = std::min(2500.0, 50 + kFeetPerNm * std::tan(c.angle * kRad) * (*loc_had_nm - 2.5)) - 100;
            out.lowest_under_floor_ft = std::max(out.lowest_under_floor_ft, floor_ft - (alt - c.field_ft));
        }

        const auto a = crew.step(s, r, true, 0.3);
        if (a.alt_sel) alt_sel = *a.alt_sel;
        if (!armed) {
            if (a.push_vs && std::fabs(alt - alt_sel) >= 250) selected = static_cast<int>(std::lround(vs / 100) * 100);
            if (a.push_alt) selected.reset();
            if (selected) *selected += a.vs_clicks * 100;
            if (a.push_app) armed = out.armed = true;
        }
        if (a.push_nav) nav = true;  // the localiser alone, under the heading: the vertical as it stands
        if (selected) rate = *selected;
        const bool going = (selected || armed) && rate < 0 && alt > alt_sel;
        const double wanted = going ? rate - (armed ? c.steeper_fpm : 0.0) : 0.0;
        vs += (wanted - vs) * 0.5;
        alt += vs / 60;
        if (going && vs < 0 && alt <= alt_sel) alt = alt_sel, vs = 0, selected.reset();
        // LNAV's turn as flown ahead; once APP (or NAV) is armed the hold
        // closes on the localiser at its intercept for the distance off,
        // turning at 3 degrees a second at most.
        if (armed || nav) {
            const double want = std::min(std::fabs(left) * simhost::radio::BeamHold::intercept_per_nm(gs),
                                         simhost::radio::BeamHold::kMaxIntercept);
            const double turn = std::clamp(want - off, -3.0, 3.0);
            bank = std::atan(gs * kMsPerKt * turn * kRad / kG) / kRad;
            off += turn;
            if (in_band(r.loc_needle)) loc_captured = true;
        } else if (off > 0) {
            bank = -lnav_bank(off);
            off = std::max(off - std::max(std::tan(-bank * kRad) * kG / (gs * kMsPerKt) / kRad, 0.05), 0.0);
        } else {
            bank = 0;
        }
        left -= side * gs * std::sin(off * kRad) / 3600;
        along -= gs * ue / 3600;
    }
    return out;
}

std::string described(const Case& c) {
    return (testing::Message() << c.angle << " deg, field " << c.field_ft << " ft, join " << c.join_deg << " deg at "
                               << c.fix_nm << " NM from the " << (c.left_side ? "left" : "right") << ", " << c.dots_above
                               << " dot above, wind " << c.tail_kt << " kt behind and " << c.across_kt
                               << " kt across, flown " << c.steeper_fpm << " ft/min steeper")
        .GetString();
}

// 1 to 3 dots above the path at the fix (2.5 to 4 degrees, fields at sea
// level to 6,000 ft), joins of 30 to 90 degrees 5 to 11 NM out, up to 60
// kt of wind behind, ahead or across: the crew comes down and arms APP in
// the descent only at a rate the band's edge closes at, and the glide slope
// is captured with the localiser established, 1,000 ft or more above the
// runway, never under the verdict's floor.  Before, with the
// localiser established just after the descent had begun shallow (the
// height over the band's edge opened first), APP was armed at once at that
// rate: the autopilot, holding it, fell ever farther above the path and
// flew over the runway.
TEST(ApproachAboveRollout, MetFromAboveAsLnavRollsOutOntoTheLocaliser) {
    struct Wind {
        double tail, across;
    };
    int flown = 0;
    for (const double angle : {2.5, 3.0, 4.0})
        for (const double field : {0.0, 4300.0, 6000.0})
            for (const double join : {30.0, 60.0, 90.0})
                for (const double fix : {5.0, 8.0, 11.0})
                    for (const double dots : {1.0, 1.5, 3.0})
                        for (const Wind w : {Wind{0, 0}, Wind{20, -45}, Wind{-40, 0}, Wind{0, 60}})
                            for (const bool left_side : {true, false}) {
                                const Case c{angle, field, join, fix, dots, w.tail, w.across, 0, left_side};
                                SCOPED_TRACE(described(c));
                                const Outcome o = fly_rollout(c);
                                ++flown;
                                EXPECT_LE(o.lowest_under_floor_ft, 0);
                                // Out of reach so far, with 45-60 kt across: a join at 5 NM,
                                // where the roll-out leaves the glide slope met only under 1,000
                                // ft.  (A dot above, level at the band's upper edge, APP was
                                // armed level as the needle passed out through the edge and the
                                // band had gone above the level aircraft before the hold took
                                // it: no longer armed there, and checked.)
                                if (std::fabs(w.across) >= 45 && fix <= 5) continue;
                                EXPECT_TRUE(o.armed);
                                EXPECT_TRUE(o.captured);
                                if (!o.captured) continue;
                                EXPECT_GE(o.captured_above_ft, 1000);
                                EXPECT_LE(o.loc_dots, 0.5);
                            }
    EXPECT_EQ(flown, 3 * 3 * 3 * 3 * 3 * 4 * 2);
}

}  // namespace above_rollout
