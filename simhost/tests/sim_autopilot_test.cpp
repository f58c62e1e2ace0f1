// The simulator's autopilot as the module drives it (key events in,
// attitude out), the pilot's take-off, and the wind and model commands of
// the scenarios.
#include "simhost/sim_autopilot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <functional>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "platform/winsys/namespace.h"
#include "navcomputer/navdata/db_files.h"
#include "simhost/aircraft_model.h"
#include "simhost/host.h"
#include "simhost/key_events.h"
#include "simhost/scenario.h"
#include "simhost/start_state.h"

namespace simhost {
namespace {

namespace pv = panel::var;
namespace k = panel::key;

constexpr double kFpm = 0.7689468503937007;

// The ATR 72-500 with its engines running at a lever, in the air.
struct Flying {
    Variables vars;
    KeyEvents keys{vars};
    AircraftModel model{vars};

    Flying(double altitude_ft, double ias_kt, double heading, double lever) {
        model.set_aircraft("72-500", 36000);
        model.set_flight(true);
        for (auto [mixture, n1, throttle, prop] : {std::tuple{k::kMixture1Set, pv::kEngine1N1, k::kThrottle1Set, k::kPropeller1Set},
                                                   std::tuple{k::kMixture2Set, pv::kEngine2N1, k::kThrottle2Set, k::kPropeller2Set}}) {
            key(mixture, 16383);
            key(throttle, static_cast<int>(lever * 16383));
            key(prop, 16383);
            vars.set(n1, 62);
        }
        vars.set(pv::kGearHandle, altitude_ft > 0 ? 0 : 1);
        model.flight_model().place(45, 5, altitude_ft, heading, ias_kt);
        run(30);  // engines spooled
    }
    void key(std::uint32_t id, int value = 0) { keys.trigger(id, value, 0, 0); }
    void run(double seconds, const std::function<void()>& each = {}) {
        for (int i = 0; i < static_cast<int>(seconds * 20); ++i) {
            model.step(0.05);
            if (each) each();
        }
    }
    const FlightModel& fm() { return model.flight_model(); }
};

TEST(SimAutopilot, HeadingHoldTurnsToTheBugAtTwentyFiveDegreesOfBankAtMost) {
    Flying a(10000, 200, 0, 0.6);
    const double level = std::round(a.fm().altitude_ft());
    a.key(k::kAutopilotOn);
    a.key(k::kAltitudeSet, static_cast<int>(level));
    a.key(k::kAltitudeHoldOn);
    a.key(k::kHeadingBugSet, 90);
    a.key(k::kHeadingHoldOn);
    double most_bank = 0, beyond = 0;
    a.run(90, [&] {
        most_bank = std::max(most_bank, std::fabs(a.fm().bank_deg()));
        const double h = a.fm().heading_magnetic();
        if (h > 90 && h < 180) beyond = std::max(beyond, h - 90);
    });
    EXPECT_NEAR(most_bank, SimAutopilot::kBankLimit, 1e-6);
    EXPECT_LT(beyond, 1.0);  // rolls out without swinging past
    EXPECT_NEAR(a.fm().heading_magnetic(), 90, 0.5);
    EXPECT_NEAR(a.fm().bank_deg(), 0, 0.5);
    EXPECT_NEAR(a.fm().altitude_ft(), level, 30);
    // The flight director shows the commands, in the simulator's senses.
    EXPECT_NEAR(a.vars.number(794), -a.fm().bank_deg(), 0.5);
    // The short way round, through north; NAV1 hold flies the course at 15 degrees at most.
    a.key(k::kHeadingBugSet, 330);
    a.run(5);
    EXPECT_LT(a.fm().bank_deg(), -20);
    a.key(k::kHeadingHoldOff);
    a.key(k::kVor1ObsSet, 150);
    a.key(k::kNav1HoldOn);
    a.run(10);
    EXPECT_NEAR(a.fm().bank_deg(), SimAutopilot::kNavBankLimit, 0.1);
    // No lateral hold: wings level.
    a.key(k::kNav1HoldOff);
    a.run(10);
    EXPECT_NEAR(a.fm().bank_deg(), 0, 0.1);
}

TEST(SimAutopilot, HeadingHoldBanksFifteenDegreesAtMostBelowAThousandFeet) {
    struct Case {
        double height_ft, most_bank;
    };
    for (const Case& c : {Case{500, SimAutopilot::kLowBankLimit}, Case{800, SimAutopilot::kLowBankLimit},
                          Case{2000, SimAutopilot::kBankLimit}}) {
        Flying a(3000, 160, 0, 0.6);
        a.model.flight_model().place(45, 5, c.height_ft, 0, 160);  // the ground at sea level
        a.key(k::kAutopilotOn);
        a.key(k::kAltitudeSet, static_cast<int>(std::round(a.fm().altitude_ft())));
        a.key(k::kAltitudeHoldOn);
        a.key(k::kHeadingBugSet, 120);
        a.key(k::kHeadingHoldOn);
        double most = 0, lowest = 1e9, highest = 0;
        a.run(10, [&] {
            most = std::max(most, std::fabs(a.fm().bank_deg()));
            lowest = std::min(lowest, a.fm().height_ft());
            highest = std::max(highest, a.fm().height_ft());
        });
        EXPECT_LE(most, c.most_bank + 1e-6) << c.height_ft << " ft";
        EXPECT_GT(most, c.most_bank - 0.1) << c.height_ft << " ft";
        // The case stays on its side of the height.
        EXPECT_EQ(highest < SimAutopilot::kLowBankHeight, lowest < SimAutopilot::kLowBankHeight) << c.height_ft << " ft";
    }
}

// A descent at the set rate levels off at the selected altitude as an
// autopilot's capture does: the rate kept until a few hundred feet above
// it, and the altitude reached within half a minute of where the straight
// descent would have met it (a capture eased from far above crosses an
// "at" restriction high), without going through it.
TEST(SimAutopilot, AltitudeCaptureIsBriefAndDoesNotOvershoot) {
    for (const int rate : {-1000, -1500, -2000}) {
        SCOPED_TRACE(testing::Message() << rate << " ft/min");
        Flying a(7000, 170, 0, 0.5);
        const double start = std::round(a.fm().altitude_ft());
        a.key(k::kAutopilotOn);
        a.key(k::kAltitudeSet, static_cast<int>(start));
        a.key(k::kAltitudeHoldOn);
        a.run(20);
        const double target = start - 3000;
        a.key(k::kVerticalSpeedSet, rate);
        a.key(k::kAltitudeSet, static_cast<int>(target));
        double t = 0, reached = -1, lowest = 1e9, rate_400_above = 0;
        a.run(400, [&] {
            t += 0.05;
            const double alt = a.fm().altitude_ft();
            lowest = std::min(lowest, alt);
            if (rate_400_above == 0 && alt <= target + 400) rate_400_above = a.vars.number(pv::kVerticalSpeed) * kFpm;
            if (reached < 0 && alt <= target + 20) reached = t;
        });
        EXPECT_LT(rate_400_above, rate * 0.9);  // still at the rate set
        ASSERT_GT(reached, 0);
        EXPECT_LT(reached, 3000.0 / -rate * 60.0 + 30.0);
        EXPECT_GT(lowest, target - 50);
        EXPECT_NEAR(a.fm().altitude_ft(), target, 20);
    }
}

TEST(SimAutopilot, AltitudeHoldClimbsAtTheRateAndCapturesTheAltitude) {
    Flying a(5000, 180, 0, 0.95);
    const double level = std::round(a.fm().altitude_ft());  // the pilot climbed on the way
    a.key(k::kAutopilotOn);
    a.key(k::kAltitudeSet, static_cast<int>(level));
    a.key(k::kAltitudeHoldOn);
    a.run(20);
    EXPECT_NEAR(a.fm().altitude_ft(), level, 20);
    a.key(k::kVerticalSpeedSet, 1200);
    a.key(k::kAltitudeSet, static_cast<int>(level + 3000));
    double highest = 0;
    a.run(60);
    EXPECT_NEAR(a.vars.number(pv::kVerticalSpeed) * kFpm, 1200, 50);
    a.run(240, [&] { highest = std::max(highest, a.fm().altitude_ft()); });
    EXPECT_LT(highest, level + 3050);
    EXPECT_NEAR(a.fm().altitude_ft(), level + 3000, 20);
    // Open descent (the module's -99999) at the set rate.
    a.key(k::kAltitudeSet, -99999);
    a.key(k::kVerticalSpeedSet, -800);
    a.run(30);
    EXPECT_NEAR(a.vars.number(pv::kVerticalSpeed) * kFpm, -800, 50);
    // Altitude hold off: the attitude stays where the trim holds it.
    a.key(k::kAltitudeHoldOff);
    const double pitch = a.fm().pitch_deg();
    a.run(5);
    EXPECT_NEAR(a.fm().pitch_deg(), pitch, 0.1);
}

// A long hold at cruise: the aircraft gets lighter as the fuel burns, and
// the hold stays on the level (no slow climb at a frozen attitude).
TEST(SimAutopilot, AltitudeHoldStaysOnTheLevelWhileTheFuelBurns) {
    Flying a(17000, 240, 180, 0.8);
    a.key(k::kAutopilotOn);
    a.key(k::kAltitudeSet, 17000);
    a.key(k::kAltitudeHoldOn);
    a.run(120);
    const double weight = a.fm().weight_lb();
    double most = 0;
    a.run(1200, [&] { most = std::max(most, std::fabs(a.fm().altitude_ft() - 17000)); });
    EXPECT_LT(a.fm().weight_lb(), weight - 100);
    EXPECT_LT(most, 5.0);
    EXPECT_NEAR(a.fm().vertical_speed_fpm(), 0, 1.0);
}

TEST(SimAutopilot, TrimMovesTheAttitudeWhileNoAltitudeHoldFlies) {
    Flying a(8000, 200, 0, 0.6);
    a.run(5);
    // The pilot keeps the trim with the attitude, so engaging changes nothing.
    EXPECT_NEAR(SimAutopilot::pitch_from_trim(a.vars.number(pv::kElevatorTrim)), a.fm().pitch_deg(), 0.01);
    a.key(k::kAutopilotOn);
    const double pitch = a.fm().pitch_deg();
    a.run(2);
    EXPECT_NEAR(a.fm().pitch_deg(), pitch, 0.05);
    // The module's trim event (key units) sets the attitude to follow.
    const double key_units = std::round((pitch + 3.0) / SimAutopilot::kTrimPitchPerKeyUnit);
    a.key(k::kElevatorTrimSet, static_cast<int>(key_units));
    a.key(k::kElevatorTrimDisconnect);
    a.run(1);
    EXPECT_GT(a.fm().pitch_deg(), pitch + 0.5);
    EXPECT_LT(a.fm().pitch_deg(), pitch + 3.0);
    a.run(5);
    EXPECT_NEAR(a.fm().pitch_deg(), pitch + 3.0, 0.01);
    EXPECT_GT(a.vars.number(pv::kVerticalSpeed) * kFpm, 500);  // nose up: it climbs
    EXPECT_NEAR(a.vars.number(793), -(pitch + 3.0), 0.01);
}

TEST(SimAutopilot, PilotFliesTheTakeOffAndHandsOverToTheAutopilot) {
    Flying a(0, 0, 200, 0.0);
    a.vars.set(pv::kFlapsHandle, 16383.0 / 3);
    a.vars.set(pv::kFlapsPosition, 16383.0 / 3);
    ASSERT_TRUE(a.fm().on_ground());
    a.key(k::kParkingBrakeSet, 32767);
    a.run(5);
    EXPECT_EQ(a.fm().tas_ms(), 0);
    a.key(k::kParkingBrakeSet, 0);
    a.key(k::kThrottle1Set, 16383);
    a.key(k::kThrottle2Set, 16383);
    double rotated_at = 0;
    a.run(60, [&] {
        if (rotated_at == 0 && a.fm().pitch_deg() > 0) rotated_at = a.fm().ias_kt();
    });
    EXPECT_GE(rotated_at, a.fm().figures().rotate_kt);
    EXPECT_LT(rotated_at, a.fm().figures().rotate_kt + 3);
    EXPECT_FALSE(a.fm().on_ground());
    a.run(60);
    EXPECT_EQ(a.vars.number(pv::kGearHandle), 0);  // gear up once climbing
    EXPECT_EQ(a.vars.number(pv::kGearNose), 0);
    EXPECT_NEAR(a.fm().ias_kt(), a.fm().figures().climb_out_kt, 5);
    EXPECT_GT(a.vars.number(pv::kVerticalSpeed) * kFpm, 1000);
    EXPECT_NEAR(a.fm().track_true(), 200, 1e-6);
    a.run(60);
    EXPECT_GT(a.fm().height_ft(), 1000);
    EXPECT_EQ(a.vars.number(pv::kFlapsPosition), 0);  // flaps up at height
    // Engaged at height it holds the attitude of the moment.
    const double pitch = a.fm().pitch_deg();
    a.key(k::kAutopilotOn);
    a.run(1);
    EXPECT_NEAR(a.fm().pitch_deg(), pitch, 0.2);
}

// Tailwind take-offs: the wheels roll at the ground speed (the tailwind
// adds to it, so the roll is longer, and a lift-off that touches down again
// keeps it), and the rotation, once begun, is kept while a gust from behind
// drops the airspeed under the rotation speed.
TEST(SimAutopilot, TailwindTakeOffKeepsTheRotationOnceBegun) {
    struct Run {
        double roll_m = 0, least_ias = 1e9;
        int pitch_dropped = 0;
        bool rotated = false;
    };
    auto take_off = [](double tailwind_kt, double gust_kt) {
        Run r;
        Flying a(0, 0, 200, 0.0);
        auto& wind = a.model.flight_model().wind();
        wind.add({0, 3000, 20, tailwind_kt});  // from behind
        a.vars.set(pv::kFlapsHandle, 16383.0 / 3);
        a.vars.set(pv::kFlapsPosition, 16383.0 / 3);
        const double lat = a.fm().latitude();
        a.key(k::kThrottle1Set, 16383);
        a.key(k::kThrottle2Set, 16383);
        double lift_off_lat = 0;
        a.run(120, [&] {
            if (!a.fm().on_ground()) {
                if (lift_off_lat == 0) lift_off_lat = a.fm().latitude();
                return;
            }
            if (a.fm().pitch_deg() > 0.5 && !r.rotated) {
                r.rotated = true;
                if (gust_kt > 0) wind.add({0, 3000, 20, tailwind_kt + gust_kt});
            }
            if (r.rotated) {
                r.least_ias = std::min(r.least_ias, a.fm().ias_kt());
                if (a.fm().pitch_deg() < 0.5) ++r.pitch_dropped;
            }
        });
        EXPECT_NE(lift_off_lat, 0) << tailwind_kt << " " << gust_kt;
        EXPECT_GT(a.fm().height_ft(), 500) << tailwind_kt << " " << gust_kt;
        r.roll_m = std::fabs(lift_off_lat - lat) * 111195.0 / std::cos(20 * 3.14159265358979323846 / 180);
        return r;
    };
    const double rotate_kt = figures_for("72-500").rotate_kt;
    const Run calm = take_off(0, 0);
    for (double tailwind : {10.0, 15.0, 20.0}) {
        const Run tail = take_off(tailwind, 0);
        EXPECT_TRUE(tail.rotated);
        EXPECT_EQ(tail.pitch_dropped, 0) << tailwind;
        EXPECT_GT(tail.roll_m, calm.roll_m * (1.0 + tailwind / 100.0)) << tailwind;
    }
    const Run gust = take_off(10, 10);
    EXPECT_LT(gust.least_ias, rotate_kt - 5);
    EXPECT_EQ(gust.pitch_dropped, 0);
}

TEST(SimAutopilot, KinematicHoldsWithoutTheFlightModel) {
    Variables vars;
    KeyEvents keys(vars);
    AircraftModel model(vars);
    vars.set(pv::kOnGround, 0);
    vars.set(pv::kAltitude, 3000);
    vars.set(pv::kHeadingMagnetic, 10);
    for (auto id : {k::kAutopilotOn, k::kHeadingHoldOn, k::kAltitudeHoldOn}) keys.trigger(id, 0, 0, 0);
    keys.trigger(k::kHeadingBugSet, 20, 0, 0);
    keys.trigger(k::kAltitudeSet, 2000, 0, 0);
    for (int i = 0; i < 20; ++i) model.step(0.05);
    EXPECT_NEAR(vars.number(pv::kHeadingMagnetic), 13, 1e-6);
    EXPECT_NEAR(vars.number(pv::kAltitude), 3000 - SimAutopilot::kDefaultClimb / 60.0, 1e-6);
}

TEST(SimAutopilot, ScenarioWindAndFlightModelCommands) {
    ws::setNamespace("i49model" + std::to_string(::getpid()));
    HostOptions o;
    Host host(o);
    ASSERT_TRUE(host.start());
    std::ostringstream out;
    const auto result = run_scenario(host,
                                     "model flight\n"
                                     "wind 0 20000 250 40\n"
                                     "set altitude 6000\n"
                                     "set on_ground 0\n"
                                     "set airspeed 200\n"
                                     "frames 20\n"
                                     "expect var wind_direction == 250\n"
                                     "expect var wind_speed == 20.5778 0.001\n"
                                     "expect var on_ground == 0\n"
                                     "expect var airspeed > 150\n",
                                     out);
    EXPECT_TRUE(result.ok) << out.str();
    EXPECT_TRUE(host.aircraft_model().flight());
    // Placed on a runway at 400 ft: at rest on the ground, heading 270; the
    // airspeed shows the headwind (40 kt from 250).
    const auto placed = run_scenario(host,
                                     "place 47.5 8.5 270 400\n"
                                     "frames 5\n"
                                     "expect var on_ground == 1\n"
                                     "expect var altitude == 400 1e-6\n"
                                     "expect var heading_true == 270 1e-9\n"
                                     "expect var airspeed == 37.4 0.5\n"
                                     "expect var ground_speed == 0\n",
                                     out);
    EXPECT_TRUE(placed.ok) << out.str();
    EXPECT_NEAR(host.aircraft_model().flight_model().latitude(), 47.5, 1e-9);
    const auto bad = parse_scenario("wind 5000 1000 250 40\nwind 0 1000 250\nmodel fly\nplace 91 0 0\nplace 10 10\n");
    EXPECT_EQ(bad.errors.size(), 5u);
    host.stop();
}

}  // namespace
}  // namespace simhost

