// The main job's start with the built module, on the main job's own
// command line (the laid-out root, the 72-500, the aircraft model): the
// aircraft stands on a runway of a real airport, powered or cold and dark,
// with the airport's stations tuned and received and the airport on the GPS
// map; and every simulator variable the module reads holds what the
// simulator gives a parked aircraft, in each of the host's model modes.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "simhost/airports.h"
#include "simhost/tests/simroot_run.h"

namespace {

using simhost::testing::HostRun;
using simhost::testing::run_simhost;
using simhost::testing::simroot;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kLatUnit = 8.998430543236016e-06;
constexpr double kLonUnit = 1.2789763768842566e-12;
constexpr int kGpsWindow = 23;

double isa_c(double elevation_ft) { return 15.0 - 1.98 * elevation_ft / 1000.0; }

struct StartCase {
    const char* what;
    std::vector<std::string> options;
    const char* airport;
    const char* runway;  // "" when the host chooses
    bool powered;
};

TEST(MainJobStart, TheAircraftStandsOnARunwayWithItsStationsTuned) {
    const auto airports = simhost::AirportTable::load(simroot());
    ASSERT_FALSE(airports->empty()) << "no navigation database under " << simroot();
    const StartCase cases[] = {
        {"the default start", {"--model"}, "EDDH", "RW23", true},
        {"an airport of the host's choosing", {"--model", "--airport", "LFBO"}, "LFBO", "", true},
        {"west of Greenwich, the flight model", {"--flight-model", "--airport", "ksfo", "--runway", "28L"}, "KSFO", "RW28L", true},
        {"south of the equator, cold and dark", {"--model", "--airport", "YSSY", "--runway", "RW16R", "--cold-and-dark"}, "YSSY",
         "RW16R", false},
    };
    const char* const printed[] = {"latitude", "longitude", "heading_true", "heading_magnetic", "magnetic_variation",
                                   "altitude", "altitude_metres", "ground_elevation", "height_above_ground", "on_ground",
                                   "parking_brake", "ground_speed", "battery_master", "engine1_n1", "engine2_n1",
                                   "engine1_torque", "propeller1_speed", "nav1_frequency", "adf_frequency", "nav1_signal",
                                   "nav2_signal", "adf_signal", "max_speed", "outside_temperature", "350"};
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream s;
        s << "frames 10\nwait 2000\nopen " << kGpsWindow << "\nframes 2\n";
        for (const char* v : printed) s << "print var " << v << "\n";
        s << "print env ATR_ELEC_BATTERY\nprint env ATR_ELEC_GEN1\n";
        const HostRun r = run_simhost(s.str(), "start-host", c.options);
        ASSERT_EQ(r.status, 0) << r.output;

        // On the runway's threshold, lined up, at rest on the ground.
        const simhost::Airport* a = airports->find(c.airport);
        ASSERT_NE(a, nullptr);
        const double lat = r.var("latitude") * kLatUnit;
        double lon = r.var("longitude") * kLonUnit;
        if (lon > 180) lon -= 360;
        const auto on = airports->runway_at(lat, lon, 0.02);
        ASSERT_TRUE(on.has_value()) << lat << " " << lon << "\n" << r.output;
        EXPECT_EQ(on->substr(0, 4), c.airport);
        const simhost::Runway* rw = a->runway(on->substr(5));
        ASSERT_NE(rw, nullptr);
        if (*c.runway) EXPECT_EQ(rw->ident, c.runway);
        EXPECT_NEAR(r.var("heading_true"), rw->heading, 0.01);
        EXPECT_NEAR(std::remainder(r.var("heading_true") - r.var("magnetic_variation") - r.var("heading_magnetic"), 360.0), 0, 0.01);
        EXPECT_NEAR(r.var("altitude"), a->elevation_ft, 0.5);
        EXPECT_NEAR(r.var("altitude_metres"), a->elevation_ft * 0.3048, 0.2);
        EXPECT_NEAR(r.var("ground_elevation") / 256.0, a->elevation_ft * 0.3048, 0.2);
        EXPECT_LT(r.var("height_above_ground"), 0.5);
        EXPECT_EQ(r.var("on_ground"), 1);
        EXPECT_EQ(r.var("parking_brake"), 32767);
        EXPECT_LT(r.var("ground_speed"), 0.1);
        // The airport's stations received; the air of the day; the limit speed.
        EXPECT_GE(r.var("nav1_signal"), 1) << r.output;
        EXPECT_EQ(r.var("max_speed"), 250 * 128.0);
        EXPECT_NEAR(r.var("outside_temperature"), isa_c(a->elevation_ft), 0.5);
        EXPECT_NEAR(r.var("350") * 256.0, isa_c(a->elevation_ft), 0.5);
        // Powered with the engines at ground idle, or cold and dark; the
        // module took the simulator's state at its connect.
        const auto env_says = [&](const std::string& name, const char* value) {
            return r.output.find(name + " = \"" + value + "\"") != std::string::npos;
        };
        if (c.powered) {
            EXPECT_EQ(r.var("battery_master"), 1);
            EXPECT_NEAR(r.var("engine1_n1"), 62, 0.5);
            EXPECT_NEAR(r.var("engine2_n1"), 62, 0.5);
            EXPECT_NEAR(r.var("propeller1_speed"), 0.7, 0.01);
            EXPECT_NEAR(r.var("engine1_torque"), 0.08, 0.01);
            EXPECT_TRUE(env_says("ATR_ELEC_BATTERY", "1")) << r.output;
            EXPECT_TRUE(env_says("ATR_ELEC_GEN1", "1")) << r.output;
        } else {
            EXPECT_EQ(r.var("battery_master"), 0);
            EXPECT_EQ(r.var("engine1_n1"), 0);
            EXPECT_EQ(r.var("engine1_torque"), 0);
            EXPECT_TRUE(env_says("ATR_ELEC_BATTERY", "0")) << r.output;
        }

        // The GPS map: the aircraft at its centre on the runway, which runs
        // grey ahead of it, and the airport's ident in cyan.
        const QImage gps = r.window(kGpsWindow);
        ASSERT_FALSE(gps.isNull()) << r.output;
        const double cx = gps.width() / 2.0, cy = gps.height() * 0.58, px_per_nm = (cy - 24) / 10.0;
        const double ahead = 0.9 * std::min(rw->length_ft / 6076.12, 1.2) * px_per_nm;
        const QPoint on_runway(static_cast<int>(std::lround(cx + std::sin(rw->heading * kDeg) * ahead)),
                               static_cast<int>(std::lround(cy - std::cos(rw->heading * kDeg) * ahead)));
        const QColor grey = gps.pixelColor(on_runway);
        EXPECT_TRUE(grey.red() > 140 && grey.blue() > 150 && std::abs(grey.red() - grey.blue()) < 30) << grey.name().toStdString();
        int cyan = 0;
        for (int y = 0; y < gps.height(); ++y)
            for (int x = 0; x < gps.width(); ++x) {
                const QColor p = gps.pixelColor(x, y);
                if (p.blue() > 180 && p.green() > 160 && p.red() < 140) ++cyan;
            }
        EXPECT_GT(cyan, 10) << "the airport's ident";
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(r.dir);
    }

