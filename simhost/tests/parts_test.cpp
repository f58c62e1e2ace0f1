// The host's parts on their own: key-event effects, derived variables,
// needle tables and the panel configuration.

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "simhost/aircraft_model.h"
#include "simhost/elements.h"
#include "simhost/flap_lever.h"
#include "simhost/key_events.h"
#include "simhost/panel_config.h"
#include "simhost/variables.h"

namespace simhost {
namespace {

namespace k = panel::key;
namespace pv = panel::var;

TEST(KeyEffects, CloseTheModuleLoopsOnVariables) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::int32_t>> events;
        std::uint32_t token;
        double expected;
    };
    const Case cases[] = {
        {"battery toggles", {{k::kBatteryMasterToggle, 0}}, pv::kBatteryMaster, 1},
        {"battery toggles back", {{k::kBatteryMasterToggle, 0}, {k::kBatteryMasterToggle, 0}}, pv::kBatteryMaster, 0},
        {"avionics switch", {{k::kAvionicsMasterToggle, 0}}, pv::kAvionicsMaster, 1},
        {"electrical master follows the battery", {{k::kBatteryMasterToggle, 0}}, pv::kElectricalMaster, 1},
        {"alternator", {{k::kAlternatorToggle, 0}}, pv::kAlternator, 1},
        {"exit 3 (ground power)", {{k::kExitToggle, 0}, {k::kSelect3, 0}}, pv::kDoor3Open, 1},
        {"exit 2 opens a door", {{k::kExitToggle, 0}, {k::kSelect2, 0}}, pv::kDoorsOpen, 1},
        {"select alone does nothing", {{k::kSelect2, 0}}, pv::kDoor2Open, 0},
        {"door 1", {{k::kDoor1Toggle, 0}}, pv::kDoor1Open, 1},
        {"pushback", {{k::kPushbackToggle, 0}}, pv::kPushbackRunning, 1},
        {"panel lights", {{k::kPanelLightsToggle, 0}}, pv::kPanelLights, 1},
        {"strobe", {{k::kStrobeToggle, 0}}, pv::kStrobeLights, 1},
        {"parking brake", {{k::kParkingBrakeSet, 32767}}, pv::kParkingBrake, 32767},
        {"throttle fraction", {{k::kThrottle2Set, 8192}}, pv::kThrottle2, 0.5},
        {"throttle key units", {{k::kThrottle1Set, 12750}}, pv::kThrottle1Keys, 12750},
        {"feather", {{k::kPropeller1Set, -4096}}, pv::kPropeller1, -0.25},
        {"propeller to max", {{k::kPropeller2High, 0}}, pv::kPropeller2, 1},
        {"mixture", {{k::kMixture1Set, 1024}}, pv::kMixture1, 0.0625},
        {"fuel cut off", {{k::kMixture2Set, 16384}, {k::kMixture2Lean, 0}}, pv::kMixture2, 0},
        {"pitch trim", {{k::kElevatorTrimSet, -67052}}, pv::kElevatorTrim, -1},
        {"aileron trim", {{k::kAileronTrimRight, 0}, {k::kAileronTrimRight, 0}}, pv::kAileronTrim, 0.002},
        {"flaps two steps", {{k::kFlapsIncr, 0}, {k::kFlapsIncr, 0}}, pv::kFlapsPosition, 10922},
        {"flaps stop at up", {{k::kFlapsDecr, 0}}, pv::kFlapsHandle, 0},
        {"gear up from the parked aircraft's down", {{k::kGearToggle, 0}}, pv::kGearNose, 0},
        {"gear down again", {{k::kGearToggle, 0}, {k::kGearToggle, 0}}, pv::kGearRight, 16383},
        {"mixture stops at full travel", {{k::kMixture1Set, 20000}}, pv::kMixture1, 16383 / 16384.0},
        {"mixture stops at cut-off", {{k::kMixture2Set, -128}}, pv::kMixture2, 0},
        {"throttle stops at full reverse", {{k::kThrottle1Set, -9000}}, pv::kThrottle1Keys, -4096},
        {"propeller stops at feather", {{k::kPropeller2Set, -5000}}, pv::kPropeller2, -0.25},
        {"heading bug", {{k::kHeadingBugSet, 275}}, pv::kAutopilotHeading, 275},
        {"selected altitude", {{k::kAltitudeSet, -99999}}, pv::kAutopilotAltitude, -99999},
        {"vertical speed", {{k::kVerticalSpeedSet, -1500}}, pv::kAutopilotVerticalSpeed, -1500},
        {"speed target", {{k::kAirspeedSet, 60}}, pv::kAutopilotAirspeed, 60},
        {"autopilot on", {{k::kAutopilotOn, 0}}, pv::kAutopilotMaster, 1},
        {"autopilot off", {{k::kAutopilotOn, 0}, {k::kAutopilotOff, 0}}, pv::kAutopilotMaster, 0},
        {"yaw damper", {{k::kYawDamperOn, 0}}, pv::kYawDamper, 1},
        {"altitude hold", {{k::kAltitudeHoldOn, 0}}, pv::kAltitudeHold, 1},
        {"flight director", {{k::kFlightDirectorToggle, 0}}, pv::kFlightDirector, 1},
        {"flag 15", {{k::kFlag15On, 0}}, pv::kFlag15, 1},
        {"baro set", {{k::kBaroSet, 16211}}, pv::kBaroInches, 16211 / 541.82224304},
        {"course 1", {{k::kVor1ObsSet, 123}}, pv::kNav1Course, 123},
        {"nav1 set", {{k::kNav1Set, 0x1110}}, pv::kNav1Frequency, 0x1110},
        {"com1 standby whole up", {{k::kCom1WholeInc, 0}}, pv::kCom1Standby, 0x2270},
        {"com1 swap", {{k::kCom1Swap, 0}}, pv::kCom1Frequency, 0x2170},
        {"com2 swap brings an active frequency in the COM band", {{k::kCom2Swap, 0}}, pv::kCom2Standby, 0x2430},
        {"nav1 fraction wraps in its MHz", {{k::kNav1FractInc, 0}}, pv::kNav1Standby, 0x1000},
        {"nav2 whole wraps below 108", {{k::kNav2WholeDec, 0}, {k::kNav2WholeDec, 0}, {k::kNav2WholeDec, 0}, {k::kNav2WholeDec, 0}, {k::kNav2WholeDec, 0}, {k::kNav2WholeDec, 0}, {k::kNav2WholeDec, 0}, {k::kNav2WholeDec, 0}}, pv::kNav2Standby, 0x1350},
        {"squawk digit wraps at 8", {{k::kXpndr1000Inc, 0}}, pv::kTransponderCode, 0x2200},
        {"nav1 ident", {{k::kNav1IdentOn, 0}}, pv::kNav1Sound, 1},
        {"transmit com2", {{k::kCom1Transmit, 0}, {k::kCom2Transmit, 0}}, pv::kCom1Transmit, 0},
    };
    for (const Case& c : cases) {
        Variables vars;
        KeyEvents keys(vars);
        for (auto [id, value] : c.events) keys.trigger(id, value, 0, 0);
        EXPECT_NEAR(vars.number(c.token), c.expected, 1e-9) << c.what;
        EXPECT_EQ(keys.log().size(), c.events.size()) << c.what;
    }
}