namespace simhost {
namespace {

// Random bytes, the same at every run.
std::string noise(std::size_t n, std::uint32_t seed) {
    std::string out(n, '\0');
    for (char& c : out) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return out;
}

// What may lie where the panel configuration and the variation grid should:
// each is refused with the reason (the grid's on standard error), or loads.
TEST(HostileFiles, PanelConfigAndVariationGridAreRefusedWithTheReason) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("simhost-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string good_panel = "[Window00]\nident=0\ngauge00=Gaugepack!MSYS, 0,0,10,10, 72-212\n";
    std::string good_grid(nc::magvar_file_size, '\0');  // no variation anywhere: a grid all the same
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* panel_why;  // "" loads
        const char* grid_why;   // "" loads
    };
    const auto write = [](std::string bytes) {
        return [bytes](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << bytes; };
    };
    const Case cases[] = {
        {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }, "is a folder",
         "is a folder"},
        {"FIFO", [](const std::filesystem::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file",
         "is not a regular file"},
        {"link to /dev/zero", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
         "is not a regular file", "is not a regular file"},
        {"empty", write(""), "holds no panel window", "shorter than a grid"},
        {"truncated", write(good_grid.substr(0, good_grid.size() - 1)), "holds no panel window", "shorter than a grid"},
        {"random", write(noise(nc::magvar_file_size, 3)), "holds no panel window", "holds no variation grid"},
        {"oversized", write(noise(2u << 20, 5)), "is too large (2097152 bytes, at most 1048576)",
         "is too large (2097152 bytes, at most 1048576)"},
        {"sound", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto panel = dir / "panel.cfg", grid = dir / "magdec.bgl";
        std::filesystem::remove_all(panel);
        std::filesystem::remove_all(grid);
        if (c.make) {
            c.make(panel);
            c.make(grid);
        } else {
            write(good_panel)(panel);
            write(good_grid)(grid);
        }
        std::string why;
        ::testing::internal::CaptureStderr();
        const bool panel_read = read_panel_config(panel.string(), &why).has_value();
        const bool grid_read = load_variation_grid(grid.string());
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(panel_read, *c.panel_why == '\0');
        EXPECT_NE(why.find(c.panel_why), std::string::npos) << why;
        EXPECT_EQ(grid_read, *c.grid_why == '\0');
        if (*c.grid_why != '\0') {
            EXPECT_NE(told.find(grid.string() + ": refused: "), std::string::npos) << told;
        }
        EXPECT_NE(told.find(c.grid_why), std::string::npos) << told;
    }
    std::filesystem::remove_all(dir);
}

// What may lie where the aircraft's configuration should: a file that cannot
// be read is refused with the reason, one that gives no weight or no flap
// detents is named, and the model keeps its defaults for what is missing.
TEST(HostileFiles, AircraftConfigIsNamedWithTheReason) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("simhost-hostile-cfg-" + std::to_string(::getpid()));
    // The host runs in the simulator root, where the aircraft's paths lead.
    const std::filesystem::path old_dir = std::filesystem::current_path();
    std::filesystem::create_directories(root);
    std::filesystem::current_path(root);
    const std::string weight = "[WEIGHT_AND_BALANCE]\nempty_weight=28219.0\nstation_load.0=370, 36.1, 0.0, 0.0\n";
    const std::string flaps = "[flaps.0]\nflaps-position.0=0\nflaps-position.1=15\nflaps-position.2=35\n";
    const auto write = [](std::string bytes) {
        return [bytes](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << bytes; };
    };
    constexpr const char* kNoWeight = "no empty_weight in [WEIGHT_AND_BALANCE]";
    constexpr const char* kNoFlaps = "no ascending flaps-position detents";
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::vector<const char*> told;  // on standard error, in the file's message
        double weight_lb;               // the zero-fuel weight taken
        double full_flaps;              // the last detent
    };
    const Case cases[] = {
        {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }, {"refused: is a folder"}, 0, 45},
        {"FIFO", [](const std::filesystem::path& f) { ::mkfifo(f.c_str(), 0600); }, {"refused: is not a regular file"}, 0, 45},
        {"link to /dev/zero", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
         {"refused: is not a regular file"}, 0, 45},
        {"empty", write(""), {kNoWeight, kNoFlaps}, 0, 45},
        {"truncated", write(weight + flaps.substr(0, 30)), {kNoFlaps}, 28219.0 + 370, 45},
        {"random", write(noise(4000, 7)), {kNoWeight, kNoFlaps}, 0, 45},
        {"descending detents", write(weight + "[flaps.0]\nflaps-position.0=0\nflaps-position.1=30\nflaps-position.2=15\n"),
         {kNoFlaps}, 28219.0 + 370, 45},
        {"oversized", write(weight + flaps + std::string(2u << 20, ';')), {"refused: is too large ("}, 0, 45},
        // A flap angle no flap turns: named with its line, the default detents kept.
        {"flap angle 1e300", write(weight + "[flaps.0]\nflaps-position.0=0\nflaps-position.1=15\nflaps-position.2=1e300\n"),
         {"line 7: [flaps.0] flaps-position.2=1e300: not a flap angle of 0 to 90 degrees", kNoFlaps}, 28219.0 + 370, 45},
        {"flap angle inf", write(weight + "[flaps.0]\nflaps-position.0=0\nflaps-position.1=inf\n"),
         {"flaps-position.1=inf: not a flap angle", kNoFlaps}, 28219.0 + 370, 45},
        {"flap angle a word", write(weight + "[flaps.0]\nflaps-position.0=0\nflaps-position.1=half\n"),
         {"flaps-position.1=half: not a flap angle", kNoFlaps}, 28219.0 + 370, 45},
        {"flap angle with a decimal comma", write(weight + "[flaps.0]\nflaps-position.0=0\nflaps-position.1=15,5\n"),
         {}, 28219.0 + 370, 15},
        {"sound", write(weight + flaps), {}, 28219.0 + 370, 35},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own each: a refusal is reported once per file.
        const std::string model = "72-212-" + std::to_string(++n);
        const std::filesystem::path folder = root / "Aircraft" / ("ATR " + model + " Aerovane Pro");
        std::filesystem::create_directories(folder);
        c.make(folder / "aircraft.cfg");
        Variables vars;
        AircraftModel aircraft(vars);
        ::testing::internal::CaptureStderr();
        aircraft.configure(parse_panel_config("[Window00]\nident=0\ngauge00=Gaugepack!MSYS, 0,0,10,10, " + model + "\n"));
        const std::string told = ::testing::internal::GetCapturedStderr();
        if (c.told.empty()) {
            EXPECT_EQ(told, "");
        }
        for (const char* why : c.told) {
            const auto at = told.find(why);
            ASSERT_NE(at, std::string::npos) << told;
            const auto line = told.rfind('\n', at) + 1;
            EXPECT_NE(told.substr(line, at - line).find("aircraft.cfg"), std::string::npos) << "unnamed: " << told;
        }
        const double fuel_lb = aircraft.flight_model().weight_lb() - c.weight_lb;
        if (c.weight_lb > 0) {
            EXPECT_NEAR(fuel_lb, 800 * 6.7, 1e-6);
        }
        EXPECT_EQ(vars.flap_lever().detents().back(), c.full_flaps);
    }
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(root);
}

