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
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "navcomputer/navdata/records.h"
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

// Every simulator variable the module reads on the ground, pinned, with
// what the simulator gives it for the default start (Hamburg 23, powered,
// engines at ground idle, held on the toe brakes).  A variable the module
// starts reading is refused until it is listed here with its value.
struct SimVar {
    std::uint32_t token;
    double lo, hi;
};
constexpr SimVar kParked[] = {
    {2, 4100, 4170},          // ground elevation, metres x 256: the field's 53 ft
    {4, 0, 59}, {5, 0, 59}, {6, 0, 23}, {7, 0, 59},  // the clock
    {8, 0, 0},
    {11, 0, 0}, {14, 0, 0}, {15, 0, 0},  // strobes, landing lights off on the ground
    {16, 0x0339, 0x0339},     // ADF: the HOS beacon
    {18, 0, 0},
    {20, 1, 255},             // ADF signal
    {21, 0, 1}, {26, 0, 1}, {29, 0, 1}, {33, 0, 1}, {37, 0, 1},  // station idents heard
    {23, 0x1810, 0x1810},     // COM 1
    {24, 0x1150, 0x1150},     // NAV 1: runway 23's ILS, 111.50
    {27, 0x1310, 0x1310},     // NAV 2: the Hamburg VORTAC, 113.10
    {31, 0, 0}, {35, 5, 10},  // DME: none with the ILS, the VORTAC's
    {38, 0x1200, 0x1200},     // transponder
    {39, 0, 360},             // ADF bearing
    {40, -5, 5},              // on the localiser's course
    {41, -127, -100},         // below the glide path on the runway
    {43, 1, 1}, {44, 1, 1},   // TO; a localiser
    {45, 225, 227}, {46, 0xC4, 0xC4}, {49, 200, 255},  // NAV 1 course, flags, signal
    {55, 5, 5}, {58, 200, 255}, {59, 0, 360},          // NAV 2 flags, signal, bearing
    {60, 1, 1},               // on the ground
    {61, 0, 0},               // at rest
    {63, 32000, 32000},       // VMO 250 kt
    {64, 0, 0}, {65, 0, 0}, {67, 0, 0}, {68, 0, 0}, {69, 0, 0},
    {71, 5.9605e6, 5.9607e6}, {72, 7.8184e12, 7.8187e12},  // at the threshold
    {73, 16, 16.3}, {74, 52.5, 53.5},  // the field's elevation
    {75, 1013.2, 1013.3}, {76, 29.92, 29.92},
    {78, 0, 0}, {80, 0, 0},
    {81, 225, 227}, {82, 3, 6}, {86, 230, 231},  // lined up: 230 true, variation 4 E
    {103, 0, 0}, {109, 4000, 4000}, {114, 0, 0}, {116, 60, 60},  // autopilot off, cleared to 4000 ft; its speed as the module set it
    {123, 0, 1},              // the module's thrust targets act (the flight model's)
    {128, 0, 0}, {163, 0, 0}, // power levers at ground idle
    {129, 16384, 16384}, {164, 16384, 16384},  // condition levers as the module sets them
    {138, 320, 330}, {173, 320, 330},  // fuel flow, lb/h, as the engines burn it: 148 kg/h
    {147, 6000, 6700}, {182, 6000, 6700},  // oil warm
    {290, 0, 0}, {292, 822, 822}, {298, 822, 822},  // tank capacities: no centre tank
    {303, 399, 400}, {304, 399, 400}, {305, 0, 0}, {306, 6.7, 6.7},
    {323, 0, 0},              // parking brake off: lined up, on the toe brakes
    {328, 0, 0}, {329, 0, 0}, // flaps up
    {331, 1, 1}, {332, 16383, 16383}, {333, 16383, 16383}, {334, 16383, 16383},  // gear down
    {341, 14.8, 15}, {350, 0.0578, 0.0585},  // the standard atmosphere at 53 ft
    {343, 0, 0}, {344, 0, 0}, // calm
    {354, 0, 0},
    {364, 1, 1}, {368, 1, 1}, {369, 0, 0},  // battery, beacon on, taxi lights off
    {550, 0, 360},            // NAV 1 bearing
    {558, 0, 0}, {568, 0, 0}, {559, 1, 1}, {569, 1, 1}, {560, 0.4, 1}, {570, 0.4, 1},  // levers (fuel on)
    {562, 12400, 12600}, {572, 12400, 12600},  // oil pressure 42 psi
    {614, 0, 0},              // no height over the ground
    {617, 0x2170, 0x2170},
    {619, 1, 1}, {620, 0, 0}, {621, 0, 0},  // navigation lights on
    {624, 62, 62}, {625, 62, 62}, {626, 62, 62}, {643, 62, 62}, {644, 62, 62}, {645, 62, 62},  // NH ground idle
    {629, 0.08, 0.08}, {648, 0.08, 0.08},  // torque 8 %
    {631, 1340, 1360}, {650, 1340, 1360},  // ITT 477 C
    {638, 320, 330}, {657, 320, 330},      // fuel flow: 148 kg/h in both model modes
    {701, 0.699, 0.701}, {709, 0.699, 0.701},  // NP 70 % at ground idle, whatever the condition lever
    {740, 1, 1}, {773, 1, 1}, // avionics, electrical master
    {783, 0, 0}, {784, 0, 0}, {785, 0, 0}, {787, 0, 0}, {788, 0, 0},
    {792, 0, 0}, {793, 0, 0}, {794, 0, 0},
    {832, 0, 0}, {848, 0, 0}, {866, 0, 0}, {868, 0, 0}, {869, 0, 0},
    {870, 0x2430, 0x2430}, {871, 0x2250, 0x2250}, {872, 0x1095, 0x1095}, {873, 0x1150, 0x1150},
    {874, 1, 1}, {875, 0, 0}, {876, 0, 0},  // COM 1 transmits
    {881, 0, 0},
    {1005, 226, 226},         // the heading bug on the runway's heading
};