// The flap lever of each ATR family steps through its detents and reports
// the positions the flap calls and indicators are calibrated for.
TEST(FlapLever, DetentsGiveTheFamiliesPositions) {
    struct Case {
        const char* model;
        std::vector<double> detents;
        std::vector<double> positions;  // after each extension step, the last one past full
    };
    const Case cases[] = {
        {"42-300", {0, 15, 30, 45}, {5461, 10922, 16384, 16384}},
        {"42-500", {0, 15, 25, 35}, {7021, 11702, 16384, 16384}},
        {"72", {0, 15, 30}, {8192, 16384, 16384}},
    };
    for (const Case& c : cases) {
        Variables vars;
        ASSERT_TRUE(vars.flap_lever().set_detents(c.detents)) << c.model;
        KeyEvents keys(vars);
        for (double expected : c.positions) {
            keys.trigger(k::kFlapsIncr, 0, 0, 0);
            EXPECT_EQ(vars.number(pv::kFlapsPosition), expected) << c.model;
        }
        EXPECT_EQ(vars.number(pv::kFlapsHandle), 16383) << c.model;
        keys.trigger(k::kFlapsDecr, 0, 0, 0);
        EXPECT_EQ(vars.number(pv::kFlapsPosition), c.positions[c.positions.size() - 3]) << c.model;
        // A handle set between detents moves the flaps to the nearest one.
        vars.set(pv::kFlapsHandle, 16383.0 * 0.4 / (c.detents.size() - 1));
        EXPECT_EQ(vars.number(pv::kFlapsPosition), 0) << c.model;
    }
    FlapLever lever;
    for (const std::vector<double>& bad : {std::vector<double>{}, {0}, {5, 15}, {0, 15, 15}, {0, 30, 15}})
        EXPECT_FALSE(lever.set_detents(bad));
    EXPECT_EQ(lever.detents(), (std::vector<double>{0, 15, 30, 45}));
    // Values that no lever can hold rest at the nearest end, not past it.
    EXPECT_EQ(lever.detent(std::nan("")), 0);
    EXPECT_EQ(lever.detent(-1e300), 0);
    EXPECT_EQ(lever.detent(1e300), 3);
    EXPECT_EQ(lever.position(std::nan("")), 0);
}

