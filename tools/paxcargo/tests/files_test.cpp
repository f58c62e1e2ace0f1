// The files against copies of the laid-out aircraft configurations: folder
// search, load file, empty weight, saves and what the gauge reads back.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <sstream>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/model_options.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"
#include "platform/winsys/name_text.h"
#include "platform/winsys/registry.h"
#include "platform/winsys/tests/small_fs.h"
#include "platform/winsys/tests/unprivileged.h"
#include "tools/paxcargo/files.h"
#include "tools/paxcargo/tests/fixture.h"

namespace paxcargo {
namespace {

using test::TempRoot;
namespace fs = std::filesystem;

constexpr const char* kSimKey = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";

std::string station(const fs::path& cfg, int n) {
    return ws::profile_value(cfg.string(), "WEIGHT_AND_BALANCE", "station_load." + std::to_string(n)).value_or("<none>");
}

// Lines of a file other than its station loads.
std::string other_lines(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("station_load.", 0) != 0) out += line + "\n";
    return out;
}

ModelLoad full_load(const TempRoot& t, int model) {
    ModelLoad load = LoadModel(t.sim(), model);
    EXPECT_TRUE(load.ok) << load.message;
    FillFull(load.config, *find_model(model));
    UpdateWeights(load.config, *find_model(model));
    return load;
}

TEST(CfgText, CommentsAndTailsOfStationValues) {
    EXPECT_EQ(StripCfgComment("  24690.0 // basic"), "24690.0");
    EXPECT_EQ(StripCfgComment("24690.0"), "24690.0");
    EXPECT_EQ(StripCfgComment("// all comment"), "");
    EXPECT_EQ(KeepFromComma("170, 11, -1.5, 0.0 // pilot"), ", 11, -1.5, 0.0 // pilot");
    EXPECT_EQ(KeepFromComma("170"), "");
    const struct {
        std::optional<std::string> old;
        const char* expected;
    } cases[] = {{"170, 11, -1.5, 0.0 // pilot", "185, 11, -1.5, 0.0 // pilot"},
                 {std::nullopt, "185"},
                 {"170", "185"},
                 {"170 // pilot", "185"},
                 {"", "185"}};
    for (const auto& c : cases) EXPECT_EQ(StationValue(c.old, 185), c.expected) << c.old.value_or("<missing>");
    ws::IniDocument doc("[Weight_And_Balance]\r\nstation_load.0 = 170, 11 // pilot\r\n");
    ASSERT_TRUE(WriteStationLoad(doc, "station_load.0", 185));
    ASSERT_TRUE(WriteStationLoad(doc, "station_load.1", 0));
    EXPECT_EQ(doc.bytes(), "[Weight_And_Balance]\r\nstation_load.0 = 185, 11 // pilot\r\nstation_load.1=0\r\n");
    EXPECT_EQ(ModelSectionName(3), "ATR 72-200/72");
    EXPECT_EQ(ModelSectionName(12), "");
    EXPECT_EQ(ModelSectionName(-1), "");
}

TEST(Saves, AtrFullWithDefaultsWritesEveryStationAndKeepsTheRest) {
    TempRoot t;
    const std::string before = test::read(t.cfg(0));
    const ModelLoad load = full_load(t, 0);
    ASSERT_TRUE(SaveModel(load.config, t.sim(), 0).ok);
    const std::string after = test::read(t.cfg(0));
    const int expected[] = {370, 185, 185, 1587, 1191, 741, 741, 741, 741, 741, 741, 741, 741, 741, 741, 741, 370};
    for (int n = 0; n < 17; ++n) {
        const std::string old_value = ws::IniDocument(before).get("WEIGHT_AND_BALANCE", "station_load." + std::to_string(n)).value();
        EXPECT_EQ(station(t.cfg(0), n), std::to_string(expected[n]) + KeepFromComma(old_value)) << n;
    }
    EXPECT_NE(station(t.cfg(0), 5).find("// row 1"), std::string::npos);
    EXPECT_EQ(station(t.cfg(0), 17), "<none>");
    EXPECT_EQ(other_lines(after), other_lines(before));
    EXPECT_NE(after.find("\r\n"), std::string::npos);
}

TEST(Saves, RowStationsOfTheOddModels) {
    TempRoot t;
    const struct {
        int model;
        int station;
        int pounds;
        int count;  // station keys afterwards
    } cases[] = {{10, 5, 827, 30},    // A319: the third hold (375 kg) at 5
                 {10, 6, 1111, 30},   // A319: first row, six seats of 84 kg
                 {9, 1, 2646, 13},    // Quiet Trader: unit 1200 kg from station 1
                 {9, 12, 2646, 13},
                 {3, 24, 370, 25},    // 72-200/72: row 20, two seats
                 {4, 14, 1742, 15}};  // freighter: tenth unit, 790 kg
    for (const auto& c : cases) {
        SCOPED_TRACE(find_model(c.model)->item);
        const ModelLoad load = full_load(t, c.model);
        ASSERT_TRUE(SaveModel(load.config, t.sim(), c.model).ok);
        EXPECT_EQ(ws::leading_int(station(t.cfg(c.model), c.station)), c.pounds);
        EXPECT_EQ(station(t.cfg(c.model), c.count), "<none>");
        EXPECT_NE(station(t.cfg(c.model), c.count - 1), "<none>");
    }
}

TEST(Saves, GaugeReadsTheSavedZeroFuelWeight) {
    TempRoot t;
    ModelLoad load = full_load(t, 6);  // ATR 72-500
    EXPECT_EQ(UpdateWeights(load.config, *find_model(6)).lZFW, "20126 kg / 44370 lbs");
    ASSERT_TRUE(SaveModel(load.config, t.sim(), 6).ok);
    const fs::path previous = fs::current_path();
    fs::current_path(t.root);
    gp::AircraftState s{};
    s.ATR_MSYS_MODEL = gp::kModel72500;
    EXPECT_EQ(gp::read_zero_fuel_weight(s), 20127);
    fs::current_path(previous);
}

// A save writes aircraft.cfg, then Loadsheet.dat.  A kill between the two
// leaves them apart: the next load names it; whole saves say nothing.
TEST(Saves, ASaveCutBetweenItsTwoFilesIsNamedAtTheNextLoad) {
    const struct {
        const char* what;
        bool cfg_new, sheet_new;
        bool told;
    } cases[] = {
        {"killed before both", false, false, false},
        {"killed between the two", true, false, true},
        {"both written", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot t;
        ModelLoad old_load = LoadModel(t.sim(), 0);
        ASSERT_TRUE(SaveModel(old_load.config, t.sim(), 0).ok);  // the old load, both files
        const std::string old_cfg = test::read(t.cfg(0)), old_sheet = test::read(LoadsheetPath(t.sim()));
        const ModelLoad full = full_load(t, 0);
        ASSERT_TRUE(SaveModel(full.config, t.sim(), 0).ok);
        if (!c.cfg_new) std::ofstream(t.cfg(0), std::ios::binary) << old_cfg;
        if (!c.sheet_new) std::ofstream(LoadsheetPath(t.sim()), std::ios::binary) << old_sheet;
        const ModelLoad next = LoadModel(t.sim(), 0);
        ASSERT_TRUE(next.ok);
        EXPECT_EQ(next.message.find("Loadsheet.dat") != std::string::npos, c.told) << next.message;
        if (c.told) {
            EXPECT_NE(next.message.find(t.cfg(0).string()), std::string::npos) << next.message;
        }
    }
}

TEST(Saves, FailuresLeaveFilesWholeAndSayWhich) {
    TempRoot t;
    const ModelLoad load = full_load(t, 0);
    const std::string before = test::read(t.cfg(0));

    ws::inject_write_fault(ws::WriteFault::fail_rename);
    SaveResult r = SaveModel(load.config, t.sim(), 0);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(t.cfg(0).string()), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("Nothing was saved"), std::string::npos);
    EXPECT_EQ(test::read(t.cfg(0)), before);
    EXPECT_FALSE(fs::exists(t.loadsheet()));

    // A load file that cannot be written is found before anything is
    // written (a folder in its place: a refused write even for root).
    fs::create_directories(t.loadsheet());
    r = SaveModel(load.config, t.sim(), 0);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("Loadsheet.dat"), std::string::npos);
    EXPECT_EQ(test::read(t.cfg(0)), before);
    fs::remove(t.loadsheet());

