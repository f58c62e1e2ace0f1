// Path resolution under a folder tree, the name check for outside input, and
// the simulator-root setting.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/winsys/name_text.h"
#include "platform/winsys/paths.h"

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("ws_paths_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "Aircraft" / "ATR 42-300 Aerovane Pro");
        fs::create_directories(root_ / "Skyrail Software" / "Waypoint Navigator" / "Data" / "SID");
        fs::create_directories(root_ / "Pilots");
        touch("Aircraft/ATR 42-300 Aerovane Pro/Aircraft.cfg");
        touch("Skyrail Software/Waypoint Navigator/FMC.cfg");
        touch("Pilots/EDDF to EDDM.PLN");
        touch("Pilots/b.pln");
        touch("Pilots/B.PLN");
    }
    void TearDown() override { fs::remove_all(root_); }
    void touch(const char* relative) { std::ofstream(root_ / relative) << "x"; }

    fs::path root_;
};

TEST_F(PathsTest, ResolvesEachComponentIgnoringCase) {
    const struct {
        const char* path;
        const char* expected;  // relative to root_
    } cases[] = {
        {"Aircraft\\ATR 42-300 Aerovane Pro\\Aircraft.cfg", "Aircraft/ATR 42-300 Aerovane Pro/Aircraft.cfg"},
        {"aircraft\\atr 42-300 AEROVANE pro\\aircraft.cfg", "Aircraft/ATR 42-300 Aerovane Pro/Aircraft.cfg"},
        {".\\Skyrail Software\\Waypoint Navigator\\fmc.CFG", "Skyrail Software/Waypoint Navigator/FMC.cfg"},
        {"skyrail software/waypoint navigator//data\\sid", "Skyrail Software/Waypoint Navigator/Data/SID"},
        {"Skyrail Software\\Waypoint Navigator\\..\\..\\PILOTS\\eddf to eddm.pln", "Pilots/EDDF to EDDM.PLN"},
        // The exact name first, else the first match in byte order.
        {"Pilots\\b.pln", "Pilots/b.pln"},
        {"Pilots\\B.pln", "Pilots/B.PLN"},
        // A missing component and everything after it stay as given.
        {"Pilots\\New.pln", "Pilots/New.pln"},
        {"NoSuch\\Pilots\\x", "NoSuch/Pilots/x"},
        {"Aircraft\\", "Aircraft"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ws::resolve_path(c.path, root_), root_ / c.expected) << c.path;
    }
    // A NUL ends the path.
    EXPECT_EQ(ws::resolve_path(std::string_view("pilots\\b.pln\0/../../x", 20), root_), root_ / "Pilots/b.pln");
}

TEST_F(PathsTest, RelativeToTheCurrentFolderAndAbsolute) {
    const fs::path old = fs::current_path();
    fs::current_path(root_);
    EXPECT_EQ(ws::resolve_path("AIRCRAFT\\atr 42-300 aerovane pro\\AIRCRAFT.CFG"),
              fs::path("Aircraft/ATR 42-300 Aerovane Pro/Aircraft.cfg"));
    EXPECT_EQ(ws::resolve_path("..\\x"), fs::path("../x"));
    EXPECT_EQ(ws::resolve_path("pilots\\..\\.."), fs::path(".."));
    fs::current_path(old);
    EXPECT_EQ(ws::resolve_path((root_ / "pilots" / "B.pln").string()), root_ / "Pilots/B.PLN");
    EXPECT_EQ(ws::resolve_path("/.."), fs::path("/"));
}

TEST_F(PathsTest, ListsMatchingFilesSortedIgnoringCase) {
    touch("Pilots/a.pln");
    touch("Pilots/X.PLN");
    touch("Pilots/notes.txt");
    touch("Pilots/plan.pln.bak");
    fs::create_directories(root_ / "Pilots" / "dir.pln");
    const std::vector<std::string> names = ws::list_folder(root_ / "Pilots", "*.pln");
    EXPECT_EQ(names, (std::vector<std::string>{"a.pln", "B.PLN", "b.pln", "EDDF to EDDM.PLN", "X.PLN"}));
    EXPECT_TRUE(ws::list_folder(root_ / "Missing", "*.pln").empty());
    EXPECT_EQ(ws::list_folder(root_ / "Pilots", "?.txt"), std::vector<std::string>{});
    EXPECT_EQ(ws::list_folder(root_ / "Pilots", "*").size(), 7u);
}