TEST(KeyEffects, UnknownEventsAreRecordedOnly) {
    Variables vars;
    KeyEvents keys(vars);
    EXPECT_FALSE(keys.trigger(0x10999, 7, 120, 3));
    ASSERT_EQ(keys.log().size(), 1u);
    EXPECT_EQ(keys.log()[0].value, 7);
    EXPECT_EQ(keys.log()[0].time_ms, 120);
    EXPECT_EQ(keys.log()[0].frame, 3u);
    EXPECT_EQ(keys.count(0x10999), 1u);
}

// The module sends a few events every frame: a long run keeps the newest
// records only (its memory stays flat), while the counts that expectations
// read cover every event since the last clear.
TEST(KeyEffects, ALongRunKeepsTheNewestRecordsAndCountsEveryEvent) {
    Variables vars;
    KeyEvents keys(vars);
    const std::size_t sent = KeyEvents::kKeptEvents + 5000;
    for (std::size_t i = 0; i < sent; ++i)
        keys.trigger(0x10999, static_cast<std::int32_t>(i % 3), static_cast<std::int64_t>(i), i);
    EXPECT_EQ(keys.log().size(), KeyEvents::kKeptEvents);
    EXPECT_EQ(keys.log().front().frame, 5000u);
    EXPECT_EQ(keys.log().back().frame, sent - 1);
    EXPECT_EQ(keys.count(0x10999), sent);
    EXPECT_EQ(keys.count(0x10999, 0) + keys.count(0x10999, 1) + keys.count(0x10999, 2), sent);
    EXPECT_EQ(keys.count(0x10999, 3), 0u);
    keys.clear_log();
    EXPECT_EQ(keys.count(0x10999), 0u);
    EXPECT_TRUE(keys.log().empty());
}

TEST(AircraftModel, EnginesStartWithStarterAndFuelAndFollowTheirLevers) {
    Variables vars;
    KeyEvents keys(vars);
    AircraftModel model(vars);
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 20); ++i) model.step(0.05);
    };
    // Engine 2 without fuel only cranks; engine 1 with fuel lights and idles.
    keys.trigger(k::kMixture1Set, 16384, 0, 0);
    keys.trigger(k::kStarter1Toggle, 0, 0, 0);
    keys.trigger(k::kStarter1Toggle, 0, 0, 0);  // sent again on the next tick: still engaged
    keys.trigger(k::kStarter2Toggle, 0, 0, 0);
    run(12);
    EXPECT_NEAR(vars.number(pv::kEngine1N1), AircraftModel::kIdleN1, 1e-9);
    EXPECT_EQ(vars.number(pv::kStarter1), 0);  // let go above the cut-out
    EXPECT_NEAR(vars.number(pv::kEngine2N1), AircraftModel::kStarterN1, 1e-9);
    EXPECT_EQ(vars.number(pv::kStarter2), 1);
    EXPECT_GT(vars.number(pv::kPropeller1Speed), 0.4);  // the generator's threshold
    EXPECT_EQ(vars.number(pv::kPropeller2Speed), 0);
    // Power up, then fuel off.
    keys.trigger(k::kThrottle1Set, 16383, 0, 0);  // full travel
    run(10);
    EXPECT_NEAR(vars.number(pv::kEngine1N1), AircraftModel::kMaxN1, 0.01);
    EXPECT_NEAR(vars.number(pv::kEngine1Torque), 1.0, 1e-3);
    keys.trigger(k::kMixture1Lean, 0, 0, 0);
    run(15);
    EXPECT_EQ(vars.number(pv::kEngine1N1), 0);
    EXPECT_EQ(vars.number(pv::kEngine1Torque), 0);
}