// The options file's cold-and-dark switch: only a whole 1 starts cold and
// dark; any other value is named with the file and line.
TEST(HostileFiles, ColdDarkOptionIsOnlyAWholeOne) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("simhost-colddark-" + std::to_string(::getpid()));
    const std::filesystem::path old_dir = std::filesystem::current_path();
    std::filesystem::create_directories(root);
    std::filesystem::current_path(root);
    const struct {
        const char* line;
        bool cold;
        const char* told;  // empty: nothing
    } cases[] = {
        {"ColdDark=1", true, ""},
        {"ColdDark=0", false, ""},
        {"ColdDark=1e30", false, "line 2: [General] ColdDark=1e30: not 0 or 1; no cold and dark start"},
        {"ColdDark=1.5", false, "ColdDark=1.5: not 0 or 1"},
        {"ColdDark=2", false, "ColdDark=2: not 0 or 1"},
        {"ColdDark=yes", false, "ColdDark=yes: not 0 or 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(root / "ZELTA_ATR.CFG", std::ios::binary) << "[General]\r\n" << c.line << "\r\n";
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(cold_and_dark_option(), c.cold);
        const std::string told = ::testing::internal::GetCapturedStderr();
        if (c.told[0] == '\0') {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_NE(told.find((root / "ZELTA_ATR.CFG").string()), std::string::npos) << told;
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
        }
    }
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(root);
}

