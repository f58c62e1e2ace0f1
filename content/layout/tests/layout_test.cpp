// The laid-out simulator root holds what the programs look for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/winsys/registry.h"

namespace {

namespace fs = std::filesystem;

// The environment variable wins over the built-in folder; one that is set but empty counts as not
// set.
fs::path simroot() {
  const char* env = std::getenv("AV_SIMROOT");
  return env && *env ? fs::path(env) : fs::path(AV_SIMROOT_DIR);
}

std::string lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
  // be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// section -> key -> value, names lower-cased, as the profile functions match them.
using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Lower-cases section and key names but keeps values as written, without trimming blanks. Sections
// of the same name merge, and the last of several equal keys wins. Keys before the first section
// go under an empty name. A file that cannot be opened gives an empty map, which the section
// checks then report.
Ini read_ini(const fs::path& p) {
  Ini ini;
  std::ifstream in(p);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line.front() == '[') {
      // For "[fltsim.0]" the bracket is found at 9, so 8 characters from position 1 give
      // "fltsim.0".
      section = lower(line.substr(1, line.find(']') - 1));
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      // Only the first '=' splits the line; later ones stay in the value.
      ini[section][lower(line.substr(0, eq))] = line.substr(eq + 1);
    }
  }
  return ini;
}

struct Model {
  const char* folder;
  int stations;
};

// The aircraft folders of the load editor's twelve models and the station
// count its save writes (holds and crew stations, then one per seat row).
constexpr Model kModels[] = {
    {"ATR 42-300 Aerovane Pro", 17},   {"ATR 42-500 Aerovane Pro", 18},    {"ATR 72-200 Aerovane Pro", 22},
    {"ATR 72-200_72 Aerovane Pro", 25}, {"ATR 72-200F Aerovane Pro", 15},  {"ATR 72-212 Aerovane Pro", 23},
    {"ATR 72-500 Aerovane Pro", 23},   {"BAe 146-200 Aerovane Pro", 24},   {"BAe 146-300 Aerovane Pro", 27},
    {"BAe 146-300QT Aerovane Pro", 13}, {"Airbus A319 Aerovane Pro", 30},  {"Airbus A320 Aerovane Pro", 31},
};

TEST(Layout, MarkerFileAndFoldersExist) {
  EXPECT_TRUE(fs::is_regular_file(simroot() / "FS9.exe"));
  const fs::path nav = simroot() / "Skyrail Software" / "Waypoint Navigator";
  for (const fs::path& d : {simroot() / "Gauges", simroot() / "Sound" / "Zelta", simroot() / "Aircraft" / "Zelta",
                            nav / "Data", nav / "Help", nav / "Tutorials" / "wavs", nav / "Saved Plans"})
    EXPECT_TRUE(fs::is_directory(d)) << d;
  int image_sets = 0;
  // Each match adds 1, so the check below fails both for no image set and for a second one.
  for (const auto& e : fs::directory_iterator(nav)) image_sets += e.path().filename().string().starts_with("Images.");
  EXPECT_EQ(image_sets, 1);
}

// Checks the declared count against the table and then against the keys themselves. With 17
// stations, station_load.0 to station_load.16 must exist and station_load.17 must not. The count()
// assertions stand before at() because at() throws on a missing name.
TEST(Layout, EveryModelHasWeightsAndAsManyStationLoadsAsItDeclares) {
  for (const Model& m : kModels) {
    SCOPED_TRACE(m.folder);
    const fs::path cfg = simroot() / "Aircraft" / m.folder / "aircraft.cfg";
    ASSERT_TRUE(fs::exists(cfg));
    const Ini ini = read_ini(cfg);
    ASSERT_TRUE(ini.count("weight_and_balance"));
    const auto& wb = ini.at("weight_and_balance");
    ASSERT_TRUE(wb.count("empty_weight"));
    EXPECT_GT(std::stod(wb.at("empty_weight")), 20000.0);
    EXPECT_GT(std::stoi(wb.at("max_gross_weight")), std::stoi(wb.at("empty_weight")));
    ASSERT_TRUE(wb.count("max_number_of_stations"));
    const int n = std::stoi(wb.at("max_number_of_stations"));
    EXPECT_EQ(n, m.stations);
    // The readers that count keys up to the first missing one see the same n.
    for (int i = 0; i < n; ++i) {
      const std::string key = "station_load." + std::to_string(i);
      ASSERT_TRUE(wb.count(key)) << key;
      // stoi stops at the first comma, so this reads the leading number alone; the next check
      // makes sure that more fields follow it.
      EXPECT_GE(std::stoi(wb.at(key)), 0) << key;
      EXPECT_NE(wb.at(key).find(','), std::string::npos) << key;
    }
    EXPECT_FALSE(wb.count("station_load." + std::to_string(n)));
    EXPECT_TRUE(ini.count("fltsim.0"));
    EXPECT_TRUE(ini.count("generalenginedata"));
  }
}

// Must stay the same text as the key in register_sim_root.cpp, or these tests look in a different
// place from the one the tool writes.
constexpr const char* kSimKey = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";

TEST(Layout, RegistryNamesTheRootAsTheSimulatorFolder) {
  const ws::RegistryStore store(simroot() / "registry.ini");
  const auto path = store.get_string(ws::RegRoot::local_machine, kSimKey, "Exe Path");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->back(), '/');
  // Compares the folders themselves and not their spelling, so the closing slash or a symbolic
  // link makes no difference. Both must exist.
  EXPECT_TRUE(fs::equivalent(fs::path(*path), simroot()));
  EXPECT_TRUE(fs::is_regular_file(fs::path(*path) / "FS9.exe"));
}

// Runs the real tool on a scratch root that already has three values: one under another root key,
// one beside "Exe Path", and an old "Exe Path". Only the last may change.
TEST(Layout, RegisteringTouchesNoOtherValue) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("layout_registry_" + std::to_string(::getpid()));
  fs::create_directories(root);
  ws::RegistryStore store(root / "registry.ini");
  ASSERT_TRUE(store.set_string(ws::RegRoot::current_user, "Software\\Norvelle\\Aerovane Professional\\2.0\\General",
                               "FSPath", "C:\\Sim\\"));
  ASSERT_TRUE(store.set_string(ws::RegRoot::local_machine, kSimKey, "Other", "kept"));
  ASSERT_TRUE(store.set_string(ws::RegRoot::local_machine, kSimKey, "Exe Path", "C:\\Old\\"));
  // The quotes keep a path with blanks together as one argument in the shell.
  const std::string command = std::string("\"") + REGISTER_SIM_ROOT + "\" --root \"" + root.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The tool wrote the file from another process, so this relies on the store object reading the
  // new contents and not only what it set itself. The expected value is the root with the slash
  // that the tool adds.
  EXPECT_EQ(store.get_string(ws::RegRoot::local_machine, kSimKey, "Exe Path"), root.string() + "/");
  EXPECT_EQ(store.get_string(ws::RegRoot::local_machine, kSimKey, "Other"), "kept");
  EXPECT_EQ(store.get_string(ws::RegRoot::current_user, "Software\\Norvelle\\Aerovane Professional\\2.0\\General",
                             "FSPath"),
            "C:\\Sim\\");
  fs::remove_all(root);
}

}  // namespace