// What the engine gauges read follows the engine: cold and dry while it
// only cranks, warm at idle, hot and thirsty at take-off power, and the oil
// warms over minutes, not at once.
TEST(AircraftModel, EngineIndicationsFollowTheEngine) {
    Variables vars;
    KeyEvents keys(vars);
    AircraftModel model(vars);
    vars.set(pv::kOutsideTemperature, 15);
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 20); ++i) model.step(0.05);
    };
    auto itt_c = [&](std::uint32_t v) { return (vars.number(v) - AircraftModel::kRankineAtZeroC) / 1.8; };
    auto psi = [&](std::uint32_t v) { return vars.number(v) / AircraftModel::kOilPsiUnit; };
    auto oil_c = [&](std::uint32_t v) { return vars.number(v) / AircraftModel::kOilCUnit; };
    auto kg_h = [&](std::uint32_t v) { return vars.number(v) * AircraftModel::kKgPerLb; };
    keys.trigger(k::kMixture1Set, 16384, 0, 0);
    keys.trigger(k::kStarter1Toggle, 0, 0, 0);
    keys.trigger(k::kStarter2Toggle, 0, 0, 0);  // engine 2 cranks without fuel
    run(30);
    EXPECT_NEAR(itt_c(pv::kEngine2Itt), 15, 0.5);
    EXPECT_EQ(vars.number(pv::kEngine2FuelFlow), 0);
    EXPECT_GT(psi(pv::kEngine2OilPressure), 5);
    EXPECT_LT(psi(pv::kEngine2OilPressure), AircraftModel::kIdleOilPsi);
    EXPECT_NEAR(itt_c(pv::kEngine1Itt), 450 + 340 * AircraftModel::kIdleTorque, 5);
    EXPECT_NEAR(psi(pv::kEngine1OilPressure), AircraftModel::kIdleOilPsi, 1);
    EXPECT_NEAR(kg_h(pv::kEngine1FuelFlow), 120 + 350 * AircraftModel::kIdleTorque, 2);
    const double oil_after_start = oil_c(pv::kEngine1OilTemperature);
    EXPECT_GT(oil_after_start, 15);
    EXPECT_LT(oil_after_start, 40) << "the oil is still warming";
    keys.trigger(k::kThrottle1Set, 16383, 0, 0);
    run(20);
    EXPECT_NEAR(itt_c(pv::kEngine1Itt), AircraftModel::kMaxItt, 5);
    EXPECT_NEAR(psi(pv::kEngine1OilPressure), AircraftModel::kMaxOilPsi, 1);
    EXPECT_NEAR(kg_h(pv::kEngine1FuelFlow), AircraftModel::kMaxFuelKgH, 5);
    run(600);
    EXPECT_NEAR(oil_c(pv::kEngine1OilTemperature), AircraftModel::kMaxOilC, 1);
    // Fuel off: no flow at once, the turbine cools within seconds.
    keys.trigger(k::kMixture1Lean, 0, 0, 0);
    run(20);
    EXPECT_EQ(vars.number(pv::kEngine1FuelFlow) < 1.0, true);
    EXPECT_LT(itt_c(pv::kEngine1Itt), 100);
}

// Ground idle reads alike on every model, with the flight model and
// without, whatever the condition lever: AUTO (0) or full (1, where power
// management puts it for take-off) both leave the propeller at 70 % with
// the power levers at idle, NH 62 %, torque 8 %, ITT 477 C, 148 kg/h.
// Airborne, or with the power levers up, the lever's speed governs.
TEST(AircraftModel, GroundIdleReadsAlikeOnEveryModelAndMode) {
    for (const char* variant : {"42-300", "42-500", "72-200", "72-212", "72-500"})
        for (const bool flight : {false, true})
            for (const double lever : {0.0, 1.0}) {
                SCOPED_TRACE(std::string(variant) + (flight ? " flight model" : " simple holds") + " lever " +
                             std::to_string(lever));
                Variables vars;
                AircraftModel model(vars);
                model.set_aircraft(variant);
                vars.set(pv::kOutsideTemperature, 15);
                vars.set(pv::kOnGround, 1);
                vars.set(pv::kParkingBrake, 32767);
                if (flight) {
                    model.set_flight(true);
                    model.flight_model().place(45, 5, 0, 90, 0);
                }
                model.set_engines_running();
                vars.set(pv::kPropeller1, lever);
                vars.set(pv::kPropeller2, lever);
                const auto run = [&](double seconds) {
                    for (int i = 0; i < static_cast<int>(seconds * 20); ++i) model.step(0.05);
                };
                run(30);
                for (const auto& [nh, np, tq, itt, ff] :
                     {std::tuple{pv::kEngine1N1, pv::kPropeller1Speed, pv::kEngine1Torque, pv::kEngine1Itt, pv::kEngine1FuelFlow},
                      std::tuple{pv::kEngine2N1, pv::kPropeller2Speed, pv::kEngine2Torque, pv::kEngine2Itt, pv::kEngine2FuelFlow}}) {
                    EXPECT_NEAR(vars.number(nh), 62, 0.01);
                    EXPECT_NEAR(vars.number(np), 0.70, 0.002);
                    EXPECT_NEAR(vars.number(tq), 0.08, 0.002);
                    EXPECT_NEAR((vars.number(itt) - AircraftModel::kRankineAtZeroC) / 1.8, 477, 3);
                    EXPECT_NEAR(vars.number(ff) * AircraftModel::kKgPerLb, 148, 2);
                }
                EXPECT_EQ(vars.number(pv::kOnGround), 1);
                // The power levers up on the ground: the lever's own speed.
                vars.set(pv::kThrottle1, 0.5);
                run(5);
                EXPECT_NEAR(vars.number(pv::kPropeller1Speed), 0.7 + 0.3 * lever, 0.002);
            }
}

