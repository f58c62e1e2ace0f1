// The autopilot's radio holds on the beams of a localiser and glide slope
// with the flight model: the approach hold armed under the heading hold
// captures the localiser, then the glide slope from below, and flies both
// down to 200 ft, from a table of intercepts; the back-course hold flies
// the reverse-sensing needle out the back.
#include "simhost/radio/beam_hold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "simhost/aircraft_model.h"
#include "simhost/angles.h"
#include "simhost/key_events.h"

namespace simhost::radio {
namespace {

namespace pv = panel::var;
namespace k = panel::key;

constexpr double kDegreeNm = kEarthRadiusNm * kDeg;

// An ILS on the equator: antenna at 0,0, front course 090, threshold
// 0.04 degrees west at sea level, a 3 degree glide slope.
std::vector<FileRecord> ils() {
    FileRecord loc;
    loc.kind = Kind::Localizer;
    loc.frequency = 11030;
    loc.range_nm = 25;
    loc.course = 90;
    put_text(loc.airport, "TEST");
    put_text(loc.runway, "09");
    loc.has_threshold = 1;
    loc.threshold_lon = -0.04;
    FileRecord gs = loc;
    gs.kind = Kind::GlideSlope;
    gs.lat = 0.002;
    gs.lon = -0.036;
    gs.glide_angle = 3;
    gs.range_nm = 10;
    return {loc, gs};
}

struct Approach {
    Variables vars;
    KeyEvents keys{vars};
    AircraftModel model{vars};
    Radios radios{vars};