TEST(AircraftModelSetUp, VariantFromThePanelAndWeightFromTheAircraftFolder) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("i49model-cfg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream cfg(dir / "aircraft.cfg");
        cfg << "[WEIGHT_AND_BALANCE]\nempty_weight=28219.0\nstation_load.0=370, 36.1, 0.0, 0.0  // crew\n"
               "station_load.1=1191, 26.1, 0.0, 0.0\n\n[fuel]\nLeftMain=-2.0, -12.0, 0.0, 822, 5\n";
    }
    EXPECT_DOUBLE_EQ(read_zero_fuel_weight_lb((dir / "aircraft.cfg").string()), 28219.0 + 370 + 1191);
    EXPECT_EQ(read_zero_fuel_weight_lb((dir / "missing.cfg").string()), 0);

    // Weights no aircraft has are named with their line; a bad empty weight
    // keeps the variant's, a bad or missing station carries nothing and the
    // stations after it still count.
    const struct {
        const char* lines;
        double lb;
        const char* told;
    } cases[] = {
        {"empty_weight=heavy\nstation_load.0=3227\n", 0,
         "line 2: [WEIGHT_AND_BALANCE] empty_weight=heavy: not an empty weight of 1000 to 1000000 lb; the file gives no "
         "zero-fuel weight; the variant's weight is kept\n"},
        {"empty_weight=1e300\n", 0, "empty_weight=1e300"},
        {"empty_weight=inf\n", 0, "empty_weight=inf"},
        {"empty_weight=-28219\n", 0, "empty_weight=-28219"},
        {"empty_weight=28219\nstation_load.0=370\nstation_load.2=1191\n", 28219.0 + 370 + 1191,
         "station_load.1=: missing"},
        {"empty_weight=28219\nstation_load.0=1e300, 0\nstation_load.1=1191\n", 28219.0 + 1191,
         "line 3: [WEIGHT_AND_BALANCE] station_load.0=1e300, 0"},
        {"empty_weight=28219\nstation_load.0=nan\nstation_load.1=1191\n", 28219.0 + 1191, "station_load.0=nan"},
        {"empty_weight=28219\nstation_load.0=370,5\n", 28219.0 + 370, ""},  // a decimal comma ends the weight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::ofstream(dir / "bad.cfg") << "[WEIGHT_AND_BALANCE]\n" << c.lines;
        ::testing::internal::CaptureStderr();
        EXPECT_DOUBLE_EQ(read_zero_fuel_weight_lb((dir / "bad.cfg").string()), c.lb);
        const std::string told = ::testing::internal::GetCapturedStderr();
        if (*c.told) {
            EXPECT_NE(told.find((dir / "bad.cfg").string()), std::string::npos) << told;
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
        } else {
            EXPECT_EQ(told, "");
        }
    }
    std::filesystem::remove_all(dir);

    Variables vars;
    AircraftModel model(vars);
    model.configure(parse_panel_config("[Window00]\nident=0\ngauge00=Gaugepack!MSYS, 0,0,10,10, 72-212\n"));
    EXPECT_EQ(model.flight_model().figures().model, "72-212");
    // No aircraft folder here: the variant's empty weight and the default fuel.
    EXPECT_DOUBLE_EQ(model.flight_model().weight_lb(), 28219.0 + 800 * 6.7);
    model.set_flight(true);
    EXPECT_EQ(vars.number(123), 1);  // the module's thrust targets act
}

}  // namespace
}  // namespace simhost
