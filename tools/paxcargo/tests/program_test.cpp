// The program itself, started as a user would, driven by a step file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/winsys/profile.h"
#include "platform/winsys/registry.h"
#include "tools/paxcargo/files.h"
#include "tools/paxcargo/tests/fixture.h"

namespace paxcargo {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out;
};

// Runs a copy of the program from the root's own program folder (where it
// keeps LOADEDITOR.INI) with the root's registry store.
Result run(const test::TempRoot& t, const std::string& script) {
    const fs::path exe = t.program / "Paxcargo";
    if (!fs::exists(exe)) fs::copy_file(PAXCARGO_BINARY, exe);
    test::write(t.base / "steps.txt", script);
    const fs::path out = t.base / "out.txt";
    const std::string command = "QT_QPA_PLATFORM=offscreen \"" + exe.string() + "\" --simroot \"" + t.root.string() +
                                "\" --registry \"" + t.registry.string() + "\" --drive \"" +
                                (t.base / "steps.txt").string() + "\" > \"" + out.string() + "\" 2>/dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::read(out)};
}

std::map<std::string, std::string> snapshot(const fs::path& folder);

// The same with more words on its command line.
Result run_with(const test::TempRoot& t, const std::string& script, const std::string& more) {
    const fs::path exe = t.program / "Paxcargo";
    if (!fs::exists(exe)) fs::copy_file(PAXCARGO_BINARY, exe);
    const fs::path out = t.base / "out.txt";
    std::string command = "QT_QPA_PLATFORM=offscreen \"" + exe.string() + "\" --simroot \"" + t.root.string() +
                          "\" --registry \"" + t.registry.string() + "\" " + more;
    if (!script.empty()) {
        test::write(t.base / "steps.txt", script);
        command += " --drive \"" + (t.base / "steps.txt").string() + "\"";
    }
    const int status = std::system((command + " > \"" + out.string() + "\" 2>/dev/null").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::read(out)};
}

void register_root(const test::TempRoot& t) {
    ws::RegistryStore(t.registry)
        .set_string(ws::RegRoot::local_machine, "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0",
                    "Exe Path", t.root.string());
}

// A picture alone changes nothing, LOADEDITOR.INI included; with a drive
// file the steps run first (a failing one gives the exit status 1) and the
// picture is taken after them.
TEST(Program, AScreenshotChangesNothingAndADriveWithItRunsItsSteps) {
    test::TempRoot t;
    register_root(t);
    const fs::path picture = t.base / "picture.png";
    auto before = snapshot(t.base);
    before.erase(fs::relative(t.program / "Paxcargo", t.base).string());
    const Result alone = run_with(t, "", "--screenshot \"" + picture.string() + "\"");
    EXPECT_EQ(alone.code, 0) << alone.out;
    ASSERT_TRUE(fs::exists(picture));
    fs::remove(picture);
    auto after = snapshot(t.base);
    after.erase("out.txt");
    after.erase(fs::relative(t.program / "Paxcargo", t.base).string());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(LoadEditorIniPath(t.program.string())));

    const struct {
        std::string steps;
        int code;
        bool saved;
    } drives[] = {
        {"expect lPaxe \"99 Passengers on board\"\nclick bbFull\nclick bbSave\n", 1, false},
        {"click bbFull\nexpect lPaxe \"46 Passengers on board\"\nclick bbSave\n", 0, true},
        {"click bbFull\nclick bbSave\nexpect lPaxe \"0 Passengers on board\"\n", 1, true},
    };
    for (const auto& d : drives) {
        fs::remove(t.loadsheet());
        const Result r = run_with(t, d.steps, "--screenshot \"" + picture.string() + "\"");
        EXPECT_EQ(r.code, d.code) << d.steps << r.out;
        EXPECT_TRUE(fs::exists(picture)) << d.steps;
        EXPECT_EQ(ws::profile_value(t.loadsheet().string(), "ATR 42-300", "Seat_1_1").has_value(), d.saved) << d.steps;
        fs::remove(picture);
    }
}

// A load past the limit is saved only on Yes to the question that names it.
TEST(Program, ALoadPastTheLimitIsSavedOnlyWhenConfirmed) {
    test::TempRoot t;
    register_root(t);
    std::string heavier;
    for (int i = 0; i < 9; ++i) heavier += "key sePaxWeight PgUp\n";
    const std::string steps = "click bbFull\n" + heavier + "expect sePaxWeight \"150\"\n";
    const Result no = run_with(t, steps + "answer no\nclick bbSave\nclose\nanswer yes\n", "");
    EXPECT_EQ(no.code, 0) << no.out;
    EXPECT_NE(no.out.find("box question: The Zero Fuel Weight (ZFW) of "), std::string::npos) << no.out;
    EXPECT_NE(no.out.find(" kg is above the Maximum Takeoff Weight (MTOW) of 16900 kg"), std::string::npos) << no.out;
    EXPECT_FALSE(fs::exists(t.loadsheet()));

    const Result yes = run_with(t, steps + "answer yes\nclick bbSave\nclose\n", "");
    EXPECT_EQ(yes.code, 0) << yes.out;
    EXPECT_EQ(ws::profile_value(t.loadsheet().string(), "ATR 42-300", "PaxWeight"), "150");
}