    // In the air at a position (degrees), altitude, heading (true) and speed.
    Approach(double lat, double lon, double altitude_ft, double heading, double ias_kt) {
        radios.set_stations(std::make_shared<const StationTable>(ils()));
        model.autopilot().set_radios(&radios);
        model.set_aircraft("72-500", 36000);
        model.set_flight(true);
        for (auto [mixture, n1, throttle, prop] : {std::tuple{k::kMixture1Set, pv::kEngine1N1, k::kThrottle1Set, k::kPropeller1Set},
                                                   std::tuple{k::kMixture2Set, pv::kEngine2N1, k::kThrottle2Set, k::kPropeller2Set}}) {
            keys.trigger(mixture, 16383, 0, 0);
            keys.trigger(throttle, static_cast<int>(0.45 * 16383), 0, 0);
            keys.trigger(prop, 16383, 0, 0);
            vars.set(n1, 62);
        }
        vars.set(pv::kGearHandle, 1);
        vars.set(pv::kFlapsHandle, 16383 * 15 / 33);
        vars.set(pv::kFlapsPosition, 16383 * 15 / 33);
        vars.set_word(pv::kNav1Frequency, 0x1030);
        model.flight_model().place(lat, lon, altitude_ft, heading, ias_kt);
        model.step(0.05);
        radios.step();
    }
    void key(std::uint32_t id, int value = 0) { keys.trigger(id, value, 0, 0); }
    void run(double seconds, const std::function<bool()>& each = {}) {
        for (int i = 0; i < static_cast<int>(seconds * 20); ++i) {
            model.step(0.05);
            radios.step();
            if (each && !each()) return;
        }
    }
    const FlightModel& fm() { return model.flight_model(); }
    const NavReading& nav1() { return radios.nav(1); }
};

TEST(BeamHold, ApproachCapturesTheLocalizerThenTheGlideSlopeAndFliesThemDown) {
    // 14 nm out, 2 nm left of the centre line, 2000 ft, heading 120 (a 30
    // degree intercept), the heading hold flying and the approach armed.
    Approach a(2.0 / kDegreeNm, -0.04 - 14 / kDegreeNm, 2000, 120, 150);
    a.key(k::kAutopilotOn);
    a.key(k::kAltitudeSet, 2000);
    a.key(k::kAltitudeHoldOn);
    a.key(k::kHeadingBugSet, 120);
    a.key(k::kHeadingHoldOn);
    a.key(k::kApproachHoldOn);
    const BeamHold& hold = a.model.autopilot().beams();
    a.run(600, [&] { return !hold.lateral_captured(); });
    ASSERT_TRUE(hold.lateral_captured());
    EXPECT_EQ(a.vars.number(pv::kHeadingHold), 0);  // the capture takes the heading hold off
    EXPECT_FALSE(hold.glide_captured());
    // Onto the localiser without swinging far through it, level at 2000 ft.
    double most_beyond = 0;
    a.run(600, [&] {
        most_beyond = std::max(most_beyond, -a.nav1().deviation);
        return !hold.glide_captured();
    });
    EXPECT_LT(most_beyond, 45);  // less than a dot past the centre
    ASSERT_TRUE(hold.glide_captured());
    EXPECT_EQ(a.vars.number(pv::kAltitudeHold), 0);
    EXPECT_NEAR(a.fm().altitude_ft(), 2000, 60);
    EXPECT_LT(std::fabs(a.nav1().deviation), 10);
    // Down the glide path: from 1000 ft to 200 ft within half a dot of the
    // localiser and a dot of the glide slope.
    double worst_loc = 0, worst_gs = 0;
    a.run(600, [&] {
        if (a.fm().altitude_ft() < 1000) {
            worst_loc = std::max(worst_loc, std::fabs(a.nav1().deviation));
            worst_gs = std::max(worst_gs, std::fabs(a.nav1().glide));
        }
        return a.fm().altitude_ft() > 200;
    });
    EXPECT_LE(a.fm().altitude_ft(), 200);
    EXPECT_LT(worst_loc, 22.5);
    EXPECT_LT(worst_gs, 45);
    EXPECT_NEAR(a.fm().heading_true(), 90, 5);
}

// The approach hold from a table of starts: either side of the localiser,
// intercepts of 30, 60 and 90 degrees, easterly and westerly variation,
// armed under the heading hold or engaged alone, a crosswind.  The
// localiser is captured without swinging a dot through it, the glide slope
// only after it, where its needle comes within 40 units (where the display
// calls it captured), and both are flown.  Where the glide path comes down
// through the aircraft's altitude before the localiser is captured, the
// altitude hold flies on level: no descent on the glide slope off the
// localiser, and no capture from above once on it.
TEST(BeamHold, InterceptConvergesFromEitherSideAndTheGlideSlopeIsCapturedWhereItIsMet) {
    struct Case {
        const char* what;
        double side;       // +1 left of the course (north), -1 right
        double angle;      // the intercept, degrees
        double variation;  // degrees east
        bool armed;        // under the heading hold, else engaged alone
        double capture_nm; // where the track meets the course, before the threshold
        double altitude_ft = 2000;
    };
    const Case cases[] = {
        {"left 30, east, armed", 1, 30, 15, true, 12},   {"right 30, west, armed", -1, 30, -20, true, 12},
        {"left 60, west, armed", 1, 60, -20, true, 12},  {"right 60, east, armed", -1, 60, 15, true, 12},
        {"left 90, east, armed", 1, 90, 15, true, 12},   {"right 90, west, armed", -1, 90, -20, true, 12},
        {"left 30, west, alone", 1, 30, -20, false, 12}, {"right 30, east, alone", -1, 30, 15, false, 12},
        {"left 60, east, alone", 1, 60, 15, false, 12},  {"right 60, west, alone", -1, 60, -20, false, 12},
        {"left 90, west, alone", 1, 90, -20, false, 12}, {"right 90, east, alone", -1, 90, 15, false, 12},
        // The glide path (2000 ft: 6.3 nm out) met on the way to the
        // localiser (a track that meets it 5 nm out), inside the glide
        // slope's coverage: level through it, and above it once on the
        // localiser.
        {"left 30, alone, glide path first", 1, 30, 0, false, 5},
        {"right 60, armed, glide path first", -1, 60, 10, true, 5},
        {"left 90, alone, above the path at the localiser", 1, 90, -10, false, 5.5},
        // Met 6 nm out from under the path (1400 ft: 4.2 nm out).
        {"right 30, armed, 6 nm out", -1, 30, 0, true, 6, 1400},
        {"left 90, armed, 6 nm out", 1, 90, 0, true, 6, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr double kOffNm = 3;
        const double along = c.capture_nm + (c.angle < 90 ? kOffNm / std::tan(c.angle * kDeg) : 0.0);
        const double heading = wrap360(90 + c.side * c.angle);  // from the north (left) a right turn onto 090
        Approach a(c.side * kOffNm / kDegreeNm, -0.04 - along / kDegreeNm, c.altitude_ft, heading, 160);
        a.model.wind().add({0, 10000, 360, 15});  // across the course
        a.vars.set(pv::kMagneticVariation, wrap360(c.variation));
        a.key(k::kAutopilotOn);
        a.key(k::kAltitudeSet, static_cast<int>(c.altitude_ft));
        a.key(k::kAltitudeHoldOn);
        if (c.armed) {
            a.key(k::kHeadingBugSet, static_cast<int>(std::lround(wrap360(heading - c.variation))));
            a.key(k::kHeadingHoldOn);
        }
        a.key(k::kApproachHoldOn);
        const BeamHold& hold = a.model.autopilot().beams();
        // To the localiser's capture: never the glide slope before it, level.
        bool glide_first = false;
        double lowest = c.altitude_ft;
        a.run(900, [&] {
            glide_first = glide_first || (hold.glide_captured() && !hold.localizer_captured());
            lowest = std::min(lowest, a.fm().altitude_ft());
            return !hold.localizer_captured();
        });
        ASSERT_TRUE(hold.localizer_captured());
        EXPECT_FALSE(glide_first);
        EXPECT_GT(lowest, c.altitude_ft - 60);
        // No further than a dot through the centre, on it a minute later; the glide slope captured with the localiser
        // established, and both flown down to 300 ft.
        double most_beyond = 0, settled = 127, glide_at_loc = 127, track_at_glide = 180, bank_at_glide = 90;
        bool glide = false;
        int ticks = 0;
        a.run(900, [&] {
            most_beyond = std::max(most_beyond, -c.side * a.nav1().deviation);
            if (++ticks == 60 * 20) settled = std::fabs(a.nav1().deviation);
            if (hold.glide_captured() && !glide) {
                glide = true, glide_at_loc = std::fabs(a.nav1().deviation);
                track_at_glide = std::fabs(wrap180(a.fm().track_true() - 90)), bank_at_glide = std::fabs(a.fm().bank_deg());
            }
            return a.fm().altitude_ft() > 300 && (glide || ticks < (c.capture_nm > 7 ? 240 : 120) * 20);
        });
        EXPECT_LT(most_beyond, 45);
        EXPECT_LT(settled, 10);
        EXPECT_FALSE(glide_first);
        const double path_ft = (c.capture_nm - 0.5) * kFeetPerNm * std::tan(3 * kDeg);
        if (c.altitude_ft > path_ft) {
            // Above the path on the localiser: never captured, held level.
            EXPECT_FALSE(glide);
            EXPECT_NEAR(a.fm().altitude_ft(), c.altitude_ft, 60);
            continue;
        }
        ASSERT_TRUE(glide);
        // Captured established: the needle within half a dot, the track
        // within 15 degrees, the wings within 10 of level.
        EXPECT_LE(glide_at_loc, 22.5);
        EXPECT_LE(track_at_glide, 15);
        EXPECT_LE(bank_at_glide, 10);
        EXPECT_LE(a.fm().altitude_ft(), 300);
        EXPECT_LT(std::fabs(a.nav1().deviation), 22.5);
        EXPECT_LT(std::fabs(a.nav1().glide), 45);
    }
}

// The capture's turn over the ground, armed under the heading hold: from
// intercepts of 10 to 90 degrees either side, at 130 and 200 kt, in calm
// air and in 60 kt from eight directions (ground speeds of 70 to 265 kt
// along the course), the turn begins where its roll-out lands on the
// course: never a quarter of a dot through it, established (within half a
// dot, the track within 15 degrees, the wings within 10 degrees of level)
// within a minute and a half, and the glide slope, met later, captured only
// once established.  Engaged alone mid-way through a turn onto the course
// at LNAV's bank, close in and closing fast (as a crew arms APP late in a
// join), the hold keeps turning at the heading hold's bank and goes no more
// than half a dot through.
TEST(BeamHold, CaptureTurnBeginsWithTheClosureAndRollsOutOnTheCourse) {
    struct Start {
        double side, angle, ias_kt, wind_from, wind_kt;
        bool armed;
        double bank_deg;  // alone: banked this far toward the course
        double power;     // the power levers' setting
    };
    std::vector<Start> starts;
    for (double ias : {130.0, 200.0})
        for (double angle : {10.0, 30.0, 60.0, 90.0})
            for (double side : {1.0, -1.0}) {
                starts.push_back({side, angle, ias, 0, 0, true, 0, ias > 170 ? 0.6 : 0.3});
                for (int w = 0; w < 8; ++w) starts.push_back({side, angle, ias, 45.0 * w, 60, true, 0, ias > 170 ? 0.6 : 0.3});
            }
    // Alone, as the crew's APP comes mid-turn: 30-35 degrees of closure,
    // placed where the heading hold's turn at 25 degrees would roll out on
    // the course, taken over with the wings at 20-25 degrees.
    for (double side : {1.0, -1.0})
        for (double wind_from : {0.0, 90.0, 180.0, 270.0}) {
            starts.push_back({side, 35, 150, wind_from, 45, false, 20, 0.35});
            starts.push_back({side, 30, 120, wind_from, 45, false, 25, 0.3});
        }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const Start& c = starts[i];
        SCOPED_TRACE(testing::Message() << (c.side > 0 ? "left " : "right ") << c.angle << " deg, " << c.ias_kt << " kt, wind "
                                        << c.wind_from << "/" << c.wind_kt << (c.armed ? ", armed" : ", alone"));
        // The track wanted, and the heading that makes it good in the wind.
        const double track = wrap360(90 + c.side * c.angle);
        const double tas = c.ias_kt * 1.03;
        const double across = c.wind_kt * std::sin((c.wind_from + 180 - track) * kDeg);
        const double heading = wrap360(track - std::asin(across / tas) / kDeg);
        // Armed: far enough off for the widest lead, the track meeting the
        // course 11 nm out; alone: placed close in.
        // Alone: where a turn at 25 degrees would roll out on the course,
        // its radius over the ground at the airspeed and the wind behind it.
        const double radius_nm = tas * (tas + c.wind_kt) * 0.514444 * 0.514444 / (9.80665 * std::tan(25 * kDeg)) / 1852;
        const double off = c.armed ? (c.angle >= 45 ? 4.0 : c.angle >= 30 ? 1.5 : 1.0)
                                   : radius_nm * (1 - std::cos(c.angle * kDeg)) + tas * std::sin(c.angle * kDeg) * 2.5 / 3600;
        const double along = 11 + (c.angle < 90 ? off / std::tan(c.angle * kDeg) : 0.0);
        const double altitude = 2000;
        Approach a(c.side * off / kDegreeNm, -0.04 - along / kDegreeNm, altitude, heading, c.ias_kt);
        if (c.ias_kt > 170) {
            a.vars.set(pv::kFlapsHandle, 0);
            a.vars.set(pv::kFlapsPosition, 0);
        }
        for (auto throttle : {k::kThrottle1Set, k::kThrottle2Set}) a.key(throttle, static_cast<int>(c.power * 16383));
        a.model.wind().add({0, 10000, c.wind_from, c.wind_kt});
        a.key(k::kAutopilotOn);
        a.key(k::kAltitudeSet, static_cast<int>(altitude));
        a.key(k::kAltitudeHoldOn);
        a.key(k::kHeadingBugSet, static_cast<int>(std::lround(heading)));
        a.key(k::kHeadingHoldOn);
        if (!c.armed) {
            // Banked into the turn the heading hold flies toward the course.
            a.key(k::kHeadingBugSet, static_cast<int>(std::lround(wrap360(heading - c.side * 60))));
            a.run(20, [&] { return std::fabs(a.fm().bank_deg()) < c.bank_deg; });
            a.key(k::kHeadingHoldOff);
        }
        a.key(k::kApproachHoldOn);
        const BeamHold& hold = a.model.autopilot().beams();
        // The wanted track made good in the wind, as LNAV would, till the
        // hold takes over.
        int tick = 0;
        a.run(600, [&] {
            if (c.armed && ++tick % 20 == 0)
                a.key(k::kHeadingBugSet, static_cast<int>(std::lround(wrap360(a.fm().heading_true() + wrap180(track - a.fm().track_true())))));
            return !hold.lateral_captured();
        });
        ASSERT_TRUE(hold.lateral_captured());
        double beyond = 0, seconds = 0;
        std::optional<double> established_s;
        bool glide = false, glide_unestablished = false;
        a.run(420, [&] {
            seconds += 0.05;
            beyond = std::max(beyond, -c.side * a.nav1().deviation);
            const bool now = std::fabs(a.nav1().deviation) <= 22.5 && std::fabs(wrap180(a.fm().track_true() - 90)) <= 15 &&
                             std::fabs(a.fm().bank_deg()) <= 10;
            if (now && !established_s) established_s = seconds;
            if (hold.glide_captured() && !glide) glide = true, glide_unestablished = !now;
            return a.fm().altitude_ft() > 1000;
        });
        EXPECT_LT(beyond, c.armed ? 15 : 22.5);
        ASSERT_TRUE(established_s.has_value());
        EXPECT_LT(*established_s, 90);
        EXPECT_TRUE(glide);
        EXPECT_FALSE(glide_unestablished);
    }
}

// Engaged alone close beside the localiser, as the crew arms APP on a join:
// the hold captures it (the needle inside a third) within about a mile, from
// either side, and never goes a dot through it; slow, at the approach speed,
// it does not creep onto the course for half a minute a mile (the glide
// slope would come first).
TEST(BeamHold, EngagedCloseInSettlesOnTheLocaliserWithinAMile) {
    struct Case {
        double side, angle, off_nm, ias_kt, within_s;
    } cases[] = {
        {1, 30, 0.3, 115, 25},  {-1, 30, 0.3, 115, 25}, {1, 45, 0.2, 115, 10},
        {-1, 10, 0.4, 115, 38}, {1, 30, 0.3, 160, 20},  {-1, 45, 0.45, 160, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.side > 0 ? "left " : "right ") << c.angle << " degrees, " << c.off_nm
                                        << " NM off, " << c.ias_kt << " kt");
        const double heading = wrap360(90 + c.side * c.angle);
        Approach a(c.side * c.off_nm / kDegreeNm, -0.04 - 7.0 / kDegreeNm, 1500, heading, c.ias_kt);
        a.key(k::kAutopilotOn);
        a.key(k::kAltitudeSet, 1500);
        a.key(k::kAltitudeHoldOn);
        a.key(k::kApproachHoldOn);
        const BeamHold& hold = a.model.autopilot().beams();
        double seconds = 0, most_beyond = 0;
        a.run(120, [&] {
            seconds += 0.05;
            most_beyond = std::max(most_beyond, -c.side * a.nav1().deviation);
            return !hold.localizer_captured();
        });
        EXPECT_TRUE(hold.localizer_captured());
        EXPECT_LT(seconds, c.within_s);
        a.run(60, [&] {
            most_beyond = std::max(most_beyond, -c.side * a.nav1().deviation);
            return true;
        });
        EXPECT_LT(most_beyond, 45);
        EXPECT_LT(std::fabs(a.nav1().deviation), 10);
    }
}

// The hold takes the localiser and the glide slope exactly where the
// display's mode annunciator, reading the needles alone, calls them
// captured (LOC, GS: within 40 units in whole units, 40.9 reading 40; LOC*
// and GS* beyond), the glide slope only with the localiser established:
// its needle within half a dot (22.5 units), the track within 15 degrees
// of the course, the wings within 10 degrees of level.  A localiser in the
// band but not established (0.9 dot out, or crossing the centre mid-turn)
// holds the glide slope off, its needle in the band or not.
TEST(BeamHold, CapturesWhereTheDisplayCallsTheBeamsCaptured) {
    const auto table = std::make_shared<const StationTable>(ils());
    const Station* loc = table->localizer("TEST", "09");
    ASSERT_NE(loc, nullptr);
    struct Case {
        double loc, gs;
        bool localizer, glide;
        double track = 90, bank = 0;
    } cases[] = {
        {0, 0, true, true},        {0, 40.6, true, true},    {0, -40.6, true, true},   {0, 41.4, true, false},
        {0, -41.4, true, false},   {0, -100, true, false},   {22, 0, true, true},      {-22, 30, true, true},
        {23, 0, true, false},      {-23, 30, true, false},   {40.6, 0, true, false},   {-40.6, 30, true, false},
        {41.5, 0, false, false},   {-41.5, -20, false, false}, {90, 0, false, false},  {127, 0, false, false},
        // On the needle's centre or near it, mid-turn.
        {0, 0, true, true, 104.5, 9.5},  {0, 0, true, false, 105.5},     {10, 0, true, false, 70},
        {0, 0, true, false, 90, 10.5},   {-5, 20, true, false, 100, -12}, {5, -20, true, true, 78, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "localiser " << c.loc << ", glide slope " << c.gs << ", track " << c.track << ", bank "
                                        << c.bank);
        Variables vars;
        Radios radios(vars);
        radios.set_stations(table);
        vars.set_word(pv::kNav1Frequency, 0x1030);
        vars.set(pv::kApproachHold, 1);
        // 6 nm before the threshold: the localiser's angle from its
        // antenna, the glide slope's from the path's ground point.
        const double lon = -0.04 - 6 / kDegreeNm;
        const double lat = -lon * std::tan(c.loc / kNeedleFull * loc->half_width * kDeg);
        const double along_ft = (loc->path_origin.lon - lon) * kDegreeNm * kFeetPerNm;
        const double alt_ft = along_ft * std::tan((3 + c.gs / kNeedleFull * kGlideFullScale) * kDeg);
        vars.set(pv::kLatitude, lat / kLatitudeUnit);
        vars.set(pv::kLongitude, (360.0 + lon) / kLongitudeUnit);
        vars.set(pv::kAltitudeMetres, alt_ft / 3.28083989501312);
        vars.set(pv::kHeadingTrue, 90);
        radios.step();
        ASSERT_NEAR(radios.nav(1).deviation, c.loc, 0.15);
        ASSERT_NEAR(radios.nav(1).glide, c.gs, 0.15);
        BeamHold hold(vars);
        hold.set_radios(&radios);
        hold.heading(90, c.track, 120, 0, c.bank);
        const bool descends = hold.glide_vertical_speed(120).has_value();
        EXPECT_EQ(hold.localizer_captured(), c.localizer);
        EXPECT_EQ(hold.glide_captured(), c.glide);
        EXPECT_EQ(descends, c.glide);
    }
}

// Once captured, the localiser stays captured as far as the display calls
// its capture under way (LOC*: 120 units, in whole units) and no farther:
// past it, a needle on its stop beside the runway or past its end, the
// display calls it armed, and so does the hold, which captures it again
// where the needle comes back into the band.  Either side of the course.
TEST(BeamHold, TheLocaliserCapturedLapsesWhereTheDisplayCallsItArmed) {
    const auto table = std::make_shared<const StationTable>(ils());
    const Station* loc = table->localizer("TEST", "09");
    ASSERT_NE(loc, nullptr);
    struct Case {
        double out;     // the needle moved to, after the capture at the centre
        bool captured;  // still, as the display has it
        double back;    // then moved back to
        bool again;
    } cases[] = {
        {60, true, 90, true},     {118.6, true, 60, true},  {120.9, true, 100, true}, {121.2, false, 100, false},
        {127, false, 39.5, true}, {127, false, 41.5, false}, {125, false, 0, true},
    };
    for (const double side : {1.0, -1.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "needle out to " << side * c.out << ", back to " << side * c.back);
            Variables vars;
            Radios radios(vars);
            radios.set_stations(table);
            vars.set_word(pv::kNav1Frequency, 0x1030);
            vars.set(pv::kApproachHold, 1);
            vars.set(pv::kAltitudeMetres, 1500 / 3.28083989501312);
            vars.set(pv::kHeadingTrue, 90);
            // 6 nm before the threshold, the needle at `needle` units.
            const double lon = -0.04 - 6 / kDegreeNm;
            const auto put = [&](double needle) {
                const double lat = -lon * std::tan(needle / kNeedleFull * loc->half_width * kDeg);
                vars.set(pv::kLatitude, lat / kLatitudeUnit);
                vars.set(pv::kLongitude, (360.0 + lon) / kLongitudeUnit);
                radios.step();
            };
            BeamHold hold(vars);
            hold.set_radios(&radios);
            put(0);
            hold.heading(90, 90, 120);
            ASSERT_TRUE(hold.localizer_captured());
            put(side * c.out);
            ASSERT_NEAR(radios.nav(1).deviation, side * std::min(c.out, kNeedleFull), 0.15);
            ASSERT_TRUE(hold.heading(90, 90, 120).has_value());  // the course still flown
            EXPECT_EQ(hold.localizer_captured(), c.captured);
            put(side * c.back);
            hold.heading(90, 90, 120);
            EXPECT_EQ(hold.localizer_captured(), c.again);
        }
}

TEST(BeamHold, BackCourseFliesOutTheBackAgainstTheNeedle) {
    // Behind the antenna, 8 nm east of it and 1 nm north of the line,
    // heading 240: inbound on the back course, whose needle keeps the
    // front course's sense (north of the line reads as left of it).
    Approach a(1.0 / kDegreeNm, 8 / kDegreeNm, 3000, 240, 160);
    a.key(k::kAutopilotOn);
    a.key(k::kAltitudeSet, 3000);
    a.key(k::kAltitudeHoldOn);
    a.key(k::kBackCourseHoldOn);
    ASSERT_TRUE(a.nav1().back_course);
    EXPECT_GT(a.nav1().deviation, 100);  // north of the line: the front course's sense, full scale
    a.run(240);
    EXPECT_LT(std::fabs(a.nav1().deviation), 10);
    EXPECT_NEAR(a.fm().track_true(), 270, 3);
    // Without a beam the holds answer nothing: the NAV1 course is flown.
    a.vars.set_word(pv::kNav1Frequency, 0x1010);
    a.run(1);
    EXPECT_FALSE(a.model.autopilot().beams().lateral_captured());
}

}  // namespace
}  // namespace simhost::radio