TEST(Variables, HeightAboveGroundFollowsAltitudeAndElevation) {
    Variables vars;
    vars.set(pv::kGroundElevation, 100 * 256.0);  // 100 m
    vars.set(pv::kAltitude, 1000);                // 304.8 m
    EXPECT_NEAR(vars.number(pv::kHeightAboveGround), 204.8, 1e-9);
    vars.set(pv::kAltitude, 200);
    EXPECT_EQ(vars.number(pv::kHeightAboveGround), 0) << "never below the ground";
    // The ground moves only the height: an altitude set in metres stays.
    vars.set(pv::kAltitudeMetres, 500);
    vars.set(pv::kGroundElevation, 120 * 256.0);
    EXPECT_EQ(vars.number(pv::kAltitudeMetres), 500);
    EXPECT_NEAR(vars.number(pv::kHeightAboveGround), 380, 1e-9);
}

// An engine start as the crew runs it: the starter cranks, fuel goes on with
// the condition lever at feather once NH passes 10 %, the engine lights,
// runs hot through the start and settles at ground idle with the propeller
// feathered; the lever to AUTO then brings the propeller up to its governed
// speed, and only a turning propeller takes torque.
TEST(AircraftModel, EngineStartIndicationsMoveTogether) {
    Variables vars;
    AircraftModel model(vars);
    vars.set(pv::kOutsideTemperature, 15);
    vars.set(pv::kPropeller1, -0.25);  // feathered
    vars.set(pv::kStarter1, 1);
    struct Reading {
        double nh, itt, np, torque, flow;
    };
    const auto read = [&] {
        return Reading{vars.number(pv::kEngine1N1), (vars.number(pv::kEngine1Itt) - AircraftModel::kRankineAtZeroC) / 1.8,
                       vars.number(pv::kPropeller1Speed) * 100, vars.number(pv::kEngine1Torque) * 100,
                       vars.number(pv::kEngine1FuelFlow) * AircraftModel::kKgPerLb};
    };
    double peak_itt = -100;
    double t = 0;
    const auto run_to = [&](double until) {
        for (; t < until - 1e-9; t += 0.05) {
            if (vars.number(pv::kMixture1) == 0 && vars.number(pv::kEngine1N1) >= 10) vars.set(pv::kMixture1, 1);
            model.step(0.05);
            const Reading r = read();
            peak_itt = std::max(peak_itt, r.itt);
            // Never torque without a turning propeller, nor fuel without a running engine.
            ASSERT_LE(r.torque, AircraftModel::kIdleTorque * r.np / AircraftModel::kGovernedNp + 0.01)
                << "torque at NP " << r.np << " %, " << t << " s";
            ASSERT_FALSE(r.flow > 1 && r.nh < AircraftModel::kLightOffN1) << "fuel flow at NH " << r.nh << " %";
        }
    };
    struct Step {
        const char* phase;
        double at_s;
        double nh_lo, nh_hi, itt_lo, itt_hi, np_lo, np_hi, tq_lo, tq_hi, ff_lo, ff_hi;
    } steps[] = {
        //  phase                        s    NH %       ITT C       NP %     TQ %     FF kg/h
        {"starter cranking, no fuel",   1.0, 5, 10,     14, 16,     0, 0,    0, 0,    0, 0},
        {"light-off",                   3.0, 20, 25,    30, 400,    0, 0,    0, 0,    30, 130},
        {"accelerating, hot start",     5.0, 30, 45,    350, 700,   0, 0,    0, 0,    100, 130},
        {"ground idle, feathered",     30.0, 61.9, 62,  440, 460,   0, 0,    0, 0,    115, 125},
        {"condition lever to AUTO",    40.0, 61.9, 62,  470, 485,   69, 70,  7.5, 8, 140, 150},
    };
    for (const Step& s : steps) {
        if (std::string(s.phase) == "condition lever to AUTO") vars.set(pv::kPropeller1, 0);
        run_to(s.at_s);
        const Reading r = read();
        EXPECT_THAT(r.nh, ::testing::AllOf(::testing::Ge(s.nh_lo), ::testing::Le(s.nh_hi))) << s.phase << ": NH";
        EXPECT_THAT(r.itt, ::testing::AllOf(::testing::Ge(s.itt_lo), ::testing::Le(s.itt_hi))) << s.phase << ": ITT";
        EXPECT_THAT(r.np, ::testing::AllOf(::testing::Ge(s.np_lo), ::testing::Le(s.np_hi))) << s.phase << ": NP";
        EXPECT_THAT(r.torque, ::testing::AllOf(::testing::Ge(s.tq_lo), ::testing::Le(s.tq_hi))) << s.phase << ": torque";
        EXPECT_THAT(r.flow, ::testing::AllOf(::testing::Ge(s.ff_lo), ::testing::Le(s.ff_hi))) << s.phase << ": fuel flow";
    }
    // The start runs hotter than idle, below the start limit of 950 C.
    EXPECT_GT(peak_itt, 500);
    EXPECT_LT(peak_itt, 950);
}