    // No Aircraft\Zelta: nothing is written.
    TempRoot bare(false);
    const std::string bare_before = test::read(bare.cfg(0));
    r = SaveModel(load.config, bare.sim(), 0);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("Loadsheet.dat"), std::string::npos);
    EXPECT_EQ(test::read(bare.cfg(0)), bare_before);
    EXPECT_FALSE(fs::exists(bare.root / "Aircraft" / "Zelta"));

    // A save never creates an aircraft.cfg.
    fs::remove(bare.cfg(2));
    r = SaveModel(load.config, bare.sim(), 2);
    EXPECT_EQ(r.message, "Aircraft.cfg file not found!");
    EXPECT_FALSE(fs::exists(bare.cfg(2)));
}

// A save on a full disk (a small file system of its own, filled) or under a
// file-size limit says which file it could not write and the system's
// reason, and both files keep their bytes.
TEST(Saves, AFullDiskOrASizeLimitIsToldWithTheReasonAndKeepsBothFiles) {
    const struct {
        const char* what;
        bool full_disk;  // else a file-size limit
        const char* reason;
    } cases[] = {{"full disk", true, "No space left on device."}, {"size limit", false, "File too large."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path mount = fs::temp_directory_path() / ("paxfull" + std::to_string(::getpid()));
        fs::create_directories(mount);
        const test_fs::ChildEnd end = test_fs::inChild([&] {
            if (c.full_disk && !test_fs::smallTmpfs(mount.c_str(), "4m")) return test_fs::kSkipped;
            ::setenv("TMPDIR", mount.c_str(), 1);
            TempRoot t;
            ModelLoad load = LoadModel(t.sim(), 0);
            if (!load.ok || !SaveModel(load.config, t.sim(), 0).ok) return 2;
            const std::string cfg = test::read(t.cfg(0)), sheet = test::read(t.loadsheet());
            FillFull(load.config, *find_model(0));
            UpdateWeights(load.config, *find_model(0));
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{1024, 1024};
            if (c.full_disk) test_fs::fill(mount);
            else if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 3;
            const SaveResult r = SaveModel(load.config, t.sim(), 0);
            std::fprintf(stderr, "%s\n", r.message.c_str());
            if (r.ok) return 4;
            if (test::read(t.cfg(0)) != cfg || test::read(t.loadsheet()) != sheet) return 5;
            return r.message.find("\"" + ws::name_text(t.cfg(0).string()) + "\"! ") != std::string::npos ? 0 : 6;
        });
        fs::remove_all(mount);
        if (end.exited && end.code == test_fs::kSkipped) GTEST_SKIP() << "no private tmpfs (needs root)";
        ASSERT_TRUE(end.exited) << "ended by signal " << end.code;
        EXPECT_EQ(end.code, 0) << end.err;
        EXPECT_NE(end.err.find(c.reason), std::string::npos) << end.err;
        EXPECT_NE(end.err.find("Nothing was saved."), std::string::npos) << end.err;
    }
}

// A read-only aircraft.cfg or load file is refused by its mode, whoever runs
// the editor: nothing is written, the message names the file and says why,
// and both files keep their bytes and their mode.
TEST(Saves, ReadOnlyFilesAreNeverReplaced) {
    TempRoot t;
    const ModelLoad load = full_load(t, 0);
    fs::permissions(t.root / "Aircraft" / "Zelta", fs::perms(0777));
    test::write(t.loadsheet(), "[ATR 42-300]\r\nPaxWeight=90\r\n");
    const std::string cfg_before = test::read(t.cfg(0)), sheet_before = test::read(t.loadsheet());
    const auto refused_naming = [&](const fs::path& file) {
        const SaveResult r = SaveModel(load.config, t.sim(), 0);
        const bool ok = !r.ok && r.message.find(file.string()) != std::string::npos &&
                        r.message.find("read-only") != std::string::npos && test::read(t.cfg(0)) == cfg_before &&
                        test::read(t.loadsheet()) == sheet_before &&
                        fs::status(file).permissions() == fs::perms(0444);
        if (!ok) std::fprintf(stderr, "uid %d: %s\n", static_cast<int>(::geteuid()), r.message.c_str());
        return ok;
    };
    // The ordinary user's own files, in folders that user may write.
    if (::geteuid() == 0)
        for (const fs::path& file : {t.cfg(0), t.loadsheet()}) {
            ASSERT_EQ(::chown(file.c_str(), ws::testing::unprivileged_uid(), ws::testing::unprivileged_gid()), 0);
            fs::permissions(file.parent_path(), fs::perms(0777));
        }
    for (const fs::path& file : {t.cfg(0), t.loadsheet()}) {
        fs::permissions(file, fs::perms(0444));
        EXPECT_TRUE(refused_naming(file)) << file;
        AV_EXPECT_UNPRIVILEGED([&] { return refused_naming(file); });
        fs::permissions(file, fs::perms(0644));
    }
}

// Seat flags beyond the model's map are no passengers: a load file's stray
// flags are dropped on load and written back cleared, so the editor's zero
// fuel weight is the one the gauge reads from the stations.
TEST(LoadFile, FlagsBeyondTheSeatMapAreNoPassengers) {
    TempRoot t;
    test::write(t.loadsheet(), "[ATR 42-300]\r\nSeat_1_1=1\r\nSeat_13_1=1\r\nSeat_2_5=1\r\nSeat_12_1=1\r\n");
    ModelLoad load = LoadModel(t.sim(), 0);  // 12 rows of 4, row 12 seats 1 and 2 blank
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(OccupiedSeats(load.config), 1);
    const WeightTexts texts = UpdateWeights(load.config, *find_model(0));
    EXPECT_EQ(texts.lPaxe, "1 Passengers on board");
    ASSERT_TRUE(SaveModel(load.config, t.sim(), 0).ok);
    for (const char* key : {"Seat_13_1", "Seat_2_5", "Seat_12_1"})
        EXPECT_EQ(ws::profile_value(t.loadsheet().string(), "ATR 42-300", key), "0") << key;
    const fs::path previous = fs::current_path();
    fs::current_path(t.root);
    gp::AircraftState s{};
    s.ATR_MSYS_MODEL = gp::kModel42300;
    const int gauge = gp::read_zero_fuel_weight(s);
    fs::current_path(previous);
    EXPECT_NEAR(load.config.ZFW, gauge, 1.0);  // each side rounds its own pounds
    // A flag set in memory beyond the map (as an older load left it) counts
    // for nothing either.
    load.config.seat(20, 1) = true;
    UpdateWeights(load.config, *find_model(0));
    EXPECT_EQ(OccupiedSeats(load.config), 1);
}

// Names with accents: the editor keeps, writes and shows the folder as the
// user wrote it, and a name outside Windows-1252 still finds its files.
TEST(Folder, AccentedSimulatorFoldersKeepTheirNames) {
    for (const char* name : {"J\xC3\xB6rg FS9", "\xC5\x81\xC3\xB3" "d\xC5\xBA FS9"}) {  // Jörg, Łódź
        TempRoot t(true, name);
        ws::RegistryStore registry(t.registry);
        FolderSearch s{&registry, t.program.string(), [&] { return std::optional<std::string>((t.root / "FS9.exe").string()); }, {}};
        const std::string folder = FindSimulatorFolder(s);
        EXPECT_EQ(folder, ws::name_text(t.root.string()) + "/");
        EXPECT_EQ(ws::profile_value(LoadEditorIniPath(t.program.string()), "Settings", "FS2004"), folder);
        ModelLoad load = LoadModel(folder, 0);
        ASSERT_TRUE(load.ok) << load.message;
        FillFull(load.config, *find_model(0));
        ASSERT_TRUE(SaveModel(load.config, folder, 0).ok);
        EXPECT_EQ(ws::profile_value(t.loadsheet().string(), "ATR 42-300", "Seat_1_1"), "1");
        fs::permissions(t.cfg(0), fs::perms(0444));
        const SaveResult r = SaveModel(load.config, folder, 0);
        EXPECT_NE(r.message.find("\"" + ws::name_text(t.cfg(0).string()) + "\""), std::string::npos) << r.message;
        EXPECT_FALSE(fs::exists(t.base / ws::name_text(name)));  // no folder of the shown name was made
    }
}

TEST(LoadFile, ValuesAndDefaults) {
    TempRoot t;
    test::write(t.loadsheet(),
                "[ATR 42-300]\r\nPaxWeight=500\r\nCargoFwd=0\r\nCargoAft=abc\r\nCrew=-4\r\nSeat_1_1=1\r\nSeat_1_2=7\r\n"
                "Seat_2_1=x\r\nSeat_12_1=1\r\n"
                "[ATR 72-200F]\r\nPaxWeight=abc\r\nFAFront=3\r\nFARear=2\r\n"
                "[ATR 42-500]\r\nCargoFwd=-5\r\nPaxWeight=90\r\n");
    ModelLoad a = LoadModel(t.sim(), 0);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.config.PaxWeight, 84);   // out of range: the default
    EXPECT_EQ(a.config.CargoFwd, 0);     // a stored 0 is 0
    EXPECT_EQ(a.config.CargoAft, 540);   // not a number: the default
    EXPECT_EQ(a.config.Crew, 2);
    EXPECT_EQ(a.config.FAFront, 1);      // missing: the default
    EXPECT_TRUE(a.config.seat(1, 1));
    EXPECT_TRUE(a.config.seat(1, 2));
    EXPECT_FALSE(a.config.seat(2, 1));
    EXPECT_EQ(a.config.DOW, 10285);  // 22675 lb
    UpdateWeights(a.config, *find_model(0));
    EXPECT_FALSE(a.config.seat(12, 1));  // blank cell

    ModelLoad f = LoadModel(t.sim(), kFreighter);
    EXPECT_EQ(f.config.PaxWeight, 790);
    EXPECT_EQ(f.config.FAFront, 0);
    EXPECT_EQ(f.config.FARear, 0);
    ModelLoad b = LoadModel(t.sim(), 1);
    EXPECT_EQ(b.config.CargoFwd, 576);  // out of range: the default
    EXPECT_EQ(b.config.PaxWeight, 90);

    // A saved third hold comes back.
    ModelLoad airbus = LoadModel(t.sim(), 10);
    airbus.config.CargoAft2 = 215;
    ASSERT_TRUE(SaveModel(airbus.config, t.sim(), 10).ok);
    EXPECT_EQ(LoadModel(t.sim(), 10).config.CargoAft2, 215);
    EXPECT_EQ(LoadModel(t.sim(), 0).config.PaxWeight, 84);  // other sections untouched
}