// What may lie where the stand-in's airport file should: a file it cannot
// take is named with the reason and gives no airports; records with a
// position off the earth are left out and counted aloud.
TEST(MainJobStart, HostileAirportFilesAreNamed) {
    namespace fs = std::filesystem;
    std::string good;
    {
        std::ifstream in(simhost::airport_file(simroot()), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 10 * nc::AirportRecord::size);
    std::string off_earth = good.substr(0, 3 * nc::AirportRecord::size);
    for (std::size_t i = 0; i < nc::AirportRecord::size; ++i) off_earth[nc::AirportRecord::size + i] = '\x7f';
    const auto write = [](std::string bytes) {
        return [bytes](const fs::path& f) { std::ofstream(f, std::ios::binary) << bytes; };
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* told;  // "" none
        std::size_t airports;
    };
    const Case cases[] = {
        {"folder", [](const fs::path& f) { fs::create_directories(f); }, "refused: is a folder", 0},
        {"FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "refused: is not a regular file", 0},
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "refused: is not a regular file", 0},
        {"empty", write(""), "refused: holds no records", 0},
        {"truncated", write(good.substr(0, good.size() - 1)), "refused: ends in a truncated record", 0},
        {"off the earth", write(off_earth), "1 airport or runway records with a position off the earth left out", 2},
        {"sound", write(good.substr(0, 3 * nc::AirportRecord::size)), "", 3},
    };
    const fs::path base = fs::temp_directory_path() / ("simhost-airports-" + std::to_string(::getpid()));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = base / std::to_string(++n);  // a table is read once a root
        fs::create_directories(simhost::navdata_folder(root));
        c.make(simhost::airport_file(root));
        ::testing::internal::CaptureStderr();
        const auto table = simhost::AirportTable::load(root);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(table->airports().size(), c.airports);
        if (*c.told == '\0') {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
            EXPECT_NE(told.find("simhost: "), std::string::npos) << told;
        }
    }
    fs::remove_all(base);
}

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
        {"high and west, cold and dark", {"--model", "--airport", "MMMX", "--cold-and-dark"}, "MMMX", "", false},
        {"the flight model, cold and dark", {"--flight-model", "--airport", "LSZH", "--cold-and-dark"}, "LSZH", "", false},
    };
    const char* const printed[] = {"latitude", "longitude", "heading_true", "heading_magnetic", "magnetic_variation",
                                   "altitude", "altitude_metres", "ground_elevation", "height_above_ground", "on_ground",
                                   "parking_brake", "ground_speed", "battery_master", "engine1_n1", "engine2_n1",
                                   "engine1_torque", "propeller1_speed", "nav1_frequency", "adf_frequency", "nav1_signal",
                                   "nav2_signal", "adf_signal", "max_speed", "outside_temperature", "350", "mixture1",
                                   "mixture2", "propeller1", "propeller2", "autopilot_heading"};
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream s;
        s << "frames 10\nwait 2000\nopen " << kGpsWindow << "\nframes 2\n";
        for (const char* v : printed) s << "print var " << v << "\n";
        s << "print env ATR_ELEC_BATTERY\nprint env ATR_ELEC_GEN1\nprint env ATR_MSYS_APLT_HDG\nprint drawn PFD\n";
        const HostRun r = run_simhost(s.str(), "start-host", c.options);
        ASSERT_EQ(r.status, 0) << r.output;

        // On the threshold of the runway it names, lined up, at rest on the ground.
        const simhost::Airport* a = airports->find(c.airport);
        ASSERT_NE(a, nullptr);
        const std::string said = "simhost: the flight starts at " + std::string(c.airport) + " runway ";
        const auto at = r.output.find(said);
        ASSERT_NE(at, std::string::npos) << r.output;
        const std::string named = r.output.substr(at + said.size(), r.output.find(',', at) - at - said.size());
        const simhost::Runway* rw = a->runway(named);
        ASSERT_NE(rw, nullptr) << named;
        if (*c.runway) {
            EXPECT_EQ(rw, a->runway(c.runway)) << named;
        }
        EXPECT_NE(r.output.find(c.powered ? "powered, engines at ground idle" : "cold and dark"), std::string::npos);
        const double lat = r.var("latitude") * kLatUnit;
        double lon = r.var("longitude") * kLonUnit;
        if (lon > 180) lon -= 360;
        // (The printed variables carry six digits: a few hundredths of a mile.)
        EXPECT_LT(std::hypot(lat - rw->lat, (lon - rw->lon) * std::cos(lat * kDeg)) * 60.0, 0.05) << lat << " " << lon;
        EXPECT_NEAR(r.var("heading_true"), rw->heading, 0.01);
        EXPECT_NEAR(std::remainder(r.var("heading_true") - r.var("magnetic_variation") - r.var("heading_magnetic"), 360.0), 0, 0.01);
        EXPECT_NEAR(r.var("altitude"), a->elevation_ft, 0.5);
        EXPECT_NEAR(r.var("altitude_metres"), a->elevation_ft * 0.3048, 0.2);
        EXPECT_NEAR(r.var("ground_elevation") / 256.0, a->elevation_ft * 0.3048, 0.2);
        EXPECT_LT(r.var("height_above_ground"), 0.5);
        EXPECT_EQ(r.var("on_ground"), 1);
        EXPECT_EQ(r.var("parking_brake"), c.powered ? 0 : 32767);  // lined up on the toe brakes, or parked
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
        // The heading bug on the runway's heading, as the courses are, in the
        // simulator and in the module (1 to 360).
        const long bug = std::lround(std::fmod(r.var("heading_magnetic") + 359.5, 360.0) + 0.5);
        EXPECT_NEAR(r.var("autopilot_heading"), static_cast<double>(bug), 0.5);
        EXPECT_TRUE(env_says("ATR_MSYS_APLT_HDG", std::to_string(bug).c_str())) << bug << "\n" << r.output;
        // The PFD: its decision height shown, its DH alert out on the ground
        // (one "DH", the label; the alert would be a second).
        std::size_t dh = 0;
        for (auto at = r.output.find("\"DH\""); at != std::string::npos; at = r.output.find("\"DH\"", at + 1)) ++dh;
        EXPECT_EQ(dh, c.powered ? 1u : 0u) << r.output;
        if (c.powered) {
            EXPECT_EQ(r.var("battery_master"), 1);
            EXPECT_NEAR(r.var("engine1_n1"), 62, 0.5);
            EXPECT_NEAR(r.var("engine2_n1"), 62, 0.5);
            EXPECT_NEAR(r.var("propeller1_speed"), 0.7, 0.002);  // AUTO, or the lever full: 70 % at ground idle
            EXPECT_NEAR(r.var("engine1_torque"), 0.08, 0.01);
            EXPECT_TRUE(env_says("ATR_ELEC_BATTERY", "1")) << r.output;
            EXPECT_TRUE(env_says("ATR_ELEC_GEN1", "1")) << r.output;
            EXPECT_GT(r.var("mixture1"), 0.4);  // the condition levers at AUTO, fuel on
            EXPECT_GT(r.var("mixture2"), 0.4);
        } else {
            EXPECT_EQ(r.var("battery_master"), 0);
            EXPECT_EQ(r.var("engine1_n1"), 0);
            // A dead aircraft's condition levers at fuel shut-off (the
            // propellers feathered), from where no start lights an engine.
            EXPECT_EQ(r.var("mixture1"), 0);
            EXPECT_EQ(r.var("mixture2"), 0);
            EXPECT_EQ(r.var("propeller1"), -0.25);
            EXPECT_EQ(r.var("propeller2"), -0.25);
            EXPECT_EQ(r.var("engine1_torque"), 0);
            EXPECT_TRUE(env_says("ATR_ELEC_BATTERY", "0")) << r.output;
        }

        // The GPS map: the aircraft at its centre on the runway, which runs
        // grey ahead of it, and the airport's ident in cyan; in a dead
        // aircraft the unit's screen is black.
        const QImage gps = r.window(kGpsWindow);
        ASSERT_FALSE(gps.isNull()) << r.output;
        if (!c.powered) {
            int lit = 0;
            for (int y = 0; y < gps.height(); ++y)
                for (int x = 0; x < gps.width(); ++x) lit += qGray(gps.pixel(x, y)) > 90;
            EXPECT_EQ(lit, 0) << "the GPS lit without power";
            continue;
        }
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
    const std::pair<std::vector<std::string>, std::string> bad_starts[] = {
        {{"--model", "--airport", "QQQQ"}, "simhost: --airport QQQQ: no airport QQQQ"},
        {{"--model", "--airport", "EDDH", "--runway", "99"}, "simhost: --runway 99: no runway 99 at EDDH"}};
    for (const auto& [bad, why] : bad_starts) {
        const HostRun b = run_simhost("frames 1\n", "start-host", bad);
        EXPECT_NE(b.status, 0);
        EXPECT_NE(b.output.find(why), std::string::npos) << b.output;
    }
}