// What the simulator gives the gauges while the flight model does not fly:
// the standard atmosphere's temperature at the altitude and the variant's
// maximum speed; what someone sets stays.
TEST(AircraftModel, AirAndLimitsArePublishedAndTakeOverWhatIsSet) {
    Variables vars;
    AircraftModel model(vars);
    model.set_aircraft("72-500");
    model.publish_air();
    EXPECT_EQ(vars.number(pv::kMaxSpeed), 250 * 128.0);
    EXPECT_NEAR(vars.number(pv::kOutsideTemperature), 15.0, 1e-6);
    EXPECT_NEAR(vars.number(350) * 256.0, 15.0, 1e-6);
    vars.set(pv::kAltitude, 10000);
    model.publish_air();
    EXPECT_NEAR(vars.number(pv::kOutsideTemperature), -4.8, 0.1);
    vars.set(pv::kOutsideTemperature, 5);  // ISA + 9.8 at 10,000 ft
    vars.set(pv::kMaxSpeed, 200 * 128.0);
    model.publish_air();
    vars.set(pv::kAltitude, 0);
    model.publish_air();
    EXPECT_NEAR(vars.number(pv::kOutsideTemperature), 24.8, 0.1) << "the deviation stays as the altitude changes";
    EXPECT_EQ(vars.number(pv::kMaxSpeed), 200 * 128.0);
}

TEST(AircraftModel, AutopilotTurnsToTheBugAndClimbsToTheSelectedAltitude) {
    Variables vars;
    KeyEvents keys(vars);
    AircraftModel model(vars);
    vars.set(pv::kOnGround, 0);
    vars.set(pv::kAltitude, 1000);
    vars.set(pv::kHeadingMagnetic, 350);
    for (auto [id, value] : std::vector<std::pair<std::uint32_t, std::int32_t>>{
             {k::kAutopilotOn, 0}, {k::kHeadingHoldOn, 0}, {k::kHeadingBugSet, 20}, {k::kAltitudeSet, 3000},
             {k::kVerticalSpeedSet, 1000}, {k::kAltitudeHoldOn, 0}})
        keys.trigger(id, value, 0, 0);
    for (int i = 0; i < 100; ++i) model.step(0.05);  // 5 s
    EXPECT_NEAR(vars.number(pv::kHeadingMagnetic), 5, 1e-6);  // through north, the short way
    for (int i = 0; i < 1100; ++i) model.step(0.05);  // 60 s in all
    EXPECT_NEAR(vars.number(pv::kHeadingMagnetic), 20, 1e-6);
    EXPECT_NEAR(vars.number(pv::kAltitude), 2000, 1e-6);
    EXPECT_NEAR(vars.number(pv::kVerticalSpeed) * 0.7689468503937007, 1000, 1e-6);
    keys.trigger(k::kAutopilotOff, 0, 0, 0);
    model.step(1);
    EXPECT_NEAR(vars.number(pv::kAltitude), 2000, 1e-6);
}