    // The default start tunes Hamburg's stations: runway 23's ILS, the
    // Hamburg VORTAC and the HOS beacon (checked above for reception).
    const HostRun r = run_simhost("frames 3\nprint var nav1_frequency\nprint var nav2_frequency\nprint var adf_frequency\n"
                                  "print var nav1_course\nprint var nav2_signal\nprint var adf_signal\n",
                                  "start-host", {"--model"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.var("nav1_frequency"), 0x1150) << r.output;  // IHHW 111.50
    EXPECT_EQ(r.var("nav2_frequency"), 0x1310);              // HAM 113.10
    EXPECT_EQ(r.var("adf_frequency"), 0x0339);               // HOS 339
    EXPECT_GE(r.var("nav2_signal"), 1);
    EXPECT_GE(r.var("adf_signal"), 1);

    // An airport or runway the database does not know ends the run at once, saying why.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--model", "--airport", "QQQQ"},
                                                std::vector<std::string>{"--model", "--airport", "EDDH", "--runway", "99"}}) {
        const HostRun b = run_simhost("frames 1\n", "start-host", bad);
        EXPECT_NE(b.status, 0);
        EXPECT_NE(b.output.find("simhost: cannot start the flight: no "), std::string::npos) << b.output;
    }
}

}  // namespace