// Every number of a model's section is checked where it is read: a word, a
// decimal comma, a value past its counter, a non-finite one or a key a cut
// file lost is named with the file and line and the default stands; the
// figures are the defaults', never the bad value's.
TEST(LoadFile, BadNumbersAreNamedWithFileAndLineAndNeverReachTheFigures) {
    const std::string saved_atr = [] {
        std::string text = "[ATR 42-300]\r\nPaxWeight=90\r\nCrew=2\r\nFAFront=1\r\nFARear=1\r\nCargoFwd=100\r\n"
                           "CargoAft=200\r\nCargoAft2=0\r\n";
        for (int row = 1; row <= 26; ++row)
            for (int seat = 1; seat <= 6; ++seat)
                text += "Seat_" + std::to_string(row) + "_" + std::to_string(seat) + "=0\r\n";
        return text;
    }();
    const auto with = [&](const std::string& key, const std::string& value) {
        std::string text = saved_atr;
        const std::size_t at = text.find("\n" + key + "=") + 1;
        return text.replace(at, text.find('\r', at) - at, key + "=" + value);
    };
    const struct {
        int model;
        std::string sheet;
        const char* told;  // after the file's name when it starts with "line" or ":"
        std::int32_t TACConfig::*field;
        std::int32_t used;
    } cases[] = {
        {0, with("PaxWeight", "500"), "line 2: [ATR 42-300] PaxWeight=500: out of range 60 to 150, 84 used",
         &TACConfig::PaxWeight, 84},
        {0, with("PaxWeight", "84,5"), "line 2: [ATR 42-300] PaxWeight=84,5: not a whole number, 84 used",
         &TACConfig::PaxWeight, 84},
        {0, with("PaxWeight", "84.5"), "PaxWeight=84.5: not a whole number", &TACConfig::PaxWeight, 84},
        {0, with("PaxWeight", "heavy"), "PaxWeight=heavy: not a whole number", &TACConfig::PaxWeight, 84},
        {0, with("PaxWeight", "inf"), "PaxWeight=inf: not a whole number", &TACConfig::PaxWeight, 84},
        {0, with("PaxWeight", "99999999999"), "PaxWeight=99999999999: not a whole number", &TACConfig::PaxWeight, 84},
        {0, with("PaxWeight", ""), "PaxWeight=: not a whole number", &TACConfig::PaxWeight, 84},
        {0, with("Crew", "-4"), "line 3: [ATR 42-300] Crew=-4: out of range 2 to 3, 2 used", &TACConfig::Crew, 2},
        {0, with("FARear", "NaN"), "line 5: [ATR 42-300] FARear=NaN", &TACConfig::FARear, 1},
        {0, with("CargoFwd", "1e30"), "line 6: [ATR 42-300] CargoFwd=1e30", &TACConfig::CargoFwd, 720},
        {0, with("CargoAft", "-1"), "line 7: [ATR 42-300] CargoAft=-1: out of range", &TACConfig::CargoAft, 540},
        {0, with("CargoAft2", "300"), "line 8: [ATR 42-300] CargoAft2=300: out of range 0 to 0, 0 used",
         &TACConfig::CargoAft2, 0},
        {0, with("Seat_1_1", "\x1b[2J"), "line 9: [ATR 42-300] Seat_1_1=\\x1B[2J: not a whole number",
         &TACConfig::PaxWeight, 90},
        {kFreighter, "[ATR 72-200F]\r\nPaxWeight=1200\r\n", "PaxWeight=1200: out of range 0 to 790, 790 used",
         &TACConfig::PaxWeight, 790},
        // Cut short: the counters it lost are named, the seats summed up.
        {0, saved_atr.substr(0, saved_atr.find("CargoAft=") + 5), "CargoAft=: missing, 540 used", &TACConfig::CargoAft,
         540},
        {0, saved_atr.substr(0, saved_atr.find("Seat_20_1")), "[ATR 42-300] 42 seat keys missing from Seat_20_1 on",
         &TACConfig::PaxWeight, 90},
        {0, " \r\n", ": empty, the model's defaults hold", &TACConfig::PaxWeight, 84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet.substr(0, 120));
        TempRoot t;
        test::write(t.loadsheet(), c.sheet);
        ModelLoad load = LoadModel(t.sim(), c.model);
        ASSERT_TRUE(load.ok) << load.message;
        const std::string name = ws::name_text(t.loadsheet().string());
        const std::string told = std::string(c.told).starts_with("line") ? name + " " + c.told
                                 : c.told[0] == ':'                      ? name + c.told
                                                                         : c.told;
        EXPECT_NE(load.message.find(name), std::string::npos) << load.message;
        EXPECT_NE(load.message.find(told), std::string::npos) << load.message;
        EXPECT_EQ(load.config.*c.field, c.used);
        // The figures are made of taken values only.
        const ModelSpec& m = *find_model(c.model);
        const CounterRanges r = counter_ranges(m);
        UpdateWeights(load.config, m);
        EXPECT_EQ(r.unit.clamp(load.config.PaxWeight), load.config.PaxWeight);
        EXPECT_EQ(r.fwd.clamp(load.config.CargoFwd), load.config.CargoFwd);
        EXPECT_EQ(r.aft.clamp(load.config.CargoAft), load.config.CargoAft);
        EXPECT_LT(load.config.ZFW, m.mtow);
    }
    // A section the editor saved whole is read without a word on its values.
    TempRoot t;
    test::write(t.loadsheet(), saved_atr);
    const ModelLoad load = LoadModel(t.sim(), 0);
    EXPECT_EQ(load.message.find("Loadsheet.dat line"), std::string::npos) << load.message;
    EXPECT_EQ(load.message.find(" used"), std::string::npos) << load.message;
    EXPECT_EQ(load.config.PaxWeight, 90);
}