TEST(Variables, WordsLeversAndClockStayConsistent) {
    Variables vars;
    std::int64_t elapsed = 0;
    vars.set_clock([&] { return Variables::ClockReading{elapsed, 14, 5, 9}; });
    // BCD in the low 32 bits of the value, nothing above.
    panel::MODULE_VAR v{};
    v.id = pv::kNav1Frequency;
    vars.lookup(&v);
    EXPECT_EQ(v.var_type, panel::kVarBcd);
    EXPECT_EQ(v.var_value.raw, 0x1080u);
    // A double, with the previous value kept.
    vars.set(pv::kAltitude, 1000);
    v = {};
    v.id = pv::kAltitude;
    vars.lookup(&v);
    vars.set(pv::kAltitude, 1200);
    vars.lookup(&v);
    EXPECT_EQ(v.var_value.n, 1200);
    EXPECT_EQ(v.var_old.n, 1000);
    EXPECT_NEAR(vars.number(pv::kAltitudeMetres), 1200 * 0.3048, 1e-9);
    // Lever fractions and key units follow each other.
    vars.set(pv::kThrottle1, 0.75);
    EXPECT_EQ(vars.number(pv::kThrottle1Keys), 12288);
    vars.set(pv::kPropeller2Keys, -4096);
    EXPECT_EQ(vars.number(pv::kPropeller2), -0.25);
    // Tick counter (18.2 a second) and clock.
    elapsed = 1000;
    EXPECT_EQ(vars.number(pv::kTickCount), 18);
    EXPECT_EQ(vars.number(pv::kClockHour), 14);
    EXPECT_EQ(vars.number(pv::kClockMinute), 5);
    EXPECT_EQ(vars.number(pv::kClockMinuteA), 5);
    EXPECT_EQ(vars.number(pv::kClockSecond), 9);
    // Integers keep their sign; out-of-range numbers do not wrap wildly.
    vars.set(pv::kNav1ToFrom, -2);
    EXPECT_EQ(vars.number(pv::kNav1ToFrom), -2);
    vars.set(pv::kNav1Flags, 1e30);
    EXPECT_EQ(vars.word(pv::kNav1Flags), 0xFFFFFFFFu);
    // Unknown tokens are doubles that start at 0.
    EXPECT_EQ(vars.number(4321), 0);
}

TEST(Needles, NonlinearityTablesUnwrapAndClamp) {
    panel::NonlinearityEntry rmi[] = {{.pt = {62, 14}, .value = 0}, {.pt = {62, 104}, .value = 180}, {.pt = {62, 14}, .value = 360}};
    panel::ElementNeedle n{.header = {.element_type = panel::kElementNeedle, .position = {62, 58}}};
    n.nonlinearity = rmi;
    n.nonlinearity_count = 3;
    prepare_nonlinearity(n);
    EXPECT_DOUBLE_EQ(rmi[1].degrees, 180);
    EXPECT_DOUBLE_EQ(rmi[2].degrees, 360);
    EXPECT_DOUBLE_EQ(needle_angle(n, 270), 270);
    EXPECT_DOUBLE_EQ(needle_angle(n, -10), 0);
    EXPECT_DOUBLE_EQ(needle_angle(n, 400), 360);
    // A counter-clockwise dial (the trim needle) with equal end points.
    panel::NonlinearityEntry trim[] = {{.pt = {12, 41}, .value = -0.174533}, {.pt = {19, 43}, .value = 0}, {.pt = {25, 41}, .value = 0.174533}};
    panel::ElementNeedle t{.header = {.element_type = panel::kElementNeedle, .position = {19, 36}}};
    t.nonlinearity = trim;
    t.nonlinearity_count = 3;
    prepare_nonlinearity(t);
    EXPECT_DOUBLE_EQ(needle_angle(t, 0), 180);
    EXPECT_GT(needle_angle(t, -0.1), 180);
    EXPECT_LT(needle_angle(t, 0.1), 180);
    // No table: the value is the angle.
    panel::ElementNeedle plain{};
    EXPECT_DOUBLE_EQ(needle_angle(plain, 33), 33);
}

