// A step to an "at" restriction from the floor before it, steeper than
// flaps 15 flies, flown: the crew's hands each second against a small
// autopilot (VS under ALT SEL, the pitch wheel, ALT SEL captured) and a
// point mass on the drag polar of the ATR's figures, in calm air, the ILS
// not yet heard.  The arrival's last floor lies above the glide path on the
// final course; the crew slows and configures for landing level there and
// steps down from its point at idle, the speed let build toward the landing
// flaps' limit while the step needs more than idle gives at the approach
// speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/point_mass.h"

namespace steep_step_flown {

constexpr double kFieldFt = 13;

using fly::test::Airframe;
using fly::test::accel_kt_s;
using fly::test::airframe;

struct Row {
    const char* model;
    double floor_ft, floor_nm;  // the arrival's last floor ("at or above")
    double at_ft, at_nm;        // the "at" restriction (the approach fix)
};

struct Flown {
    double alt_at_point = 0;
    double lowest_ft = 1e9;       // before the point
    double nearest_vfe_kt = 1e9;  // the least margin under the limit of the flaps out
};

Flown fly_step(const Row& row) {
    const Airframe f = airframe(row.model);
    const fly::ApproachFigures figures = fly::approach_figures(row.model);
    fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, fly::IlsRunway{"ITST", 110.30, 90, 0, 0, kFieldFt, 3}, figures};
    double nm = row.floor_nm + 5, alt = row.floor_ft, ias = 170, vs = 0, power = 0.3, flaps = 0;
    bool gear = false, alt_mode = true, passed = false;
    int selected = 0, alt_sel = static_cast<int>(alt);
    Flown out;
    const auto readings = [&](bool vs_mode) {
        fly::ApproachReadings r;
        r.vref_kt = row.model[0] == '4' ? 104 : 113;
        const bool before = nm > row.floor_nm;
        r.floor_ahead_ft = before ? row.floor_ft : row.at_ft;
        r.last_floor = fly::ConstraintAhead{row.at_ft, row.at_nm, true};
        if (before) r.last_floor->before_ft = row.floor_ft, r.last_floor->before_nm = row.floor_nm;
        r.final_leg = r.joining = r.fix_ahead = true;
        r.fix_nm = row.at_nm;
        if (vs_mode) r.vs_selected = selected;
        return r;
    };
    const auto sample = [&](double t) {
        fly::Sample s;
        s.t = t, s.lat = 0, s.lon = -nm / 60, s.alt_ft = alt, s.ias_kt = ias, s.vs_fpm = vs, s.hdg_true = 90;
        s.tas_kt = s.gs_kt = ias * (1 + 0.00002 * alt);
        return s;
    };
    for (int t = 0; t < 1200 && !passed; ++t) {
        const fly::CrewActions a = crew.step(sample(t), readings(!alt_mode), true, power);
        if (a.alt_sel) alt_sel = *a.alt_sel;
        if (a.push_vs) alt_mode = false, selected = static_cast<int>(std::lround(vs / 100)) * 100;
        if (a.push_alt) alt_mode = true, alt_sel = static_cast<int>(alt);
        selected += 100 * a.vs_clicks;
        if (a.flaps_deg) flaps = *a.flaps_deg;
        if (a.gear_down) gear = true;
        if (a.power) power = *a.power;
        // The autopilot: VS until ALT SEL is near, then ALT on it.
        if (!alt_mode && std::fabs(alt - alt_sel) <= std::max(std::fabs(vs) / 6, 50.0) && (alt - alt_sel) * vs <= 0) alt_mode = true;
        const double wanted = alt_mode ? std::clamp((alt_sel - alt) * 6, -1500.0, 1500.0) : selected;
        vs += (wanted - vs) * 0.3;
        ias += accel_kt_s(f, ias, alt, vs, power, flaps, gear);
        alt += vs / 60;
        nm -= ias * (1 + 0.00002 * alt) / 3600;
        out.lowest_ft = std::min(out.lowest_ft, alt);
        if (flaps > 0) out.nearest_vfe_kt = std::min(out.nearest_vfe_kt, figures.vfe_for(flaps) - ias);
        if (nm <= row.at_nm) passed = true, out.alt_at_point = alt;
    }
    return out;
}

// Steps of 2,100 to 2,500 ft over 4 NM (6 to 6.8 degrees) from an
// arrival's floor on the final course 12 NM out to the approach fix's "at
// 2200" 8 NM out, in the five models, and of 2,800 ft (7.5 degrees) in the
// ATR 42s: at idle in landing configuration the approach speed gives less
// than the step needs, and the speed built toward the flaps' limit gives
// it.  The rate the wheel gives back as the speed passes the flaps' margin
// comes back to the need as soon as the speed falls under that margin
// again: crossed within 100 ft of its altitude, never under it by more,
// every flap setting 10 kt under its limit.  The code before let the rate
// back only 10 kt under the margin and flew the rest of the step under its
// need: the ATR 72s passed the fix 215 ft high from 4,700 ft.
TEST(ApproachSteepStepFlown, TheStepIsFlownAtTheRateItsRestrictionNeeds) {
    int rows = 0;
    for (const char* model : {"42-300", "42-500", "72-200", "72-212", "72-500"}) {
        for (const double floor_ft : {4300.0, 4500.0, 4700.0, 5000.0}) {
            if (floor_ft > 4700 && model[0] == '7') continue;  // more than idle with flaps 30 loses at the flaps' margin
            const Row row{model, floor_ft, 12, 2200, 8};
            SCOPED_TRACE(testing::Message() << model << " from " << floor_ft << " ft");
            const Flown o = fly_step(row);
            EXPECT_NEAR(o.alt_at_point, row.at_ft, 100);
            EXPECT_GE(o.lowest_ft, row.at_ft - 100);
            EXPECT_GE(o.nearest_vfe_kt, 10);
            ++rows;
        }
    }
    EXPECT_EQ(rows, 17);
}

}  // namespace steep_step_flown