TEST(LoadFile, EmptyWeightMustReadOrTheModelIsRefused) {
    TempRoot t;
    const struct {
        const char* line;
        bool ok;
        double dow;
    } cases[] = {{"empty_weight=24690.0 // basic", true, 11199},
                 {"empty_weight = 24690", true, 11199},
                 {"empty_weight=24690,5", false, 0},
                 {"empty_weight=abc // basic", false, 0},
                 {"empty_weight=-24690", false, 0},
                 {"empty_weight=1e30", false, 0},
                 {"empty_weight=inf", false, 0},
                 {"empty_weight=", false, 0},
                 {"", false, 0}};
    for (const auto& c : cases) {
        test::write(t.cfg(0), std::string("[WEIGHT_AND_BALANCE]\r\n") + c.line + "\r\nstation_load.0=170, 1\r\n");
        const ModelLoad load = LoadModel(t.sim(), 0);
        EXPECT_EQ(load.ok, c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(load.config.DOW, c.dow);
        } else {
            EXPECT_NE(load.message.find("empty_weight"), std::string::npos);
            EXPECT_NE(load.message.find(t.cfg(0).string()), std::string::npos);
        }
    }
    fs::remove(t.cfg(0));
    EXPECT_EQ(LoadModel(t.sim(), 0).message, "Aircraft.cfg file not found!");
}