TEST(Program, DrivenFromAStepFile) {
    test::TempRoot t;
    ws::RegistryStore(t.registry)
        .set_string(ws::RegRoot::local_machine, "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0",
                    "Exe Path", t.root.string());
    const Result r = run(t,
                         "expect cbxAircraft \"ATR 42-300 (46 Seats)\"\n"
                         "click pbxPaint 20 10\n"
                         "expect lPaxe \"1 Passengers on board\"\n"
                         "dblclick pbxPaint 20 10\n"
                         "expect lPaxe \"1 Passengers on board\"\n"
                         "key sePaxWeight Up\n"
                         "expect lPax \"(= 187 lbs)\"\n"
                         "answer no\n"
                         "select cbxAircraft \"ATR 72-500 (68 Seats)\"\n"
                         "expect cbxAircraft \"ATR 42-300 (46 Seats)\"\n"
                         "answer yes\n"
                         "select cbxAircraft \"ATR 72-500 (68 Seats)\"\n"
                         "click bbFull\n"
                         "expect lZFW \"20126 kg / 44370 lbs\"\n"
                         "click bbSave\n"
                         "shot \"" + (t.base / "shot.png").string() + "\"\n"
                         "close\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "box question: Changes will be lost. Continue?\nbox question: Changes will be lost. Continue?\n");
    EXPECT_TRUE(fs::exists(t.base / "shot.png"));
    EXPECT_EQ(ws::profile_value(LoadEditorIniPath(t.program.string()), "Settings", "FS2004"), t.sim());
    EXPECT_EQ(ws::profile_value(t.loadsheet().string(), "ATR 72-500", "Seat_2_4"), "1");

    const Result failed = run(t, "expect lPaxe \"99 Passengers on board\"\nclick bbFull\nclick bbSave\n");
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(ws::profile_value(t.loadsheet().string(), "ATR 42-300", "Seat_1_1"), std::nullopt);
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = test::read(e.path());
    return files;
}

// A root laid out with the program in it, used once, then copied: the copy's
// program saves into the copy and writes nothing into the original, though
// the copied LOADEDITOR.INI and registry were written for the original.
TEST(Program, ACopiedRootWritesOnlyIntoItself) {
    test::TempRoot t;
    const auto run_in = [&](const fs::path& root) {
        const fs::path folder = root / "Aerovane Professional";
        fs::create_directories(folder);
        if (!fs::exists(folder / "Paxcargo")) fs::copy_file(PAXCARGO_BINARY, folder / "Paxcargo");
        test::write(t.base / "steps.txt", "click bbFull\nclick bbSave\nclose\n");
        const std::string command = "QT_QPA_PLATFORM=offscreen \"" + (folder / "Paxcargo").string() + "\" --simroot \"" +
                                    root.string() + "\" --registry \"" + (root / "registry.ini").string() + "\" --drive \"" + (t.base / "steps.txt").string() +
                                    "\" >/dev/null 2>&1";
        return std::system(command.c_str());
    };
    ws::RegistryStore(t.root / "registry.ini")
        .set_string(ws::RegRoot::local_machine, "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0",
                    "Exe Path", t.sim());
    ASSERT_EQ(run_in(t.root), 0);
    ASSERT_EQ(ws::profile_value((t.root / "Aerovane Professional" / "LOADEDITOR.INI").string(), "Settings", "FS2004"),
              t.sim());

    const fs::path copy = t.base / "copy";
    fs::copy(t.root, copy, fs::copy_options::recursive);
    fs::remove(copy / "Aircraft" / "Zelta" / "Loadsheet.dat");
    const auto before = snapshot(t.root);
    ASSERT_EQ(run_in(copy), 0);
    EXPECT_EQ(snapshot(t.root), before);
    EXPECT_TRUE(fs::exists(copy / "Aircraft" / "Zelta" / "Loadsheet.dat"));
    EXPECT_EQ(ws::profile_value((copy / "Aerovane Professional" / "LOADEDITOR.INI").string(), "Settings", "FS2004"),
              copy.string() + "/");
}

// Its own folder named in bytes that are no UTF-8: LOADEDITOR.INI is
// written there, as the system names it, and nowhere else.
TEST(Program, ItsOwnFolderNamedInBytesThatAreNoUtf8KeepsItsSettings) {
    for (const char* name : {"J\xE4ger", "a\x80" "b"}) {
        SCOPED_TRACE(name);
        test::TempRoot t;
        const fs::path folder = t.root / name;
        fs::create_directories(folder);
        fs::copy_file(PAXCARGO_BINARY, folder / "Paxcargo");
        register_root(t);
        test::write(t.base / "steps.txt", "click bbFull\nclick bbSave\nclose\n");
        const std::string command = "QT_QPA_PLATFORM=offscreen \"" + (folder / "Paxcargo").string() + "\" --simroot \"" +
                                    t.root.string() + "\" --registry \"" + t.registry.string() + "\" --drive \"" +
                                    (t.base / "steps.txt").string() + "\" >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        EXPECT_EQ(ws::profile_value((folder / "LOADEDITOR.INI").string(), "Settings", "FS2004"), t.sim());
        std::size_t folders = 0;
        for (const auto& e : fs::directory_iterator(t.root)) folders += e.is_directory() ? 1 : 0;
        std::size_t before = 0;
        test::TempRoot fresh;
        for (const auto& e : fs::directory_iterator(fresh.root)) before += e.is_directory() ? 1 : 0;
        EXPECT_EQ(folders, before + 1) << "no folder of another name made";
    }
}

}  // namespace
}  // namespace paxcargo