TEST(PanelConfig, GaugeLinesAndWindows) {
    struct Case {
        const char* line;
        bool ok;
        const char* gauge;
        int x, y, w, h;
        const char* params;
    };
    const Case cases[] = {
        {"Gaugepack!MSYS, 0,0,10,10, 72-500", true, "MSYS", 0, 0, 10, 10, "72-500"},
        {"Gaugepack!MPNL,  5, 7, 1152", true, "MPNL", 5, 7, 1152, 0, ""},
        {"Gaugepack!PUSH, 1,2,,, a, b", true, "PUSH", 1, 2, 0, 0, "a, b"},
        {"ASI, 10, 20", true, "ASI", 10, 20, 0, 0, ""},
        {"Gaugepack!ASI, x, 20", false, "", 0, 0, 0, 0, ""},
        {"Gaugepack!ASI, 1", false, "", 0, 0, 0, 0, ""},
        {"Gaugepack!, 1, 2", false, "", 0, 0, 0, 0, ""},
        {"Gaugepack!ASI, 1, 2, -5", false, "", 0, 0, 0, 0, ""},
        {"Gaugepack!ASI, 40000, 2", false, "", 0, 0, 0, 0, ""},
        {"Gaugepack!ASI, 1, -40000", false, "", 0, 0, 0, 0, ""},
        {"Gaugepack!ASI, 1, 2, 20000", false, "", 0, 0, 0, 0, ""},
        {"Gaugepack!ASI, 1, 2, 3, 99999999999", false, "", 0, 0, 0, 0, ""},
        {"Gaugepack!ASI, -32767, 32767, 16384, 16384", true, "ASI", -32767, 32767, 16384, 16384, ""},
    };
    for (const Case& c : cases) {
        auto g = parse_gauge_line(c.line);
        ASSERT_EQ(g.has_value(), c.ok) << c.line;
        if (!g) continue;
        EXPECT_EQ(g->gauge, c.gauge);
        EXPECT_EQ(std::tie(g->x, g->y, g->w, g->h), std::tie(c.x, c.y, c.w, c.h)) << c.line;
        EXPECT_EQ(g->parameters, c.params);
    }
    const PanelConfig cfg = parse_panel_config(
        "[Window Titles]\nWindow00=Main\nWindow01=Overhead\n"
        "[Window00]\nsize=1152,864\ngauge00=G!MSYS,0,0\ngauge01=bad\ngauge03=G!NEVER,0,0\n"
        "[Window01]\nident=20\nposition=10,20\nvisible=1\ngauge00=G!OHNL,0,0\n"
        "[Window02]\nsize=0,5\n"
        "[Window04]\nident=25\n");
    ASSERT_EQ(cfg.windows.size(), 3u);  // Window04 comes after a gap
    EXPECT_EQ(cfg.windows[0].title, "Main");
    EXPECT_EQ(cfg.windows[0].ident, 0u);
    EXPECT_TRUE(cfg.windows[0].visible);
    EXPECT_EQ(cfg.windows[0].width, 1152);
    EXPECT_EQ(cfg.windows[0].gauges.size(), 1u);  // gauge01 is bad, gauge02 missing ends the list
    EXPECT_EQ(cfg.windows[1].ident, 20u);
    EXPECT_EQ(cfg.windows[1].x, 10);
    EXPECT_TRUE(cfg.windows[1].visible);
    EXPECT_EQ(cfg.windows[2].width, 1024);  // a bad size keeps the default
    EXPECT_EQ(cfg.warnings.size(), 3u);     // bad gauge01, no ident, bad size

    // A window larger than a picture can be, or placed past any screen, is
    // named and keeps its default.
    const PanelConfig far = parse_panel_config(
        "[Window00]\nsize=2000000000,5\nposition=99999,0\n[Window01]\nident=2\nsize=640,-480\n");
    ASSERT_EQ(far.windows.size(), 2u);
    EXPECT_EQ(far.windows[0].width, 1024);
    EXPECT_EQ(far.windows[0].x, 0);
    EXPECT_EQ(far.windows[1].width, 1024);
    ASSERT_EQ(far.warnings.size(), 3u);
    EXPECT_EQ(far.warnings[0], "line 2: Window00: bad size \"2000000000,5\"");
    EXPECT_EQ(far.warnings[1], "line 3: Window00: bad position \"99999,0\"");
    EXPECT_EQ(far.warnings[2], "line 6: Window01: bad size \"640,-480\"");
}

}  // namespace
}  // namespace simhost
