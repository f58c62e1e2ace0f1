// The namespace's shared clock: a master in this process, followers in
// other processes (xp_clock_peer).
#include "platform/winsys/program.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "xp_test_support.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class SharedClock : public xptest::Isolated {
protected:
    void TearDown() override {
        ws::useRealClock();
        unsetenv(ws::kSharedClockVariable);
        xptest::Isolated::TearDown();
    }

    // The host window: every report of a peer goes into the log with the
    // master's own tick count when it was handled.
    ws::HWND makeHost() {
        return ws::CreateWindow(
            {.className = "ClockHost", .title = hostTitle,
             .proc = [this](ws::HWND, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) -> ws::LRESULT {
                 if (m == ws::WM_USER + 1 || m == ws::WM_USER + 2)
                     log << static_cast<char>(lp) << (m == ws::WM_USER + 2 ? "s " : " ") << wp << " at "
                         << ws::GetTickCount() << "\n";
                 return 0;
             }});
    }

    ws::ProgramStart startPeer(const char* label, int period, int sleepMs) {
        std::string args = "\"" + hostTitle + "\" " + label + " " + std::to_string(period) + " " +
                           std::to_string(sleepMs);
        return ws::ShellExecuteOpen(".\\xp_clock_peer", args, XP_PEER_DIR);
    }

    // Closes the peer in order and waits for it to end.
    void closePeer(const char* label, pid_t pid) {
        const ws::HWND w = ws::FindWindow(std::nullopt, std::string("peer ") + label);
        ASSERT_NE(w, 0u) << label;
        ws::PostMessage(w, ws::WM_CLOSE, 0, 0);
        ws::AdvanceClock(200);  // beyond a sleep it may be in
        EXPECT_EQ(ws::WaitProgram(pid, 10000), std::optional<int>(0)) << label;
    }

    // Two peers and a 100 ms timer of our own through 3 s of shared time.
    std::string runScenario() {
        log.str("");
        EXPECT_NE(ws::useSharedClockMaster(), nullptr);
        makeHost();
        ws::SetTimer(0, 0, 100, [this](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t tick) {
            log << "m " << tick << " at " << ws::GetTickCount() << "\n";
        });
        const ws::ProgramStart a = startPeer("a", 150, 0);
        const ws::ProgramStart b = startPeer("b", 250, 120);
        EXPECT_GT(a.code, 32);
        EXPECT_GT(b.code, 32);
        EXPECT_EQ(ws::SharedClockFollowers(), 2);
        ws::AdvanceClock(3000);
        std::string out = log.str();
        closePeer("a", a.pid);
        closePeer("b", b.pid);
        ws::ShutdownWindows();
        ws::useRealClock();
        return out;
    }

    std::string hostTitle = "clock host";
    std::ostringstream log;
};

TEST_F(SharedClock, TimersOfEveryProcessFireInOrderAtTheirOwnInstants) {
    const std::string run = runScenario();
    // Each instant: the followers in the order they started, then the
    // master.  Every report is handled at the instant it was made, but for
    // b's sleep: it hands the turn back and wakes 120 ms later.
    const std::string first =
        "m 100 at 100\na 150 at 150\nm 200 at 200\nb 250 at 250\na 300 at 300\nm 300 at 300\n"
        "m 400 at 400\na 450 at 450\nb 500 at 500\nm 500 at 500\na 600 at 600\nm 600 at 600\n"
        "m 700 at 700\na 750 at 750\nb 750 at 750\nm 800 at 800\nbs 870 at 870\na 900 at 900\n"
        "m 900 at 900\nb 1000 at 1000\nm 1000 at 1000\n";
    EXPECT_EQ(run.substr(0, first.size()), first);
    // Through 3 s: 30 of ours, 20 of a, 12 of b with 3 sleeps over (the
    // fourth, from 3000 ms, goes on).
    auto count = [&](const std::string& head) {
        int n = 0;
        std::istringstream in(run);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(head, 0) == 0) ++n;
        return n;
    };
    EXPECT_EQ(count("m "), 30);
    EXPECT_EQ(count("a "), 20);
    EXPECT_EQ(count("b "), 12);
    EXPECT_EQ(count("bs "), 3);
}

TEST_F(SharedClock, TheMastersOwnPostsRunAtTheInstantTheyWereMade) {
    ASSERT_NE(ws::useSharedClockMaster(), nullptr);
    const ws::HWND host = makeHost();
    ws::SetTimer(0, 0, 250, [host](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t tick) {
        ws::PostMessage(host, ws::WM_USER + 1, tick, 'm');
    });
    ws::AdvanceClock(600);
    EXPECT_EQ(log.str(), "m 250 at 250\nm 500 at 500\n");
}

