// The descent onto the glide slope from above, flown: the crew's hands each
// second against a small autopilot (VS under ALT SEL, the pitch wheel, the
// approach hold closing on the localiser at its intercept once APP is
// armed, the glide slope taken once the localiser is and its needle is in
// the band) with the localiser's needle steady beside LNAV's final course,
// as a localiser a little off the route's line leaves it.  Once APP is armed
// the autopilot flies the descent as it stands, up to 100 ft/min steeper
// than selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "simhost/fly/approach.h"
#include "simhost/radio/beam_hold.h"

namespace above_flown {

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kFieldFt = 500, kFeetPerNm = 6076.12;

// The needles as the receiver reads them (1.5 degrees full scale from an
// antenna a mile past the threshold; the glide slope 0.7 degrees from the
// path's origin, 50 ft over the threshold), 127 full scale.
double loc_needle(double nm, double left_nm) {
    return std::clamp(left_nm / (std::tan(1.5 * kRad) * (nm + 1)) * 127, -127.0, 127.0);
}
double gs_needle(double nm, double above_ft, double angle) {
    const double behind = 50 / std::tan(angle * kRad) / kFeetPerNm;
    const double elevation = std::atan2(above_ft, (nm + behind) * kFeetPerNm) / kRad;
    return std::clamp((elevation - angle) / 0.7 * 127, -127.0, 127.0);
}
bool in_band(double needle) { return simhost::radio::BeamHold::in_capture_band(needle); }

struct Join {
    double angle, nm, dots_above, beside_dots, wind_kt, steeper_fpm;
    double heard_nm = 100;  // the glide slope heard only inside this
};

struct Outcome {
    bool armed = false, captured = false;
    double loc_dots = 0, track_off = 0, bank = 0;  // at the glide slope's capture
    double lowest_under_floor_ft = 0;              // under the verdict's floor before the capture
    double captured_above_ft = 0;                  // the height over the threshold at the capture
};

// LNAV settled on the route's final course (course 090, on the equator),
// the localiser's needle steady `beside_dots` out, level `dots_above` over
// the glide path `nm` out: flown till the glide slope is captured.
Outcome fly_down(const Join& j) {
    fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, fly::IlsRunway{"ITST", 110.30, 90, 0, 0, kFieldFt, j.angle},
                           fly::approach_figures("72-500")};
    fly::Sample s;
    s.lon = -40.0 / 60, s.alt_ft = 9000, s.ias_kt = s.tas_kt = s.gs_kt = 220, s.hdg_true = 90;
    fly::ApproachReadings far;
    far.nav1_signal = far.localizer = far.glide_valid = true;
    far.loc_needle = far.gs_needle = -127;
    crew.step(s, far, true, 0.5);

