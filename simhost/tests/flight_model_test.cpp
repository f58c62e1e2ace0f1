// The flight model alone: steady states against the book figures of the
// class, the turn rate the physics gives, wind by band, the take-off roll.
#include "simhost/flight_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/panel/variables.h"

namespace simhost {
namespace {

namespace pv = panel::var;

constexpr double kPi = 3.14159265358979323846;
constexpr double kShp = 745.7;
constexpr double kDt = 0.05;

struct Rig {
    Variables vars;
    FlightModel model{vars};

    // The variant at a total weight (pounds; 5360 lb of it fuel), placed.
    Rig(std::string_view variant, double weight_lb, double altitude_ft, double ias_kt, double heading = 0) {
        vars.set(pv::kFuelLeftTank, 400);
        vars.set(pv::kFuelRightTank, 400);
        model.set_aircraft(figures_for(variant), weight_lb - 800 * 6.7);
        vars.set(pv::kOnGround, altitude_ft > 0 ? 0 : 1);
        model.place(0, 0, altitude_ft, heading, ias_kt);
    }

    // Runs with the engines at a share of their full power; `path` gives
    // the flight path (degrees) to fly each step.
    void run(double seconds, double power_share, const std::function<double()>& path, double bank = 0) {
        FlightControls c;
        c.gear_down = false;
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            c.power_w[0] = c.power_w[1] = power_share * model.figures().power_w;
            c.bank_deg = bank;
            c.pitch_deg = model.pitch_for_path(path(), model.bank_deg(), 0);
            model.step(kDt, c);
        }
    }

    // Climbs holding an indicated airspeed at a power share that the thin
    // air caps (shaft_power_lapse) until a minute gains less than 100 ft:
    // the altitude there (the service ceiling).
    double ceiling_at(double ias_kt, double power_share) {
        double integral = 0;
        FlightControls c;
        c.gear_down = false;
        for (int minute = 0; minute < 120; ++minute) {
            const double alt0 = model.altitude_ft();
            for (int i = 0; i < static_cast<int>(60 / kDt); ++i) {
                const double sigma = standard_air(model.altitude_ft()).density / 1.225;
                c.power_w[0] = c.power_w[1] = std::min(power_share, shaft_power_lapse(sigma)) * model.figures().power_w;
                const double fast = model.ias_kt() - ias_kt;
                integral += 0.02 * fast * kDt;
                c.pitch_deg = model.pitch_for_path(integral + 0.2 * fast, model.bank_deg(), 0);
                model.step(kDt, c);
            }
            if (model.altitude_ft() - alt0 < 100) return model.altitude_ft();
        }
        return model.altitude_ft();
    }