// The options editor's cold and dark start (ColdDark=1 in the simulator
// folder's options file) starts the flight as --cold-and-dark does, and the
// start-up line says so; ColdDark=0 (or 2) starts it powered.  Each run has
// a root of its own: links to the laid-out root's folders beside its own
// options file.
TEST(MainJobStart, TheOptionsFilesColdAndDarkStartIsTheOneMadeAndSaid) {
    namespace fs = std::filesystem;
    const fs::path laid_out = simroot();
    const fs::path root = fs::temp_directory_path() / ("start-options-root-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const fs::directory_entry& e : fs::directory_iterator(laid_out))
        if (e.path().filename() != "ZELTA_ATR.CFG") fs::create_symlink(e.path(), root / e.path().filename());
    const char* before = std::getenv("AV_SIMROOT");
    const std::string kept = before != nullptr ? before : "";
    ::setenv("AV_SIMROOT", root.c_str(), 1);
    const struct {
        const char* option;
        bool dark;
    } cases[] = {{"ColdDark=1", true}, {"ColdDark=0", false}, {"ColdDark=2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        std::ofstream(root / "ZELTA_ATR.CFG", std::ios::trunc) << "[General]\r\n" << c.option << "\r\n";
        const HostRun r = run_simhost("frames 10\nwait 2000\nprint var battery_master\nprint var engine1_n1\n"
                                      "print var mixture1\nprint var parking_brake\n",
                                      "start-options", {"--model", "--airport", "EDDF"});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.dark ? ", cold and dark, parking brake set" : ", powered, engines at ground idle"),
                  std::string::npos)
            << r.output;
        // The start-up line says the one start made, never the other.
        const auto line_at = r.output.find("simhost: the flight starts at ");
        ASSERT_NE(line_at, std::string::npos) << r.output;
        const std::string start_line = r.output.substr(line_at, r.output.find('\n', line_at) - line_at);
        EXPECT_EQ(start_line.find(c.dark ? "powered" : "cold and dark"), std::string::npos) << start_line;
        // A value the switch does not take is named with its file and line.
        if (std::string_view(c.option) == "ColdDark=2") {
            EXPECT_NE(r.output.find("ZELTA_ATR.CFG line 2: [General] ColdDark=2: not 0 or 1"), std::string::npos)
                << r.output;
        }
        EXPECT_EQ(r.var("battery_master"), c.dark ? 0 : 1);
        EXPECT_EQ(r.var("engine1_n1") > 60, !c.dark);
        EXPECT_EQ(r.var("mixture1") > 0.4, !c.dark);
        EXPECT_EQ(r.var("parking_brake"), c.dark ? 32767 : 0);
    }
    if (before != nullptr) ::setenv("AV_SIMROOT", kept.c_str(), 1);
    else ::unsetenv("AV_SIMROOT");
    fs::remove_all(root);
}

