// The simulator program in its namespace: one to a namespace, no run in a
// namespace it cannot use, and nothing left behind when a signal ends it.

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "platform/winsys/namespace.h"

extern char** environ;

namespace simhost {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// simhost started with its own AV_NAMESPACE, standard error to a file.
class Simhost {
public:
    Simhost(const std::string& ns, std::vector<std::string> args) {
        err_ = fs::temp_directory_path() / ("simhost-instance-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> env = {"AV_NAMESPACE=" + ns};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "AV_NAMESPACE=", 13) != 0) env.emplace_back(*e);
        std::vector<char*> envp, argv = {const_cast<char*>(SIMHOST_PROGRAM)};
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        args_ = std::move(args);
        for (auto& a : args_) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, SIMHOST_PROGRAM, &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Simhost() {
        if (pid_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove(err_);
    }
    pid_t pid() const { return pid_; }
    // The raw wait status, or -1 while it still runs after timeout.
    int wait(int timeout_ms = 20000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (pid_ && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string err() const {
        std::ifstream in(err_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    static inline int counter_ = 0;
    pid_t pid_ = 0;
    fs::path err_;
    std::vector<std::string> args_;
};

std::string freshNamespace(const char* what) {
    static int n = 0;
    return std::string("shi") + std::to_string(::getpid()) + what + std::to_string(n++);
}

// The folder a namespace has on disk (the test's own XDG_RUNTIME_DIR).
fs::path folderOf(const std::string& ns) { return ws::runtimeBase() / ("av-" + ns); }

// The namespace's objects in /dev/shm.
std::vector<std::string> sharedMemoryOf(const std::string& ns) {
    std::vector<std::string> found;
    const std::string prefix = ws::objectPrefix(ns).substr(1);  // the name without its '/'
    if (DIR* d = opendir("/dev/shm")) {
        while (const dirent* e = readdir(d))
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) found.emplace_back(e->d_name);
        closedir(d);
    }
    return found;
}

// Waits until simhost holds its namespace (its instance lock is there).
bool running(const std::string& ns, Simhost& s) {
    for (int i = 0; i < 2000; ++i) {
        if (fs::exists("/dev/shm" + ws::posixObjectNameIn(ns, "lock", "simhost"))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past its start
            return true;
        }
        if (s.wait(0) != -1) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

fs::path longScenario() {
    const fs::path file = fs::temp_directory_path() / ("simhost-long-" + std::to_string(::getpid()) + ".scn");
    std::ofstream(file) << "frames 100000000\n";
    return file;
}

TEST(SimhostInstance, ASecondSimulatorInANamespaceInUseIsRefused) {
    const std::string ns = freshNamespace("one");
    const fs::path scenario = longScenario();
    Simhost first(ns, {});
    ASSERT_TRUE(running(ns, first)) << first.err();
    const std::vector<std::vector<std::string>> seconds = {{}, {"--scenario", scenario.string()}, {"--shared-clock"}};
    for (const auto& args : seconds) {
        Simhost second(ns, args);
        const int status = second.wait();
        ASSERT_TRUE(WIFEXITED(status)) << second.err();
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_THAT(second.err(), HasSubstr("simhost: another simulator runs in namespace \"" + ns + "\""));
    }
    // Started from another environment (a session folder of its own, none
    // and another home, a relative one): still the same namespace, refused.
    char session[] = "/tmp/shi-sessXXXXXX", home[] = "/tmp/shi-homeXXXXXX";
    ASSERT_NE(::mkdtemp(session), nullptr);
    ASSERT_NE(::mkdtemp(home), nullptr);
    const char* old_xdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const struct {
        const char* xdg;  // nullptr: unset
        const char* home;
    } environments[] = {{session, saved_home.c_str()}, {nullptr, home}, {"relative", home}};
    for (const auto& e : environments) {
        SCOPED_TRACE(e.xdg ? e.xdg : "no XDG_RUNTIME_DIR");
        e.xdg ? ::setenv("XDG_RUNTIME_DIR", e.xdg, 1) : ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("HOME", e.home, 1);
        Simhost second(ns, {});
        old_xdg ? ::setenv("XDG_RUNTIME_DIR", saved_xdg.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("HOME", saved_home.c_str(), 1);
        const int status = second.wait();
        ASSERT_TRUE(WIFEXITED(status)) << second.err();
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_THAT(second.err(), HasSubstr("simhost: another simulator runs in namespace \"" + ns + "\""));
    }
    fs::remove_all(session);
    fs::remove_all(home);
    // Beside it, in a namespace of its own, one runs.
    const std::string other = freshNamespace("two");
    Simhost beside(other, {});
    EXPECT_TRUE(running(other, beside)) << beside.err();
    for (Simhost* s : {&beside, &first}) {
        ::kill(s->pid(), SIGTERM);
        const int status = s->wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << s->err();
    }
    fs::remove(scenario);
}

TEST(SimhostInstance, ANamespaceWhoseFolderIsRefusedIsNoPlaceToRun) {
    const std::string ns = freshNamespace("refused");
    const fs::path folder = folderOf(ns);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ::chmod(folder.c_str(), 0777);
    Simhost s(ns, {});
    const int status = s.wait();
    ASSERT_TRUE(WIFEXITED(status)) << s.err();
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The refusal, told once with its cause, and nothing said again of it.
    EXPECT_THAT(s.err(), HasSubstr("simhost: refusing " + folder.string() + ": other users have access to it"));
    const std::string told = s.err();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    ::rmdir(folder.c_str());
}

// SIGTERM, Ctrl-C or a hang-up, while serving or running a scenario: the
// namespace's folder and shared memory go with the run.
TEST(SimhostInstance, ASignalEndsTheRunWithoutLeavingItsFolderOrBlocks) {
    const fs::path scenario = longScenario();
    const struct {
        const char* mode;
        std::vector<std::string> args;
        bool serves;  // ends with 0; a scenario cut short ends by the signal
    } modes[] = {{"serving", {}, true}, {"a scenario", {"--scenario", scenario.string()}, false}};
    for (const auto& m : modes) {
        // Every signal that would end a program where it stands ends the run
        // by its road; SIGPIPE is no reason to end (a write says EPIPE).
        std::vector<int> sigs = {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM, SIGPIPE};
        if (m.serves) {
            for (int sig : {SIGQUIT, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGXCPU, SIGRTMIN, SIGRTMAX})
                sigs.push_back(sig);
        }
        for (const int sig : sigs) {
            SCOPED_TRACE(std::string(m.mode) + ", signal " + std::to_string(sig));
            const std::string ns = freshNamespace("sig");
            Simhost s(ns, m.args);
            ASSERT_TRUE(running(ns, s)) << s.err();
            ::kill(s.pid(), sig);
            const int ender = sig == SIGPIPE ? SIGTERM : sig;
            if (sig == SIGPIPE) {
                EXPECT_EQ(s.wait(300), -1) << "still running: " << s.err();
                ::kill(s.pid(), ender);
            }
            const int status = s.wait();
            if (m.serves) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << s.err();
            } else {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ender) << status << " " << s.err();
                EXPECT_THAT(s.err(), HasSubstr("simhost: stopped by signal " + std::to_string(ender)));
            }
            EXPECT_FALSE(fs::exists(folderOf(ns))) << s.err();
            EXPECT_THAT(sharedMemoryOf(ns), ::testing::IsEmpty());
        }
    }
    fs::remove(scenario);
}

// A block the module makes that another user made first, or that is open to
// others: the run stops with the reason and status 1, never serves without
// its link.
TEST(SimhostInstance, ABlockThatCannotBeMadeStopsTheSimulatorWithTheReason) {
    const struct {
        const char* what;
        const char* reason;
        bool byAnotherUser;
    } plants[] = {{"open to others", "other users have access to it (mode 0644)", false},
                  {"another user's", "it belongs to user", true}};
    for (const auto& p : plants) {
        SCOPED_TRACE(p.what);
        if (p.byAnotherUser && ::geteuid() != 0) continue;  // a second user needs root
        const std::string ns = freshNamespace("block");
        const std::string object = "/dev/shm" + ws::posixObjectNameIn(ns, "shm", "TM_Block");
        {
            std::ofstream(object) << "planted";
        }
        ::chmod(object.c_str(), 0644);
        if (p.byAnotherUser) {
            ASSERT_EQ(::chown(object.c_str(), 65534, 65534), 0);
        }
        const fs::path panel = fs::temp_directory_path() / ("simhost-block-" + std::to_string(::getpid()) + ".cfg");
        std::ofstream(panel) << "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nident=MAIN_PANEL\nsize=1024,768\n"
                                "gauge00=testgauges!TSYS, 0,0,10,10, 72-500\n";
        ::setenv("TESTMOD_BLOCK", "TM_Block", 1);
        Simhost s(ns, {"--module", SIMHOST_TEST_MODULE, "--panel", panel.string()});
        ::unsetenv("TESTMOD_BLOCK");
        const int status = s.wait();
        ASSERT_TRUE(WIFEXITED(status)) << s.err();
        EXPECT_EQ(WEXITSTATUS(status), 1) << s.err();
        EXPECT_THAT(s.err(), HasSubstr("refusing shared memory \"TM_Block\" (" + object + "): " + p.reason));
        EXPECT_THAT(s.err(), HasSubstr("simhost: cannot start: the module could not make its shared memory \"TM_Block\""));
        EXPECT_FALSE(fs::exists(folderOf(ns))) << "the namespace is left";
        EXPECT_TRUE(fs::exists(object)) << "not ours to remove";
        fs::remove(object);
        fs::remove(panel);
    }
}

// A live program of this user holding a block under its name at another
// size: the simulator does not start (its gauge would run unlinked, and the
// scenario's fields lie past the end), and says which block and why.
TEST(SimhostInstance, ABlockOfAnotherSizeHeldByALiveProgramStopsTheStart) {
    const fs::path panel = fs::temp_directory_path() / ("simhost-size-" + std::to_string(::getpid()) + ".cfg");
    std::ofstream(panel) << "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nident=MAIN_PANEL\nsize=1024,768\n"
                            "gauge00=testgauges!TSYS, 0,0,10,10, 72-500\n";
    const struct {
        const char* block;
        std::uint32_t size;
        std::uint32_t expected;
    } cases[] = {{"FM_Flight_Plan", 16, 6156}, {"FM_Panel", 4096, 108}, {"FM_Autopilot", 23, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        const std::string ns = freshNamespace("size");
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t peer = ::fork();
        if (peer == 0) {
            ::dup2(out[1], 1);
            ::setenv("AV_NAMESPACE", ns.c_str(), 1);
            const std::string size = std::to_string(c.size);
            ::execl(SIMHOST_PEER, SIMHOST_PEER, "hold", c.block, size.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char said[8] = {};
        ASSERT_EQ(::read(out[0], said, 5), 5);
        ::close(out[0]);
        ASSERT_STREQ(said, "held\n");
        {
            Simhost s(ns, {"--module", SIMHOST_TEST_MODULE, "--panel", panel.string()});
            const int status = s.wait();
            ASSERT_TRUE(WIFEXITED(status)) << s.err();
            EXPECT_EQ(WEXITSTATUS(status), 1) << s.err();
            EXPECT_THAT(s.err(), HasSubstr("simhost: cannot start: the shared memory \"" + std::string(c.block) + "\" is " +
                                           std::to_string(c.size) + " bytes, not the block's " +
                                           std::to_string(c.expected)));
        }
        ::kill(peer, SIGKILL);
        ::waitpid(peer, nullptr, 0);
    }
    fs::remove(panel);
}

// Text from a file or the command line reaches the terminal escaped: no
// panel.cfg value and no option value can move the cursor or retitle it.
TEST(SimhostInstance, TextFromAFileOrTheCommandLineIsShownEscaped) {
    const fs::path panel = fs::temp_directory_path() / ("simhost-esc-" + std::to_string(::getpid()) + ".cfg");
    std::ofstream(panel) << "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nident=MAIN_PANEL\n"
                            "size=\x1b]0;owned\x07\nposition=\x1b[2J\ngauge00=testgauges!TSYS, 0,0,10,10, 72-500\n";
    const fs::path scenario = fs::temp_directory_path() / ("simhost-esc-" + std::to_string(::getpid()) + ".scn");
    std::ofstream(scenario) << "no-such-step\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {"panel.cfg size=", {}, "bad size \"\\x1B]0;owned\\x07\""},
        {"--aircraft", {"--aircraft", "Air\x1b[31mcraft"}, "Air\\x1B[31mcraft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--module", SIMHOST_TEST_MODULE, "--simroot", fs::temp_directory_path().string()};
        if (c.args.empty() || c.args[0] != "--aircraft") args.insert(args.end(), {"--panel", panel.string()});
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A scenario that does not parse ends the run once the panel is read.
        if (c.args.empty()) args.insert(args.end(), {"--scenario", scenario.string()});
        Simhost s(freshNamespace("esc"), args);
        s.wait();
        EXPECT_THAT(s.err(), HasSubstr(c.shown));
        EXPECT_EQ(s.err().find('\x1b'), std::string::npos) << s.err();
        EXPECT_EQ(s.err().find('\x07'), std::string::npos) << s.err();
    }
    fs::remove(panel);
    fs::remove(scenario);
}

}  // namespace
}  // namespace simhost