// A file no real configuration or load file resembles (far too large, a
// folder) refuses the model with a message naming it; nothing is parsed.
TEST(LoadFile, FilesNoProfileResemblesAreNamedAndRefused) {
    TempRoot t;
    const std::string huge(ws::kProfileSizeLimit + 1, '\n');
    const struct {
        const char* what;
        fs::path file;
        std::function<void(const fs::path&)> make;
        const char* why;
    } cases[] = {
        {"huge aircraft.cfg", t.cfg(0), [&](const fs::path& f) { test::write(f, huge); },
         "is too large (1048577 bytes, at most 1048576)"},
        {"huge load file", t.loadsheet(), [&](const fs::path& f) { test::write(f, huge); },
         "is too large (1048577 bytes, at most 1048576)"},
        {"load file a folder", t.loadsheet(), [](const fs::path& f) {
             fs::remove(f);
             fs::create_directories(f);
         }, "is a folder"},
    };
    for (const auto& c : cases) {
        TempRoot fresh;
        const fs::path file = fresh.root / fs::relative(c.file, t.root);
        c.make(file);
        const ModelLoad load = LoadModel(fresh.sim(), 0);
        EXPECT_FALSE(load.ok) << c.what;
        EXPECT_EQ(load.message.rfind("Cannot read \"", 0), 0u) << load.message;
        EXPECT_NE(load.message.find(file.filename().string() + "\"! It " + c.why + "."), std::string::npos)
            << c.what << ": " << load.message;
    }
}