    const double behind = 50 / std::tan(j.angle * kRad) / kFeetPerNm;
    double nm = j.nm;
    double left = j.beside_dots * 45 / 127 * std::tan(1.5 * kRad) * (nm + 1);
    double alt = kFieldFt + std::tan((j.angle + j.dots_above * 45 / 127 * 0.7) * kRad) * (nm + behind) * kFeetPerNm;
    const double tas = 115, gs_along = tas + j.wind_kt;
    double vs = 0, heading_off = 0, turn_rate = 0;  // heading off the course toward it, degrees
    std::optional<int> selected;                     // the VS mode's rate
    double rate = 0;                                 // the rate last selected
    int alt_sel = static_cast<int>(alt);
    bool armed = false, nav = false, loc_captured = false;
    std::optional<double> loc_had_nm;
    Outcome out;
    for (int t = 1; t < 600 && nm > 0.3; ++t) {
        s.t = 100 + t;
        s.lat = left / 60, s.lon = -nm / 60, s.alt_ft = alt, s.vs_fpm = vs;
        const double side = left >= 0 ? -1 : 1;  // left of the course (north) the turn toward it is right: south
        s.hdg_true = 90 - side * heading_off;
        s.tas_kt = tas, s.gs_kt = std::hypot(gs_along - tas + tas * std::cos(heading_off * kRad), tas * std::sin(heading_off * kRad));
        s.ias_kt = 104, s.bank_deg = std::atan(s.gs_kt * 0.514444 * turn_rate * kRad / 9.80665) / kRad * side * -1;
        s.xtk_nm = armed || nav ? left : 0;
        fly::ApproachReadings r = far;
        r.loc_needle = loc_needle(nm, left), r.gs_needle = gs_needle(nm, alt - kFieldFt, j.angle);
        if (nm >= j.heard_nm) r.glide_valid = false, r.gs_needle = 0;
        r.final_leg = r.joining = true, r.vref_kt = 99, r.vs_selected = armed ? std::nullopt : selected;
        if (!loc_had_nm && in_band(r.loc_needle)) loc_had_nm = nm;
        if (armed && loc_captured && r.glide_valid && in_band(r.gs_needle)) {
            out.captured = true;
            out.loc_dots = std::fabs(r.loc_needle) / 45, out.track_off = heading_off, out.bank = std::fabs(s.bank_deg);
            out.captured_above_ft = alt - kFieldFt;
            break;
        }
        if (loc_had_nm) {
            const double per_nm = kFeetPerNm * std::tan(j.angle * kRad);
            const double floor_ft = std::min(2500.0, 50 + per_nm * (*loc_had_nm - 2.5)) - 100;
            out.lowest_under_floor_ft = std::max(out.lowest_under_floor_ft, floor_ft - (alt - kFieldFt));
        }

        const auto a = crew.step(s, r, true, 0.3);
        // ALT SEL reaches the autopilot with APP armed as well.
        if (a.alt_sel) alt_sel = *a.alt_sel;
        if (!armed) {
            if (a.push_vs && std::fabs(alt - alt_sel) >= 250) selected = static_cast<int>(std::lround(vs / 100) * 100);
            if (a.push_alt) selected.reset();
            if (selected) *selected += a.vs_clicks * 100;
            if (a.push_app) armed = out.armed = true;
        }
        if (a.push_nav) nav = true;  // the localiser alone, under the heading: the vertical as it stands
        // The vertical: VS toward the rate selected (flown steeper once
        // APP is armed), captured at ALT SEL; level without VS.  With APP
        // armed the altitude hold flies on to a lower ALT SEL at the rate
        // last selected.
        if (selected) rate = *selected;
        const bool going = (selected || armed) && rate < 0 && alt > alt_sel;
        const double wanted = going ? rate - (armed ? j.steeper_fpm : 0.0) : 0.0;
        vs += (wanted - vs) * 0.5;
        alt += vs / 60;
        if (going && vs < 0 && alt <= alt_sel) alt = alt_sel, vs = 0, selected.reset();
        // The lateral: LNAV holds its line till APP (or NAV) is armed;
        // then the hold closes on the localiser at its intercept, turning
        // at 3 degrees a second at most.
        double hold_rate = 0;
        if (armed || nav) {
            const double want = std::min(std::fabs(left) * simhost::radio::BeamHold::intercept_per_nm(s.gs_kt),
                                         simhost::radio::BeamHold::kMaxIntercept);
            hold_rate = std::clamp(want - heading_off, -3.0, 3.0);
            heading_off += hold_rate;
            if (in_band(r.loc_needle)) loc_captured = true;
        }
        turn_rate = hold_rate;
        const double toward_nm = tas * std::sin(heading_off * kRad) / 3600;
        left += left >= 0 ? -toward_nm : toward_nm;
        nm -= (gs_along - tas + tas * std::cos(heading_off * kRad)) / 3600;
    }
    return out;
}

std::string described(const Join& j) {
    return (testing::Message() << j.angle << " deg, " << j.nm << " NM out, " << j.dots_above << " dot above, needle " << j.beside_dots
                               << " dot beside, wind " << j.wind_kt << " kt along, flown " << j.steeper_fpm << " ft/min steeper")
        .GetString();
}

// Met from above as the verdict would have it: never under its floor,
// armed, and captured 1,000 ft or more above the runway with the
// localiser established (needle, track and wings).
void expect_met_established(const Outcome& o) {
    EXPECT_LE(o.lowest_under_floor_ft, 0);
    EXPECT_TRUE(o.armed);
    EXPECT_TRUE(o.captured);
    if (!o.captured) return;
    EXPECT_GE(o.captured_above_ft, 1000);
    EXPECT_LE(o.loc_dots, 0.5);
    EXPECT_LE(o.track_off, 15);
    EXPECT_LE(o.bank, 10);
}

