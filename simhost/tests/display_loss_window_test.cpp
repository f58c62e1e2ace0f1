// The display going away under the programs: the X server ends (a remote
// session drops) or another X client kills a program's window.  Each
// program then ends through its own shutdown: with an exit status, no
// signal, no sanitizer report, and its shared memory and namespace folder
// left behind by nobody.  The programs run in a namespace the test itself
// never joins, so what is left there is theirs.

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winsys/namespace.h"
#include "simhost/tests/x_desktop.h"

namespace {

using namespace xdesk;

// The children of a process (from /proc).
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> out;
    for (const auto& e : fsys::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto paren = line.rfind(')');
        if (paren == std::string::npos) continue;
        std::istringstream rest(line.substr(paren + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && state != 'Z') out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

// The program's CDU window: shown, never the start-up's splash, which goes
// at the end of the start-up (a client killed through a window that went
// is no client killed).
std::optional<ShownWindow> window_of(Display* d, pid_t pid) {
    for (const auto& w : shown_windows(d))
        if (w.pid == pid && w.width > 1 && w.title != "737-400 FMC") return w;
    return std::nullopt;
}

std::string read_all(const fsys::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Loss { ServerEnds, WindowKilled };

class DisplayLoss : public DesktopTest, public ::testing::WithParamInterface<Loss> {
protected:
    DisplayLoss() : DesktopTest("displayloss") {}
    void SetUp() override {
        DesktopTest::SetUp();
        programs_ns_ = "dl" + tag_ + (GetParam() == Loss::ServerEnds ? "s" : "k");
        errors_ = (root_ / "errors.txt").string();
    }
    void TearDown() override {
        program_.reset();
        DesktopTest::TearDown();
    }

    // A program on the test's display in the programs' namespace, its
    // standard error (and its children's) kept.
    void start(const XServer& x, const std::vector<std::string>& argv) {
        program_ = std::make_unique<Process>(
            argv,
            std::vector<std::string>{"DISPLAY=" + x.name(), "QT_QPA_PLATFORM", "AV_NAMESPACE=" + programs_ns_,
                                     "AV_SIMROOT=" + root_.string(),
                                     "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0"},
            std::string{}, false, errors_);
        ASSERT_TRUE(program_->started());
    }
    // The namespace the programs share: its folder and shared memory objects.
    std::vector<std::string> namespace_left() const {
        std::vector<std::string> left;
        const fsys::path base = ws::runtimeBase();
        if (!base.empty() && fsys::exists(base / ("av-" + programs_ns_))) left.push_back((base / ("av-" + programs_ns_)).string());
        for (const auto& e : fsys::directory_iterator("/dev/shm"))
            if (e.path().filename().string().rfind(ws::objectPrefix(programs_ns_).substr(1), 0) == 0)
                left.push_back(e.path().string());
        return left;
    }
    // The display going away for `victim` (a window of the program that
    // should end): the whole server, or that window's client.
    void lose_display(XServer& x, Window victim) {
        if (GetParam() == Loss::ServerEnds) {
            x.end();
        } else {
            XKillClient(x.display(), victim);
            XSync(x.display(), False);
        }
    }
    // The started program ends within `ms` with an exit status (no signal),
    // what the programs wrote to standard error holds no crash, and nothing
    // of their namespace is left.
    void expect_clean_end(const char* program, int ms) {
        const std::optional<int> status = program_->wait(ms);
        ASSERT_TRUE(status) << program << " stays without its display";
        const std::string errors = read_all(errors_);
        EXPECT_NE(*status, -1) << program << " ended by a signal:\n" << errors;
        for (const char* sign : {"Sanitizer", "runtime error", "Segmentation", "Aborted", "terminate called"})
            EXPECT_EQ(errors.find(sign), std::string::npos) << "standard error:\n" << errors;
        EXPECT_EQ(namespace_left(), std::vector<std::string>{});
    }

    std::string programs_ns_;
    std::string errors_;
    std::unique_ptr<Process> program_;
};

// Navcomputer on its own, its CDU floating.
TEST_P(DisplayLoss, NavcomputerEndsThroughItsShutdown) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    const fsys::path exe = root_ / "Skyrail Software" / "Waypoint Navigator" / "Navcomputer72-500";
    start(x, {exe.string(), "--simroot", root_.string()});
    if (HasFatalFailure()) return;
    std::optional<ShownWindow> cdu;
    ASSERT_TRUE(wait_for([&] { return (cdu = window_of(x.display(), program_->pid())).has_value() || program_->wait(0); },
                         60000));
    ASSERT_TRUE(cdu) << "Navcomputer ended before showing its CDU:\n" << read_all(errors_);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // its cycles run

    lose_display(x, cdu->id);
    expect_clean_end("Navcomputer", 30000);
}

// simhost with the module's panel and Navcomputer docked in its pop-up.
// With the server gone both end; with Navcomputer's window killed the host
// flies on without it, and ends in turn when its own window is killed.
TEST_P(DisplayLoss, SimhostAndItsNavcomputerEndThroughTheirShutdown) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    Display* d = x.display();
    start(x, {SIMHOST_PROGRAM, "--simroot", root_.string(), "--module", (root_ / "Gauges" / "Gaugepack.gau").string(),
              "--aircraft", kAircraft, "--window"});
    if (HasFatalFailure()) return;
    const auto& main_config = map_.config.windows.front();
    std::optional<ShownWindow> main;
    ASSERT_TRUE(wait_for([&] { return (main = shown(d, main_config.title)).has_value() || program_->wait(0); }, 40000));
    ASSERT_TRUE(main) << "simhost ended before showing its panel:\n" << read_all(errors_);

    // The FMC gauge clicked (again while Navcomputer has not started: a
    // click before the panel takes clicks is lost) until its CDU shows.
    pid_t nc = 0;
    std::optional<ShownWindow> cdu;
    for (int i = 0; i < 4 && !cdu; ++i) {
        if (nc == 0) click_gauge(d, "FMC", 62, 15);
        wait_for([&] {
            const auto kids = children_of(program_->pid());
            if (!kids.empty()) nc = kids.front();
            return nc != 0 && (cdu = window_of(d, nc)).has_value();
        }, 20000);
    }
    ASSERT_NE(nc, 0) << "no Navcomputer started";
    ASSERT_TRUE(cdu) << "Navcomputer shows no window";
    others_.push_back(nc);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // docked, its cycles running

    lose_display(x, cdu->id);
    EXPECT_TRUE(wait_for([&] { return !process_runs(nc); }, 30000)) << "Navcomputer stays without its display";
    if (GetParam() == Loss::WindowKilled) {
        // The host outlives its peer, takes back what the killed program's
        // end left, and ends when its own window's client is killed.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_FALSE(program_->wait(0)) << "simhost ended with Navcomputer";
        lose_display(x, main->id);
    }
    expect_clean_end("simhost", 40000);
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLoss, ::testing::Values(Loss::ServerEnds, Loss::WindowKilled),
                         [](const ::testing::TestParamInfo<Loss>& info) {
                             return info.param == Loss::ServerEnds ? std::string("ServerEnds") : std::string("WindowKilled");
                         });

}  // namespace
