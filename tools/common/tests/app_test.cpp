/*
 * Checks how the command line is taken apart and that a run with a bad or final option ends before
 * a window is built. The first test calls the option parser through a helper; the others call
 * run_tool and compare its exit status and printed text. Their window factories only count calls,
 * and a count of 0 at the end shows that start-up stopped early enough.
 */
#include "tools/common/app.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <string>
#include <vector>

#include "platform/winsys/paths.h"
#include "platform/winsys/registry.h"
#include "platform/winsys/tests/special_files.h"

namespace tools {
namespace {

ToolOptions parse(std::vector<std::string> words) {
    words.insert(words.begin(), "tool");
    // The pointers refer to the strings inside words, so the program name is inserted first; a
    // later insertion could move the strings. The closing null follows the usual argv form and is
    // not counted in argc.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    ToolOptions options = take_tool_options(argc, argv.data());
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(argv[1], nullptr);
    return options;
}

TEST(ToolOptions, TakesTheCommonOptionsAndReportsTheRest) {
    // Covers both spellings: the value as the next word, and joined with "=".
    const ToolOptions o = parse({"--simroot", "/tmp/root_a", "--registry=/tmp/reg_a.ini", "--screenshot", "a.png",
                                 "--drive", "steps.txt"});
    EXPECT_FALSE(o.help);
    EXPECT_TRUE(o.unknown.empty());
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.drive, "steps.txt");
    EXPECT_EQ(ws::sim_root(), std::filesystem::path("/tmp/root_a"));
    EXPECT_EQ(ws::registry_file(), std::filesystem::path("/tmp/reg_a.ini"));
    // These settings belong to the process, so they are emptied again before other tests run.
    ws::set_sim_root({});
    ws::set_registry_file({});

    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_EQ(parse({"--verbose", "x"}).unknown, (std::vector<std::string>{"--verbose", "x"}));
}

TEST(ToolOptions, HelpAndUnknownOptionsEndBeforeAnyWindow) {
    const ToolInfo info{"paxcargo", "Zelta Load-Editor", "Edits loads."};
    int built = 0;
    auto factory = [&built]() -> std::unique_ptr<QWidget> {
        ++built;
        return nullptr;
    };
    std::string help = "--help", bogus = "--bogus", name = "tool";
    char* help_argv[] = {name.data(), help.data(), nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_tool(2, help_argv, info, factory), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 matches only at the start, so the text must begin with the usage line.
    EXPECT_EQ(out.rfind("usage: paxcargo ", 0), 0u) << out;
    char* bogus_argv[] = {name.data(), bogus.data(), nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_tool(2, bogus_argv, info, factory), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--bogus"), std::string::npos);
    EXPECT_EQ(built, 0);
}

// A drive script that is no regular file of bounded size is refused by
// name with the reason before any window, and never read without end.
TEST(ToolOptions, AHostileDriveScriptIsRefusedByName) {
    const ToolInfo info{"tripsheet", "Tripsheet", "Plans trips."};
    int built = 0;
    auto factory = [&built]() -> std::unique_ptr<QWidget> {
        ++built;
        return nullptr;
    };
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("drive_script_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> plant;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"huge", [](const auto& f) { std::ofstream(f) << std::string((1 << 20) + 1, '#'); }, "is too large ("},
        {"missing", [](const auto&) {}, "no such file"},
    };
    for (const auto& c : test_files::kSpecialCases)
        cases.push_back({c.kind, [&c](const auto& f) { ASSERT_TRUE(test_files::plant(c.special, f)); }, c.reason});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named by its index in cases, found from the element's address; this needs c
        // to be a reference, not a copy.
        const std::string file = (dir / std::to_string(&c - cases.data())).string();
        c.plant(file);
        std::string name = "tool", drive = "--drive", path = file;
        char* argv[] = {name.data(), drive.data(), path.data(), nullptr};
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_tool(3, argv, info, factory), 2);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot read " + file + ": " + c.reason), std::string::npos) << said;
    }
    EXPECT_EQ(built, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tools