TEST(MainJobStart, EveryVariableTheModuleReadsHoldsTheSimulatorsValueInEachModelMode) {
    std::ostringstream s;
    s << "frames 10\nwait 3000\n";
    for (int w : {20, 21, 22, 23, 24, 25, 26, 27, 50, 51, 52, 53}) s << "open " << w << "\n";
    s << "frames 10\nwait 3000\nprint reads\n";
    for (const SimVar& v : kParked) s << "print var " << v.token << "\n";
    std::set<std::uint32_t> listed;
    for (const SimVar& v : kParked) listed.insert(v.token);
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--runway", "23"}, std::vector<std::string>{"--model"}, std::vector<std::string>{"--flight-model"}}) {
        SCOPED_TRACE(mode.front());
        const HostRun r = run_simhost(s.str(), "start-vars", mode);
        ASSERT_EQ(r.status, 0) << r.output;
        const auto at = r.output.find("reads ");
        ASSERT_NE(at, std::string::npos) << r.output;
        std::istringstream reads(r.output.substr(at + 6, r.output.find('\n', at) - at - 6));
        std::set<std::uint32_t> read;
        for (std::uint32_t t = 0; reads >> t;) read.insert(t);
        for (const std::uint32_t t : read) EXPECT_TRUE(listed.contains(t)) << "the module reads " << t << ": list it with its value";
        for (const SimVar& v : kParked) {
            EXPECT_TRUE(read.contains(v.token)) << v.token << " is no longer read";
            const double value = r.var(std::to_string(v.token));
            EXPECT_TRUE(value >= v.lo && value <= v.hi) << v.token << " = " << value << ", not " << v.lo << " to " << v.hi;
        }
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(r.dir);
    }
}

}  // namespace