    // Flies the path that holds an indicated airspeed and returns the mean
    // vertical speed of the last half.
    double climb_rate_at(double ias_kt, double power_share, double seconds) {
        double integral = 0;
        auto hold = [&] {
            const double fast = model.ias_kt() - ias_kt;
            integral += 0.02 * fast * kDt;
            return integral + 0.2 * fast;
        };
        run(seconds / 2, power_share, hold);
        const double alt0 = model.altitude_ft();
        run(seconds / 2, power_share, hold);
        EXPECT_NEAR(model.ias_kt(), ias_kt, 2.0);
        return (model.altitude_ft() - alt0) / (seconds / 2) * 60.0;
    }
};

// Book figures of the class (type summaries of the variants): cruise speed
// at 95 % of the maximum weight at FL170 and maximum cruise power (75 %
// torque at 82 % propeller speed); the fuel flow of normal cruise there
// (about 1,500 lb/h for the 72-500 and 1,200 lb/h for the 42-500, both
// engines); the climb rate at sea level and maximum weight at climb power
// and 170 kt; the class's usual descent at flight idle and 240 kt (about
// 1800 ft/min); the service ceiling of 25,000 ft, where maximum climb power
// at a typical weight (90 % of the maximum) climbs 100 ft/min at 160 kt.
TEST(FlightModel, SteadyStatesMeetTheBookFiguresWithinTenPercent) {
    struct Case {
        const char* what;
        const char* variant;
        double book;
        std::function<double()> measure;
    };
    const double cruise_power = 0.75 * 0.82;
    auto cruise = [&](const char* variant) {
        const AircraftFigures& f = figures_for(variant);
        Rig r(variant, 0.95 * f.max_weight_lb, 17000, 200);
        r.run(1200, cruise_power, [] { return 0.0; });
        EXPECT_NEAR(r.model.altitude_ft(), 17000, 50);
        return r.model.tas_ms() / FlightModel::kKnot;
    };
    auto cruise_fuel_flow = [&](const char* variant) {
        const AircraftFigures& f = figures_for(variant);
        Rig r(variant, 0.95 * f.max_weight_lb, 17000, 200);
        r.run(1, cruise_power, [] { return 0.0; });
        return r.model.fuel_flow_lb_h();
    };
    auto climb = [&](const char* variant) {
        Rig r(variant, figures_for(variant).max_weight_lb, 500, 170);
        return r.climb_rate_at(170, 0.90, 120);
    };
    auto ceiling = [&](const char* variant) {
        Rig r(variant, 0.90 * figures_for(variant).max_weight_lb, 18000, 160);
        return r.ceiling_at(160, 0.90);
    };
    auto idle_descent = [&](const char* variant) {
        Rig r(variant, 0.85 * figures_for(variant).max_weight_lb, 12000, 240);
        return -r.climb_rate_at(240, 0.08 * 0.82, 120);
    };
    const Case cases[] = {
        {"ATR 72-500 cruise speed, kt", "72-500", 276, [&] { return cruise("72-500"); }},
        {"ATR 42-500 cruise speed, kt", "42-500", 300, [&] { return cruise("42-500"); }},
        {"ATR 72-500 cruise fuel flow, lb/h", "72-500", 1500, [&] { return cruise_fuel_flow("72-500"); }},
        {"ATR 42-500 cruise fuel flow, lb/h", "42-500", 1200, [&] { return cruise_fuel_flow("42-500"); }},
        {"ATR 72-500 service ceiling, ft", "72-500", 25000, [&] { return ceiling("72-500"); }},
        {"ATR 42-500 service ceiling, ft", "42-500", 25000, [&] { return ceiling("42-500"); }},
        {"ATR 72-500 climb rate, ft/min", "72-500", 1355, [&] { return climb("72-500"); }},
        {"ATR 72-500 flight idle descent, ft/min", "72-500", 1800, [&] { return idle_descent("72-500"); }},
        {"ATR 42-500 flight idle descent, ft/min", "42-500", 1800, [&] { return idle_descent("42-500"); }},
    };
    for (const Case& c : cases) {
        const double got = c.measure();
        EXPECT_NEAR(got, c.book, 0.1 * c.book) << c.what;
        std::printf("%-42s book %6.0f model %6.0f\n", c.what, c.book, got);
    }
}

TEST(FlightModel, TurnAtTwentyFiveDegreesOfBankHasTheRateOfThePhysics) {
    Rig r("72-500", 40000, 10000, 200, 0);
    r.run(15, 0.6, [] { return 0.0; }, 25);  // rolled in
    EXPECT_NEAR(r.model.bank_deg(), 25, 1e-6);
    const double v0 = r.model.tas_ms();
    const double h0 = r.model.heading_true();
    r.run(20, 0.6, [] { return 0.0; }, 25);
    const double v = (v0 + r.model.tas_ms()) / 2;  // the speed falls a little in the turn
    const double turned = std::fmod(r.model.heading_true() - h0 + 360.0, 360.0);
    const double rate = 9.80665 * std::tan(25 * kPi / 180) / v * 180 / kPi;  // degrees a second
    EXPECT_NEAR(turned / 20.0, rate, 0.01 * rate);
    EXPECT_NEAR(r.model.altitude_ft(), 10000, 50);  // the attitude for the bank keeps the level
    // The variables follow: true and magnetic heading, bank left positive.
    EXPECT_NEAR(r.vars.number(pv::kHeadingTrue), r.model.heading_true(), 1e-9);
    EXPECT_NEAR(r.vars.number(pv::kBank), -25, 1e-6);
}

TEST(FlightModel, WindBlowsByAltitudeBand) {
    Rig r("42-500", 35000, 5000, 200, 90);
    r.model.wind().add({0, 10000, 270, 50});     // a tailwind below 10000 ft
    r.model.wind().add({10000, 20000, 360, 30});
    r.run(1, 0.5, [] { return 0.0; });
    const double tas_kt = r.model.tas_ms() / FlightModel::kKnot;
    EXPECT_NEAR(r.model.ground_speed_kt(), tas_kt + 50, 0.5);
    EXPECT_NEAR(r.model.track_true(), 90, 0.1);
    EXPECT_NEAR(r.vars.number(pv::kWindDirection), 270, 1e-9);
    EXPECT_NEAR(r.vars.number(pv::kWindSpeed), 50 * FlightModel::kKnot, 1e-9);  // metres a second
    EXPECT_NEAR(r.vars.number(pv::kGroundSpeed), r.model.ground_speed_kt() * FlightModel::kKnot, 1e-6);
    // A minute east at the equator: the distance the ground speed gives.
    const double lon0 = r.model.longitude(), gs0 = r.model.ground_speed_kt();
    r.run(60, 0.5, [] { return 0.0; });
    EXPECT_NEAR((r.model.longitude() - lon0) * 60.0, (gs0 + r.model.ground_speed_kt()) / 2 / 60.0, 0.03);

    // Above the band a crosswind from the north drifts the track south.
    Rig high("42-500", 35000, 15000, 200, 90);
    high.model.wind() = r.model.wind();
    high.run(1, 0.5, [] { return 0.0; });
    const double drift = std::atan2(30, high.model.tas_ms() / FlightModel::kKnot) * 180 / kPi;
    EXPECT_NEAR(high.model.track_true(), 90 + drift, 0.2);
    // Outside every band the air is calm.
    Rig calm("42-500", 35000, 25000, 200, 90);
    calm.model.wind() = r.model.wind();
    calm.run(1, 0.5, [] { return 0.0; });
    EXPECT_NEAR(calm.model.ground_speed_kt(), calm.model.tas_ms() / FlightModel::kKnot, 0.05);
}

TEST(FlightModel, TakeOffRollRotationAndLiftOff) {
    Rig r("72-500", 44000, 0, 0, 45);
    ASSERT_TRUE(r.model.on_ground());
    FlightControls c;
    c.flaps = 1.0 / 3.0;  // 15
    c.power_w[0] = c.power_w[1] = r.model.figures().power_w;
    double rotated_at = 0, distance = 0, lift_off_kt = 0;
    for (int i = 0; i < 2000 && r.model.on_ground(); ++i) {
        c.pitch_deg = r.model.ias_kt() >= r.model.figures().rotate_kt ? 8.0 : 0.0;
        if (c.pitch_deg > 0 && rotated_at == 0) rotated_at = r.model.ias_kt();
        distance += r.model.tas_ms() * kDt;
        r.model.step(kDt, c);
        EXPECT_EQ(r.model.altitude_ft(), 0);
        lift_off_kt = r.model.ias_kt();
    }
    ASSERT_FALSE(r.model.on_ground());
    EXPECT_GE(rotated_at, r.model.figures().rotate_kt);
    EXPECT_GT(lift_off_kt, rotated_at);
    EXPECT_LT(lift_off_kt, rotated_at + 20);
    EXPECT_GT(distance, 700);   // metres of roll: a runway's worth, not a field's
    EXPECT_LT(distance, 1600);
    EXPECT_NEAR(r.model.track_true(), 45, 1e-9);
    // Holding the attitude it climbs away.
    for (int i = 0; i < 200; ++i) r.model.step(kDt, c);
    EXPECT_GT(r.model.height_ft(), 50);
    EXPECT_GT(r.vars.number(pv::kVerticalSpeed) * 0.7689468503937007, 300);
    EXPECT_EQ(r.vars.number(pv::kOnGround), 0);
    // With the brakes set the aircraft does not roll.
    Rig parked("72-500", 44000, 0, 0);
    c.brakes = true;
    c.power_w[0] = c.power_w[1] = 0.08 * parked.model.figures().power_w;
    for (int i = 0; i < 100; ++i) parked.model.step(kDt, c);
    EXPECT_EQ(parked.model.tas_ms(), 0);
}

TEST(FlightModel, TakesOverWhatOthersSetAndPublishesInTheSimulatorsUnits) {
    Rig r("72-500", 40000, 8000, 220, 10);
    r.vars.set(pv::kMagneticVariation, 350);  // 10 degrees west
    r.model.step(kDt, FlightControls{});
    EXPECT_NEAR(r.vars.number(pv::kHeadingMagnetic), 20, 1e-6);
    // A scenario (or the FSUIPC position offsets) moves the aircraft.
    r.vars.set(pv::kLatitude, 50.0 / 8.998430543236016e-06);
    r.vars.set(pv::kLongitude, -8.0 / 1.2789763768842566e-12);
    r.vars.set(pv::kAltitude, 3000);
    r.vars.set(pv::kHeadingMagnetic, 100);
    r.model.step(kDt, FlightControls{});
    EXPECT_NEAR(r.model.latitude(), 50, 1e-3);
    EXPECT_NEAR(r.model.longitude(), -8, 1e-3);
    EXPECT_NEAR(r.model.altitude_ft(), 3000, 5);
    EXPECT_NEAR(r.model.heading_true(), 90, 0.01);
    // Units: Mach x 20480, vertical speed in the units of variable 65,
    // pitch nose down positive, temperature in 350 as degrees / 256.
    const Air air = standard_air(r.model.altitude_ft());
    EXPECT_NEAR(r.vars.number(pv::kMach) / 20480.0, r.model.tas_ms() / air.sound_speed, 1e-9);
    EXPECT_NEAR(r.vars.number(pv::kVerticalSpeed) * 0.7689468503937007, r.model.vertical_speed_fpm(), 1e-6);
    EXPECT_NEAR(r.vars.number(pv::kPitch), -r.model.pitch_deg(), 1e-9);
    EXPECT_NEAR(r.vars.number(350) * 256.0, air.temperature_k - 273.15, 1e-9);
    EXPECT_NEAR(r.vars.number(pv::kAirspeed), cas_from_tas(r.model.tas_ms(), air), 1e-9);
    EXPECT_NEAR(tas_from_cas(cas_from_tas(150.0, air), air), 150.0, 1e-6);
    // Commands that are not numbers leave the state sound.
    FlightControls nonsense;
    nonsense.pitch_deg = std::nan("");
    nonsense.power_w[0] = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 20; ++i) r.model.step(kDt, nonsense);
    EXPECT_TRUE(std::isfinite(r.model.altitude_ft()) && std::isfinite(r.model.tas_ms()) && std::isfinite(r.model.pitch_deg()));
}