TEST(SafeName, RefusesWhatCouldLeaveTheFolder) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"EDDF", true},           {"My Plan 2", true},     {"..plan", true},     {"a.b.fmc", true},
        {"", false},              {".", false},            {"..", false},        {"..\\..\\x", false},
        {"../x", false},          {"/etc/passwd", false},  {"\\x", false},       {"Plans\\x", false},
        {"C:\\Windows", false},   {"a/b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ws::is_safe_name(c.name), c.safe) << c.name;
    EXPECT_FALSE(ws::is_safe_name(std::string_view("a\0b", 3)));
}

TEST_F(PathsTest, JoinNameMatchesCaseOrRefuses) {
    EXPECT_EQ(ws::join_name(root_ / "Pilots", "eddf to eddm.pln"), root_ / "Pilots" / "EDDF to EDDM.PLN");
    EXPECT_EQ(ws::join_name(root_ / "Pilots", "new.pln"), root_ / "Pilots" / "new.pln");
    EXPECT_EQ(ws::join_name(root_ / "Pilots", "..\\Aircraft"), std::nullopt);
    EXPECT_EQ(ws::join_name(root_ / "Pilots", "/etc"), std::nullopt);
}

TEST(SimRoot, CommandLineThenEnvironmentThenCurrentFolder) {
    std::vector<std::string> storage = {"prog", "/fs", "--simroot", "/tmp/a", "--other", "--simroot=/tmp/b", "x"};
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    EXPECT_EQ(ws::take_option(argc, argv.data(), "--simroot"), "/tmp/b");
    ASSERT_EQ(argc, 4);
    EXPECT_STREQ(argv[1], "/fs");
    EXPECT_STREQ(argv[2], "--other");
    EXPECT_STREQ(argv[3], "x");
    EXPECT_EQ(argv[4], nullptr);
    EXPECT_EQ(ws::take_option(argc, argv.data(), "--simroot"), std::nullopt);

    // An option without its value, before another option or at the end,
    // takes nothing: it stays for the caller to refuse.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"prog", "--airport", "--night", "1"},
                                                 std::vector<std::string>{"prog", "--night", "1", "--airport"}}) {
        std::vector<std::string> words_copy = words;
        std::vector<char*> args;
        for (std::string& s : words_copy) args.push_back(s.data());
        args.push_back(nullptr);
        int count = static_cast<int>(words_copy.size());
        EXPECT_EQ(ws::take_option(count, args.data(), "--airport"), std::nullopt);
        EXPECT_EQ(ws::take_option(count, args.data(), "--night"), "1");
        ASSERT_EQ(count, 2);
        EXPECT_STREQ(args[1], "--airport");
    }

    // The test environment names the root through AV_SIMROOT.
    ws::set_sim_root({});
    const char* env_text = std::getenv("AV_SIMROOT");
    const std::optional<std::string> env = env_text ? std::optional<std::string>(env_text) : std::nullopt;
    ::setenv("AV_SIMROOT", "/tmp/from-env", 1);
    EXPECT_EQ(ws::sim_root(), fs::path("/tmp/from-env"));
    ::unsetenv("AV_SIMROOT");
    EXPECT_EQ(ws::sim_root(), fs::current_path());
    ws::set_sim_root("/tmp/x/../set");
    EXPECT_EQ(ws::sim_root(), fs::path("/tmp/set"));
    ws::set_sim_root({});
    if (env) ::setenv("AV_SIMROOT", env->c_str(), 1);
}

}  // namespace

// File-system names (UTF-8) and the programs' Windows-1252 texts: each form
// converts to the other, characters outside Windows-1252 read as their
// nearest Latin letter, and every form finds the same file.
TEST(NameText, ConvertsBetweenHostNamesAndText) {
    const struct {
        const char* host;
        const char* text;
    } cases[] = {
        {"Flight Simulator 9", "Flight Simulator 9"},
        {"J\xC3\xB6rg", "J\xF6rg"},                                  // Jörg
        {"\xC3\x86r\xC3\xB8 \xE2\x82\xAC", "\xC6r\xF8 \x80"},        // Ærø €
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xF3" "dz"},              // Łódź
        {"Dvo\xC5\x99\xC3\xA1k \xC5\xA0koda", "Dvor\xE1k \x8Akoda"},  // Dvořák Škoda
        {"Ti\xE1\xBA\xBFng", "Ti\xEAng"},                            // Tiếng
        {"\xD0\x9C\xD0\xB8\xD1\x80", "???"},                         // Cyrillic
        {"\xF0\x9F\x9B\xA9", "?"},                                   // beyond 16 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ws::name_text(c.host), c.text) << c.host;
        EXPECT_EQ(ws::name_text(c.text), c.text) << "text stays text: " << c.text;
    }
    EXPECT_EQ(ws::host_name("J\xF6rg"), "J\xC3\xB6rg");
    EXPECT_EQ(ws::host_name("J\xC3\xB6rg"), "J\xC3\xB6rg");
    // Bytes that are no UTF-8 are text already, whatever they look like.
    for (const char* text : {"\xC3", "a\xB6", "\xED\xA0\x80", "\xC0\xAF"}) {
        EXPECT_FALSE(ws::is_utf8_name(text)) << text;
        EXPECT_EQ(ws::name_text(text), text);
    }
}