TEST_F(SharedClock, AWholeRunRepeatsExactly) {
    const std::string first = runScenario();
    std::error_code ec;
    std::filesystem::remove_all(ws::runtimeFolder(), ec);
    ws::setNamespace(xptest::uniqueNamespace());
    const std::string second = runScenario();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(SharedClock, FollowersSeeTheMastersTimeAndDate) {
    ws::VirtualClock* vc = ws::useSharedClockMaster(1091102400000LL + 3600000, 120);
    ASSERT_NE(vc, nullptr);
    makeHost();
    const ws::ProgramStart a = startPeer("a", 1000, 0);
    ASSERT_GT(a.code, 32);
    ws::AdvanceClock(12345);
    const ws::HWND peer = ws::FindWindow(std::nullopt, "peer a");
    ASSERT_NE(peer, 0u);
    EXPECT_EQ(ws::SendMessage(peer, ws::WM_USER, 0, 0), 12345);
    EXPECT_EQ(ws::SendMessage(peer, ws::WM_USER + 3, 0, 0), (1091102400000LL + 3600000 + 12345) / 1000);
    // A master's Sleep moves the followers' time too, and they run meanwhile
    // (their reports wait in our queue: a sleeping thread dispatches nothing).
    log.str("");
    ws::Sleep(2000);
    EXPECT_EQ(ws::SendMessage(peer, ws::WM_USER, 0, 0), 14345);
    EXPECT_EQ(log.str(), "");
    ws::PumpMessages();
    EXPECT_EQ(log.str(), "a 13000 at 14345\na 14000 at 14345\n");
    closePeer("a", a.pid);
}

TEST_F(SharedClock, AFollowerThatDiesOrLeavesNoLongerHoldsTime) {
    ASSERT_NE(ws::useSharedClockMaster(), nullptr);
    makeHost();
    const ws::ProgramStart a = startPeer("a", 100, 0);
    const ws::ProgramStart b = startPeer("b", 100, 0);
    ASSERT_GT(a.code, 32);
    ASSERT_GT(b.code, 32);
    ws::AdvanceClock(500);
    // a dies inside a message; b is killed between turns.
    ws::SendMessage(ws::FindWindow(std::nullopt, "peer a"), ws::WM_USER + 4, 0, 0);
    kill(b.pid, SIGKILL);
    const auto begun = std::chrono::steady_clock::now();
    ws::AdvanceClock(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
    EXPECT_EQ(ws::SharedClockFollowers(), 0);
    EXPECT_EQ(ws::WaitProgram(a.pid, 5000), std::optional<int>(9));
    ws::WaitProgram(b.pid, 5000);
}

TEST_F(SharedClock, AFollowerWaitingInsideItsTurnLetsTimeMoveOnAndRunsItsTimers) {
    ASSERT_NE(ws::useSharedClockMaster(), nullptr);
    makeHost();
    // n waits with AdvanceClock, w with a loop of WaitMessages: both inside
    // their timer, whose next firings come inside the wait at their instants.
    const ws::ProgramStart n = startPeer("n", 100, 0);
    const ws::ProgramStart w = startPeer("w", 100, 0);
    ASSERT_GT(n.code, 32);
    ASSERT_GT(w.code, 32);
    ws::AdvanceClock(600);
    EXPECT_EQ(log.str(),
              "n 100 at 100\nw 100 at 100\nn 200 at 200\nw 200 at 200\nn 300 at 300\nw 300 at 300\n"
              "n 400 at 400\nw 400 at 400\nns 450 at 450\nws 450 at 450\nn 500 at 500\nw 500 at 500\n"
              "n 600 at 600\nw 600 at 600\n");
    closePeer("n", n.pid);
    closePeer("w", w.pid);
}

TEST_F(SharedClock, OneMasterANamespace) {
    ASSERT_NE(ws::useSharedClockMaster(), nullptr);
    makeHost();
    const ws::ProgramStart m = startPeer("M", 100, 0);
    ASSERT_GT(m.code, 32);
    ws::AdvanceClock(100);  // waits for it until it has ended
    EXPECT_EQ(ws::WaitProgram(m.pid, 5000), std::optional<int>(0));
    EXPECT_EQ(ws::SharedClockFollowers(), 0);
}

TEST_F(SharedClock, AHangingFollowerCanBeGivenUp) {
    ASSERT_NE(ws::useSharedClockMaster(), nullptr);
    makeHost();
    std::vector<std::pair<pid_t, std::int64_t>> calls;
    ws::SetSharedClockStallHandler([&](pid_t pid, std::int64_t waited) {
        calls.emplace_back(pid, waited);
        return false;
    });
    const ws::ProgramStart h = startPeer("h", 100, 0);
    ASSERT_GT(h.code, 32);
    ws::AdvanceClock(1000);
    ws::SetSharedClockStallHandler({});
    EXPECT_EQ(ws::GetTickCount(), 1000u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, h.pid);
    EXPECT_GE(calls[0].second, 1000);
    EXPECT_EQ(ws::SharedClockFollowers(), 0);
    kill(h.pid, SIGKILL);
    ws::WaitProgram(h.pid, 5000);
}

TEST_F(SharedClock, AFollowerGoesOnAloneOnceItsMasterLeaves) {
    ASSERT_NE(ws::useSharedClockMaster(), nullptr);
    EXPECT_STREQ(std::getenv(ws::kSharedClockVariable), "1");
    makeHost();
    const ws::ProgramStart a = startPeer("a", 1000, 0);
    ASSERT_GT(a.code, 32);
    ws::AdvanceClock(5000);
    const ws::HWND peer = ws::FindWindow(std::nullopt, "peer a");
    // Our part ends: the follower's time runs on in real time from 5 s.
    ws::useVirtualClock();
    EXPECT_EQ(std::getenv(ws::kSharedClockVariable), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const ws::LRESULT later = ws::SendMessage(peer, ws::WM_USER, 0, 0);
    EXPECT_GE(later, 5200);
    EXPECT_LT(later, 60000);
    ws::SendMessage(peer, ws::WM_CLOSE, 0, 0);
    EXPECT_EQ(ws::WaitProgram(a.pid, 10000), std::optional<int>(0));
}

} // namespace
