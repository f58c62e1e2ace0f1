// The flight runner as a program on the laid-out root: a key script that
// fails and a Navcomputer that dies each end the flight with a failure that
// names the cause, never a hang.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fsys = std::filesystem;

class FlyProcessTest : public ::testing::Test {
protected:
    fsys::path dir;
    void SetUp() override {
        dir = fsys::temp_directory_path() /
              ("fly_process_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fsys::remove_all(dir);
        fsys::create_directories(dir);
    }
    void TearDown() override { fsys::remove_all(dir); }

    void write_flight(const std::string& keys) {
        std::ofstream(dir / "k.cdu") << keys;
        std::ofstream(dir / "t.flight") << "keys k.cdu\nstart 53.61823 9.96371 50.2 53\nend time 3600\nstall 3600\n";
    }

    // Runs the flight; `on_line` sees each line of the output as it comes.
    template <typename F>
    int run(std::string& output, F on_line, const std::string& simroot = std::getenv("AV_SIMROOT")) {
        const std::string cmd = "AV_NAMESPACE=flyproc" + std::to_string(::getpid()) + " '" FLY_PROGRAM "' '" +
                                (dir / "t.flight").string() + "' --simroot '" + simroot + "' --out '" +
                                (dir / "out").string() + "' --verbose 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p)) {
            output += buf;
            on_line(std::string(buf));
        }
        const int status = ::pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(FlyProcessTest, AFailedKeyScriptEndsTheFlightNamingItsLine) {
    write_flight("cycles 1\nexpect current_page 9999\n");
    std::string out;
    EXPECT_EQ(run(out, [](const std::string&) {}), 2) << out;
    EXPECT_NE(out.find("FAIL"), std::string::npos) << out;
    EXPECT_NE(out.find("the key script failed: k.cdu line 2: "), std::string::npos) << out;
    std::ifstream screens(dir / "out" / "t.cdu.txt");
    std::string all((std::istreambuf_iterator<char>(screens)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("keys done 1"), std::string::npos) << all;
}

// Refused before anything flies, each with its reason.
TEST_F(FlyProcessTest, FlightsThatCannotFlyAreRefused) {
    struct Case {
        const char* flight;
        const char* says;
    } cases[] = {
        {"", "the flight file is empty"},
        {"# only a comment\n", "the flight file is empty"},
        {"aircraft \"ATR 99-900 Nowhere\"\nkeys k.cdu\nstart 53.61823 9.96371 50.2 53\nend time 60\n",
         "no aircraft folder "},
        {"keys k.cdu\nstart 53.5 10.5 50 53\nend time 60\n", "lies on no runway of the database"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "k.cdu") << "cycles 1\n";
        std::ofstream(dir / "t.flight") << c.flight;
        std::string out;
        EXPECT_EQ(run(out, [](const std::string&) {}), 2) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_FALSE(fsys::exists(dir / "out" / "t.csv")) << c.says;  // nothing flew
    }
}

TEST_F(FlyProcessTest, ADeadNavcomputerEndsTheFlightNamingIt) {
    write_flight("cycles 1\n");
    std::string out;
    long killed = 0;
    const int rc = run(out, [&](const std::string& line) {
        const auto at = line.find("Navcomputer pid ");
        if (at == std::string::npos || killed) return;
        killed = std::atol(line.c_str() + at + 16);
        if (killed > 0) ::kill(static_cast<pid_t>(killed), SIGKILL);
    });
    ASSERT_GT(killed, 0) << out;
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("Navcomputer (pid " + std::to_string(killed) + ") died"), std::string::npos) << out;
    // The log and the picture are left all the same.
    EXPECT_TRUE(fsys::exists(dir / "out" / "t.csv"));
    EXPECT_TRUE(fsys::exists(dir / "out" / "t.png"));
}

// Every entry of a root: its path, its kind, where a link leads and the
// size and time of the file there.
std::set<std::string> snapshot(const fsys::path& root) {
    std::set<std::string> out;
    for (auto it = fsys::recursive_directory_iterator(root); it != fsys::recursive_directory_iterator(); ++it) {
        const fsys::path rel = fsys::relative(it->path(), root);
        std::string row = rel.string();
        if (it->is_symlink()) {
            const fsys::path target = fsys::read_symlink(it->path());
            row += " -> " + target.string();
            std::error_code ec;
            row += " " + std::to_string(fsys::file_size(it->path(), ec)) + " " +
                   std::to_string(fsys::last_write_time(it->path(), ec).time_since_epoch().count());
        } else if (it->is_directory()) {
            row += "/";
        } else {
            row += " " + std::to_string(it->file_size()) + " " + std::to_string(it->last_write_time().time_since_epoch().count());
        }
        out.insert(row);
    }
    return out;
}

// A flight writes only under its --out folder: on a laid-out root of its
// own (every folder made anew, every file a link to the built one's, the
// programs hard links, so that a program finds itself in it), a flight
// whose Navcomputer starts, reads its databases and copies its variation
// grid on its first start leaves that root as it was, folders, links and
// the files they lead to alike.
TEST_F(FlyProcessTest, AFlightLeavesTheLaidOutRootAsItWas) {
    const fsys::path built = std::getenv("AV_SIMROOT"), laid = dir / "laid";
    for (auto it = fsys::recursive_directory_iterator(built); it != fsys::recursive_directory_iterator(); ++it) {
        const fsys::path target = laid / fsys::relative(it->path(), built);
        std::error_code ec;
        if (it->is_directory() && !it->is_symlink()) {
            fsys::create_directories(target);
        } else if (it->is_regular_file() && (it->status().permissions() & fsys::perms::owner_exec) != fsys::perms::none) {
            fsys::create_hard_link(it->path(), target, ec);
            if (ec) fsys::copy_file(it->path(), target);
        } else {
            fsys::create_symlink(fsys::absolute(it->path()), target);
        }
    }
    const std::set<std::string> before = snapshot(laid);
    write_flight("cycles 1\nexpect current_page 9999\n");
    std::string out;
    EXPECT_EQ(run(out, [](const std::string&) {}, laid.string()), 2) << out;
    // Navcomputer started and read its data (the script's screens are there).
    EXPECT_TRUE(fsys::exists(dir / "out" / "t.cdu.txt")) << out;
    EXPECT_TRUE(fsys::exists(dir / "out" / "t.root" / "Skyrail Software" / "Waypoint Navigator" / "Data" / "magdec.fmc")) << out;
    const std::set<std::string> after = snapshot(laid);
    std::string changed;
    for (const std::string& row : after)
        if (!before.count(row)) changed += "  new or changed: " + row + "\n";
    for (const std::string& row : before)
        if (!after.count(row)) changed += "  gone or changed: " + row + "\n";
    EXPECT_TRUE(changed.empty()) << changed;
}

}  // namespace