TEST_F(PathsTest, AccentedNamesResolveFromEitherForm) {
    const fs::path folder = root_ / "J\xC3\xB6rg";  // Jörg
    fs::create_directories(folder / "Saved Plans");
    std::ofstream(folder / "Saved Plans" / "\xC5\x81\xC3\xB3" "d\xC5\xBA.fmc") << "x";  // Łódź.fmc
    std::ofstream(folder / "Saved Plans" / "M\xC3\xBCnchen.fmc") << "x";                // München.fmc
    const std::string base = root_.string();
    // The programs' text, in any letter case, and the host form find the file.
    EXPECT_EQ(ws::resolve_path(base + "\\J\xF6RG\\saved plans\\M\xDCNCHEN.FMC"),
              folder / "Saved Plans" / "M\xC3\xBCnchen.fmc");
    EXPECT_EQ(ws::resolve_path(base + "/J\xC3\xB6rg/Saved Plans/l\xF3" "dz.fmc"),
              folder / "Saved Plans" / "\xC5\x81\xC3\xB3" "d\xC5\xBA.fmc");
    // A name still to be made is made in UTF-8.
    EXPECT_EQ(ws::resolve_path(base + "\\J\xF6rg\\K\xF6ln.fmc"), folder / "K\xC3\xB6ln.fmc");
    EXPECT_EQ(ws::join_name(folder, "K\xF6ln.fmc"), folder / "K\xC3\xB6ln.fmc");
    // A listing gives the text, and each listed name opens its file again.
    const std::vector<std::string> listed = ws::list_folder(folder / "Saved Plans", "*.FMC");
    ASSERT_EQ(listed, (std::vector<std::string>{"L\xF3" "dz.fmc", "M\xFCnchen.fmc"}));
    for (const std::string& name : listed) {
        const auto path = ws::join_name(folder / "Saved Plans", name);
        ASSERT_TRUE(path);
        EXPECT_TRUE(fs::is_regular_file(*path)) << name;
    }
    EXPECT_EQ(ws::path_text(folder), ws::name_text(base) + "/J\xF6rg");
}

namespace {

// The program's folder keeps every byte of the path it was started by: a
// folder whose name is no UTF-8 (0xFF, a lone continuation byte) is the
// folder, started by an absolute path, by a relative one and through a link
// of ours in it.  The test runs itself there and the copy writes what it
// found to the file AV_STARTED_FOLDER_OUT names.
TEST(StartedProgramFolder, KeepsEveryByteOfThePathItWasStartedBy) {
    if (const char* out = std::getenv("AV_STARTED_FOLDER_OUT")) {
        std::ofstream(out, std::ios::binary) << ws::started_program_folder().native();
        return;
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path top = fs::temp_directory_path() / ("ws_started_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(top, ec);
    const fs::path folder = top / "Sim\xFFroot" / "Skyrail \x80 Software";
    fs::create_directories(folder);
    fs::create_symlink(self, folder / "program");
    const fs::path out = top / "found";
    const struct {
        const char* what;
        std::string argv0;
        fs::path cwd;
    } starts[] = {
        {"absolute", (folder / "program").string(), top},
        {"relative", "./program", folder},
        {"relative from above", "Sim\xFFroot/Skyrail \x80 Software/program", top},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.what);
        fs::remove(out, ec);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("AV_STARTED_FOLDER_OUT", out.c_str(), 1);
            if (::chdir(s.cwd.c_str()) != 0) ::_exit(126);
            ::execl(s.argv0.c_str(), s.argv0.c_str(), "--gtest_filter=StartedProgramFolder.*", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(out, std::ios::binary);
        const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(found, folder.string());
    }
    fs::remove_all(top, ec);
}

}  // namespace