// A temperature set while the flight model flies stays, as a deviation
// from the standard atmosphere, in either variable it is set through; one
// set before it flies (through the aircraft model's publishing) stays too.
TEST(FlightModel, ASetOutsideTemperatureStaysAsADeviation) {
    const struct {
        const char* how;
        std::uint32_t token;
        double value, scale;  // value x scale = degrees C
    } cases[] = {{"341", pv::kOutsideTemperature, 30, 1}, {"350", 350, 30.0 / 256.0, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Rig r("72-500", 40000, 0, 0);
        r.model.step(kDt, FlightControls{});
        EXPECT_NEAR(r.vars.number(pv::kOutsideTemperature), 15.0, 0.01);
        r.vars.set(c.token, c.value);  // ISA + 15 at sea level
        for (int i = 0; i < 5; ++i) r.model.step(kDt, FlightControls{});
        EXPECT_NEAR(r.vars.number(pv::kOutsideTemperature), 30.0, 0.01);
        EXPECT_NEAR(r.vars.number(350) * 256.0, 30.0, 0.01);
        r.vars.set(pv::kAltitude, 10000);
        r.vars.set(pv::kOnGround, 0);
        r.model.step(kDt, FlightControls{});
        EXPECT_NEAR(r.vars.number(pv::kOutsideTemperature), 15.0 - 19.8 + 15.0, 0.2) << "ISA + 15 at 10,000 ft";
    }
    Variables vars;
    vars.set(pv::kOnGround, 1);
    FlightModel model(vars);
    model.outside_temperature().publish(vars, 15.0);
    vars.set(pv::kOutsideTemperature, 25);
    model.outside_temperature().publish(vars, 15.0);
    model.place(0, 0, 0, 0, 0);
    model.step(kDt, FlightControls{});
    EXPECT_NEAR(vars.number(pv::kOutsideTemperature), 25.0, 0.01);
}

// The stall speed it gives is where its wing stalls: level just above it
// the wing holds, just below it the stall warning sounds; heavier and with
// less flap it is higher.
TEST(FlightModel, StallSpeedIsWhereTheWingStallsInLevelFlight) {
    struct Case {
        const char* variant;
        double weight_lb, flaps;
    };
    const Case cases[] = {{"42-300", 26000, 30.0 / 45}, {"42-500", 36000, 35.0 / 45}, {"72-200", 33000, 0},
                          {"72-212", 45000, 15.0 / 45}, {"72-500", 48000, 30.0 / 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const double stall = [&] { Rig r(c.variant, c.weight_lb, 300, 150); return r.model.stall_ias_kt(c.flaps); }();
        for (const double share : {1.03, 0.97}) {
            Rig r(c.variant, c.weight_lb, 300, stall * share);
            FlightControls controls;
            controls.flaps = c.flaps;
            controls.pitch_deg = r.model.pitch_for_path(0, 0, c.flaps);
            r.model.step(kDt, controls);
            EXPECT_EQ(r.vars.number(pv::kStallWarning), share < 1 ? 1 : 0) << share;
        }
    }
    Rig light("72-500", 34000, 300, 150), heavy("72-500", 48000, 300, 150);
    EXPECT_GT(heavy.model.stall_ias_kt(0.5), light.model.stall_ias_kt(0.5) * 1.15);
    EXPECT_GT(light.model.stall_ias_kt(0), light.model.stall_ias_kt(0.5) * 1.1);
}

// The simulator's overspeed warning (the one the gauge module sounds its
// clacker for) comes on just above VMO, where the airspeed indicator's VMO
// pointer stands, at altitude as low down: each variant at 6,500 and
// 14,000 ft a knot either side of its VMO.
TEST(FlightModel, OverspeedWarningJustAboveVmoWhereThePointerStands) {
    for (const char* variant : {"42-300", "42-500", "72-200", "72-212", "72-500"}) {
        SCOPED_TRACE(variant);
        const double vmo = figures_for(variant).vmo_kt;
        ASSERT_GT(vmo, 200);
        for (const double altitude : {6500.0, 14000.0})
            for (const double off : {-1.0, 1.0}) {
                Rig r(variant, 40000, altitude, vmo + off);
                FlightControls controls;
                controls.gear_down = false;
                controls.power_w[0] = controls.power_w[1] = r.model.figures().power_w;
                controls.pitch_deg = r.model.pitch_for_path(0, 0, 0);
                r.model.step(kDt, controls);
                EXPECT_EQ(r.vars.number(pv::kOverspeedWarning), off > 0 ? 1 : 0) << altitude << " ft, VMO " << off;
                EXPECT_DOUBLE_EQ(r.vars.number(pv::kMaxSpeed), vmo * 128.0);
            }
    }
}

TEST(FlightModel, VariantsByTheirModelStrings) {
    EXPECT_EQ(figures_for("72-200F").model, "72-200");
    EXPECT_EQ(figures_for("72-200_72").model, "72-200");
    EXPECT_EQ(figures_for("72-500").model, "72-500");
    EXPECT_EQ(figures_for("42-500").model, "42-500");
    EXPECT_EQ(figures_for("").model, "42-300");
    EXPECT_EQ(figures_for("A320").model, "42-300");
}

}  // namespace
}  // namespace simhost
