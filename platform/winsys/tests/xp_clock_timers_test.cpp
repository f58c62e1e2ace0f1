#include "platform/winsys/clock.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "xp_test_support.h"

#include <string>
#include <vector>

namespace {

class Timers : public xptest::Isolated {
protected:
    void SetUp() override {
        Isolated::SetUp();
        ws::useVirtualClock();
        wnd = ws::CreateWindow({.className = "FS98MAIN", .title = "Sim"});
        ASSERT_NE(wnd, 0u);
    }
    ws::HWND wnd = 0;
};

TEST_F(Timers, HundredAndFiftyFiveMillisecondTimersFireInDueOrder) {
    std::vector<std::string> log;
    auto recorder = [&](const char* name) {
        return [&log, name](ws::HWND, ws::UINT msg, ws::UINT_PTR, std::uint32_t tick) {
            EXPECT_EQ(msg, ws::WM_TIMER);
            log.push_back(std::string(name).append("@").append(std::to_string(tick)));
        };
    };
    ASSERT_EQ(ws::SetTimer(wnd, 0x47110815, 100, recorder("sys")), 0x47110815u);
    ASSERT_EQ(ws::SetTimer(wnd, 0x1523AA, 55, recorder("fmc")), 0x1523AAu);
    ws::AdvanceClock(330);
    const std::vector<std::string> expected = {"fmc@55", "sys@100", "fmc@110", "fmc@165",
                                               "sys@200", "fmc@220", "fmc@275", "sys@300",
                                               "fmc@330"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(ws::GetTickCount(), 330u);

    log.clear();
    ws::AdvanceClock(1000);
    int sys = 0, fmc = 0;
    for (const auto& e : log) (e.rfind("sys", 0) == 0 ? sys : fmc)++;
    EXPECT_EQ(sys, 10);
    EXPECT_EQ(fmc, 18);  // 385 .. 1320
}

TEST_F(Timers, SecondSetTimerReplacesAndKillStops) {
    int first = 0, second = 0;
    ws::SetTimer(wnd, 7, 100, [&](auto...) { ++first; });
    ws::AdvanceClock(150);
    ws::SetTimer(wnd, 7, 100, [&](auto...) { ++second; });  // restarts at 150
    ws::AdvanceClock(240);                                   // 250, 350
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(ws::KillTimer(wnd, 7), 1);
    EXPECT_EQ(ws::KillTimer(wnd, 7), 0);
    ws::AdvanceClock(1000);
    EXPECT_EQ(second, 2);
}

TEST_F(Timers, WithoutProcedureTheWindowGetsWmTimer) {
    std::vector<ws::WPARAM> ids;
    ws::SetWindowProc(wnd, [&](ws::HWND, ws::UINT m, ws::WPARAM w, ws::LPARAM) -> ws::LRESULT {
        if (m == ws::WM_TIMER) ids.push_back(w);
        return 0;
    });
    ws::SetTimer(wnd, 3, 40);
    ws::AdvanceClock(80);
    EXPECT_EQ(ids, (std::vector<ws::WPARAM>{3, 3}));
    // Destroying the window ends its timers.
    ws::DestroyWindow(wnd);
    ws::AdvanceClock(200);
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(Timers, SleepInsideATimerMovesTimeWithoutBurstsOrReentry) {
    std::vector<std::uint32_t> ticks;
    int depth = 0;
    ws::SetTimer(wnd, 1, 100, [&](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t tick) {
        EXPECT_EQ(depth++, 0);
        ticks.push_back(tick);
        if (ticks.size() == 1) ws::Sleep(1000);  // nothing runs while sleeping
        --depth;
    });
    ws::AdvanceClock(1300);
    // 100 (sleeps to 1100); the missed 200..1000 fire once, at 1100; then
    // a period after that.
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{100, 1100, 1200, 1300}));
}

TEST_F(Timers, KillInsideOwnProcedureAndOtherProcessWindowsRefused) {
    int n = 0;
    ws::SetTimer(wnd, 9, 10, [&](ws::HWND h, ws::UINT, ws::UINT_PTR id, std::uint32_t) {
        ++n;
        ws::KillTimer(h, id);
    });
    ws::AdvanceClock(100);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ws::SetTimer(0x7FFFFFF0u, 1, 10), 0u);  // no such window
    // Periods below 10 ms run at 10 ms.
    int fast = 0;
    ws::SetTimer(wnd, 2, 1, [&](auto...) { ++fast; });
    ws::AdvanceClock(100);
    EXPECT_EQ(fast, 10);
}

// On the real clock a headless loop waits for its timers.
TEST(RealClockTimers, WaitMessagesSleepsUntilTheNextTimer) {
    ws::setNamespace(xptest::uniqueNamespace());
    ws::useRealClock();
    const ws::HWND w = ws::CreateWindow({.className = "FS98MAIN", .title = "Sim"});
    std::vector<std::uint32_t> ticks;
    ws::SetTimer(w, 1, 20, [&](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t t) { ticks.push_back(t); });
    for (int i = 0; i < 500 && ticks.size() < 3; ++i) ws::WaitMessages(1000);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_LT(ticks[0], ticks[1]);
    EXPECT_LT(ticks[1], ticks[2]);
    ws::ShutdownWindows();
    std::filesystem::remove_all(ws::runtimeFolder());
}

TEST(Clock, CalendarConversions) {
    struct Case {
        std::int64_t epochMs;
        ws::SystemTime t;
    };
    const Case cases[] = {
        {0, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {1091102400000LL, {2004, 7, 4, 29, 12, 0, 0, 0}},
        {951782400000LL + 86399999, {2000, 2, 2, 29, 23, 59, 59, 999}},  // leap day
        {-86400000LL, {1969, 12, 3, 31, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ws::toSystemTime(c.epochMs), c.t) << c.epochMs;
        EXPECT_EQ(ws::fromSystemTime(c.t), c.epochMs);
    }
}

TEST(Clock, VirtualLocalTimeFollowsItsOffsetAndSleep) {
    ws::useVirtualClock(1091102400000LL, 120);
    EXPECT_EQ(ws::GetSystemTime().hour, 12);
    EXPECT_EQ(ws::GetLocalTime().hour, 14);
    ws::Sleep(90 * 60 * 1000);
    EXPECT_EQ(ws::GetLocalTime().hour, 15);
    EXPECT_EQ(ws::GetLocalTime().minute, 30);
    EXPECT_EQ(ws::GetTickCount(), 5400000u);
    ws::useRealClock();
    EXPECT_FALSE(ws::clock().isVirtual());
    EXPECT_GT(ws::GetSystemTime().year, 2020);
}

} // namespace