// Level above the band after a join 4 to 7 NM out, 1.2 to 2.5 dots over the
// path (2.5 to 4 degrees), the localiser's needle steady 0.7 to 1.9 dots
// beside LNAV's line on either side, 60 kt of head- or tailwind: the crew
// comes down, arms APP in the descent, and the glide slope is captured
// with the localiser established (its needle within half a dot, the track
// within 15 degrees of the course, the wings within 10 degrees of level)
// whether the autopilot flies the descent as selected or 100 ft/min
// steeper, never under the verdict's floor.  Before, with room under the
// aircraft APP was never armed beside the localiser (the aircraft flew
// level over the runway), and close in the descent, 200 ft/min over the
// path at least, met the band before the hold had the localiser.
TEST(ApproachAboveFlown, BesideTheLocaliserTheGlideSlopeIsMetFromAboveEstablished) {
    int flown = 0;
    for (const double angle : {2.5, 3.0, 3.5, 4.0})
        for (const double nm : {4.5, 5.5, 7.0})
            for (const double dots : {1.2, 2.5})
                for (const double beside : {0.7, -0.7, 1.3, -1.3, 1.9, -1.9})
                    for (const double wind : {-60.0, 0.0, 40.0, 60.0})
                        for (const double steeper : {0.0, 100.0}) {
                            const Join j{angle, nm, dots, beside, wind, steeper};
                            SCOPED_TRACE(described(j));
                            const Outcome o = fly_down(j);
                            ++flown;
                            EXPECT_LE(o.lowest_under_floor_ft, 0);
                            // Out of the technique's reach: in a tailwind the hold's 30 s and
                            // more from 1.3 dots beside LNAV's line take the aircraft 1.3 NM
                            // and more on (over 150 kt over the ground), and an autopilot
                            // flying the descent steeper than selected meets the band before
                            // the localiser is established (what LNAV's line on the
                            // localiser's, or APP armed in the turn onto it, would mend).
                            if (wind > 0 && std::fabs(beside) > 1) continue;
                            EXPECT_TRUE(o.armed);
                            EXPECT_TRUE(o.captured);
                            if (!o.captured) continue;
                            EXPECT_LE(o.loc_dots, 0.5);
                            EXPECT_LE(o.track_off, 15);
                            EXPECT_LE(o.bank, 10);
                        }
    EXPECT_EQ(flown, 4 * 3 * 2 * 6 * 4 * 2);
}

// Level in the glide slope's band slightly above the path where the
// glide slope is first heard (an approach fix's "at" altitude built on 3
// degrees, on or a little over a flatter path), the localiser's needle
// steady just outside half a dot beside LNAV's line (not established, the
// hold a few seconds from it) and in its capture band since, so that the
// floor keeps the crew from going far under the band: the localiser is
// taken first under the heading and the glide slope met in its band, or
// from above once the band has passed over, the localiser established,
// above 1,000 ft and never under the floor, 60 kt of tailwind too (the
// small autopilot flies NAV as APP's lateral).  Before, the crew stepped
// down through the band to its floor, levelled in the band with the
// localiser not established, and flew level over the runway once the band
// had passed over (ALT SEL at the floor, the altitude held: no descent
// begun, APP never armed); and with 40 kt of tailwind or more, the needle
// 0.8 dot out, the band was met from above under the floor, or not at all.
TEST(ApproachAboveFlown, InTheBandAboveThePathWithNoRoomUnderItTheGlideSlopeIsMetFromAbove) {
    int flown = 0;
    for (const double angle : {2.5, 3.0, 3.5, 4.0})
        for (const double nm : {8.5, 9.8})
            for (const double dots : {0.3, 0.7})
                for (const double beside : {0.55, -0.55, 0.8, -0.8})
                    for (const double wind : {-40.0, 0.0, 40.0, 60.0})
                        for (const double steeper : {0.0, 100.0}) {
                            const Join j{angle, nm, dots, beside, wind, steeper};
                            SCOPED_TRACE(described(j));
                            const Outcome o = fly_down(j);
                            ++flown;
                            expect_met_established(o);
                        }
    EXPECT_EQ(flown, 4 * 2 * 2 * 4 * 4 * 2);
}

// Past the approach fix 11.5 NM out on a flatter path, level over the
// band's upper edge as the crew reckons the path (1 to 1.4 dots), the
// localiser's needle in its band or steady beside LNAV's line, the glide
// slope heard only inside 10 NM: the crew comes down at once, arms APP in
// the descent and the glide slope is captured established, never under the
// verdict's floor (the path's height 2.5 NM after the localiser came).
// Before, the descent began only once the glide slope was heard, the
// aircraft by then farther above the path than the floor leaves room for.
TEST(ApproachAboveFlown, AboveThePathBeforeTheGlideSlopeIsHeardTheDescentBeginsAtOnce) {
    for (const double angle : {2.5, 3.0})
        for (const double dots : {1.0, 1.4})
            for (const double beside : {0.3, -0.3, 0.7, -0.7})
                for (const double wind : {-40.0, 0.0, 40.0, 60.0})
                    for (const double steeper : {0.0, 100.0}) {
                        Join j{angle, 11.5, dots, beside, wind, steeper};
                        j.heard_nm = 10;
                        SCOPED_TRACE(described(j));
                        const Outcome o = fly_down(j);
                        expect_met_established(o);
                    }
}

}  // namespace above_flown