// An aircraft.cfg and a load file saved as "Unicode" read as the profile
// files they are, and a save keeps their encoding.
TEST(LoadFile, UnicodeFilesReadAndSaveAsText) {
    TempRoot t;
    const auto utf16 = [](const std::string& text) {
        std::string out = "\xFF\xFE";
        for (char c : text) out += std::string{c, '\0'};
        return out;
    };
    test::write(t.cfg(0), utf16("[WEIGHT_AND_BALANCE]\r\nempty_weight=24690.0\r\nstation_load.0=170, 1\r\n"));
    test::write(fs::path(LoadsheetPath(t.sim())), utf16("[ATR 42-300]\r\nPaxWeight=90\r\n"));
    const ModelLoad load = LoadModel(t.sim(), 0);
    ASSERT_TRUE(load.ok) << load.message;
    EXPECT_EQ(load.config.DOW, 11199);
    EXPECT_EQ(load.config.PaxWeight, 90);
    ASSERT_TRUE(SaveModel(load.config, t.sim(), 0).ok);
    EXPECT_EQ(test::read(t.cfg(0)).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(LoadModel(t.sim(), 0).config.DOW, 11199);
}

TEST(Folder, SearchOrderAndWhatIsWritten) {
    TempRoot t;
    const std::string ini = LoadEditorIniPath(t.program.string());
    ws::RegistryStore registry(t.registry);
    const fs::path other = t.base / "other";
    fs::create_directories(other);
    test::write(other / "fs2002.exe", "old");
    test::write(t.base / "sim2" / "fs9.EXE", "stand-in");  // any letter case
    int asked = 0;
    auto search = [&](std::optional<std::string> choice) {
        FolderSearch s{&registry, t.program.string(), [&, choice] {
                           ++asked;
                           return choice;
                       }, {}};
        return FindSimulatorFolder(s);
    };
    auto stored = [&] { return ws::profile_value(ini, "Settings", "FS2004").value_or("<none>"); };

    // Nothing valid, cancel: nothing written.
    EXPECT_EQ(search(std::nullopt), "");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(fs::exists(ini));
    // A chosen file outside a simulator folder is refused too.
    EXPECT_EQ(search((other / "fs2002.exe").string()), "");
    EXPECT_FALSE(fs::exists(ini));
    // The registry's 9.0 path without FS9.exe is not taken.
    registry.set_string(ws::RegRoot::local_machine, kSimKey, "Exe Path", other.string());
    EXPECT_EQ(search(std::nullopt), "");
    EXPECT_FALSE(fs::exists(ini));
    // The user picks FS9.exe.
    EXPECT_EQ(search((t.base / "sim2" / "fs9.EXE").string()), (t.base / "sim2").string() + "/");
    EXPECT_EQ(stored(), (t.base / "sim2").string() + "/");
    // LOADEDITOR.INI valid: no question.
    asked = 0;
    EXPECT_EQ(search(std::nullopt), (t.base / "sim2").string() + "/");
    EXPECT_EQ(asked, 0);
    // LOADEDITOR.INI invalid, registry valid (a trailing separator kept).
    ws::write_profile_string(ini, "Settings", "FS2004", other.string());
    registry.set_string(ws::RegRoot::local_machine, kSimKey, "Exe Path", t.sim());
    EXPECT_EQ(search(std::nullopt), t.sim());
    EXPECT_EQ(stored(), t.sim());
    EXPECT_EQ(asked, 0);
}

// Started in a copied root, the editor passes over the folders stored for
// the root it was copied from: LOADEDITOR.INI and the registry outside its
// root are not taken, and the original is never written.
TEST(Folder, StoredFoldersOutsideTheRootArePassedOver) {
    TempRoot t;
    const fs::path copy = t.base / "copy";
    fs::copy(t.root, copy, fs::copy_options::recursive);
    const std::string ini = LoadEditorIniPath(t.program.string());
    ws::RegistryStore registry(t.registry);
    ws::write_profile_string(ini, "Settings", "FS2004", t.sim());
    const auto found = [&] {
        FolderSearch s{&registry, t.program.string(), [] { return std::optional<std::string>(); }, copy.string()};
        return FindSimulatorFolder(s);
    };
    registry.set_string(ws::RegRoot::local_machine, kSimKey, "Exe Path", t.sim());
    EXPECT_EQ(found(), "");  // both name the original: the user is asked, and cancels
    registry.set_string(ws::RegRoot::local_machine, kSimKey, "Exe Path", copy.string());
    EXPECT_EQ(found(), copy.string() + "/");
    EXPECT_EQ(ws::profile_value(ini, "Settings", "FS2004"), copy.string() + "/");
}

}  // namespace
}  // namespace paxcargo
