#include "platform/winsys/atoms.h"
#include "platform/winsys/instance.h"
#include "platform/winsys/keyboard.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"
#include "xp_test_support.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <chrono>
#include <vector>
#include <thread>

namespace {

using CrossProcess = xptest::Isolated;

// Polls (real time) until FindWindow sees the title, up to 10 s.
ws::HWND waitForWindow(const char* title) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ws::HWND w = ws::FindWindow(std::nullopt, title)) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

ws::ProgramStart startPeer(const std::string& parameters) {
    // Started the way Gaugepack starts Navcomputer: a Windows path with
    // another case and ".exe" under the root folder.
    return ws::ShellExecuteOpen(".\\XP_Peer.exe", parameters, XP_PEER_DIR);
}

TEST_F(CrossProcess, ShareABlockAndAnAtomThenCloseByTitle) {
    const ws::HANDLE h = ws::CreateFileMapping("FM_Panel", 108);
    auto* block = static_cast<volatile std::uint8_t*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(block, nullptr);
    const ws::ATOM atom = ws::GlobalAddAtom("QNVLINKPANEL");
    ASSERT_NE(atom, 0);

    const ws::ProgramStart peer = startPeer("serve \"ATR FMC\" FM_Panel QNVLINKPANEL");
    ASSERT_GT(peer.code, 32);
    const ws::HWND w = waitForWindow("ATR FMC");
    ASSERT_NE(w, 0u);
    EXPECT_EQ(ws::GetWindowProcessId(w), static_cast<std::uint32_t>(peer.pid));
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 1);  // the root folder is its working folder

    ws::LRESULT r = 0;
    EXPECT_EQ(ws::SendMessageTimeout(w, ws::WM_USER, 0, 0, ws::SMTO_BLOCK, 5000, &r), 1);
    EXPECT_EQ(r, 77);
    // The peer sends back to us while we wait for its answer.
    const ws::HWND mine = ws::CreateWindow(
        {.className = "Host", .title = "Host",
         .proc = [](ws::HWND, ws::UINT m, ws::WPARAM, ws::LPARAM) -> ws::LRESULT {
             return m == ws::WM_USER + 2 ? 40 : 0;
         }});
    EXPECT_EQ(ws::SendMessage(w, ws::WM_USER, mine, 0), 41);

    ws::SendMessage(w, ws::WM_CLOSE, 0, 0);  // returns once handled
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(ws::WaitProgram(peer.pid, 10000), 0);
    EXPECT_EQ(ws::FindWindow(std::nullopt, "ATR FMC"), 0u);

    ws::GlobalDeleteAtom(atom);
    ws::UnmapViewOfFile(const_cast<std::uint8_t*>(block));
    ws::CloseHandle(h);
}

// The docked CDU's road: edge and caption clicks posted to the pop-up of
// another process reach its default procedure, and the pop-up's moves, sizes,
// paints and end reach the watcher in this process.
TEST_F(CrossProcess, NonClientClicksAndWindowStateCrossProcesses) {
    const ws::ProgramStart peer = startPeer("popup \"Skyrail 737 FMC Pop\"");
    ASSERT_GT(peer.code, 32);
    const ws::HWND pop = waitForWindow("Skyrail 737 FMC Pop");
    ASSERT_NE(pop, 0u);
    struct Seen {
        ws::UINT msg;
        ws::LPARAM lp;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    ASSERT_NE(ws::WatchWindow(pop, [&](ws::HWND h, ws::UINT m, ws::WPARAM, ws::LPARAM lp) {
        EXPECT_EQ(h, pop);
        seen.push_back({m, lp});
    }), 0u);
    const auto waitFor = [&](ws::UINT msg, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto n = [&] { return std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.msg == msg; }); };
        while (static_cast<std::size_t>(n()) < count && std::chrono::steady_clock::now() < deadline) ws::WaitMessages(20);
    };

    EXPECT_EQ(ws::PostMessage(pop, ws::WM_NCLBUTTONDOWN, ws::HTCAPTION, 50), 1);
    waitFor(ws::WM_PAINT, 1);
    EXPECT_EQ(seen, (std::vector<Seen>{{ws::WM_MOVE, ws::MAKELPARAM(20, 50)},
                                       {ws::WM_SIZE, ws::MAKELPARAM(302, 400)},
                                       {ws::WM_PAINT, 0}}));
    ws::RECT r;
    ASSERT_EQ(ws::GetWindowRect(pop, &r), 1);
    EXPECT_EQ(r, (ws::RECT{20, 50, 322, 450}));

    seen.clear();
    EXPECT_EQ(ws::PostMessage(pop, ws::WM_NCLBUTTONDOWN, ws::HTBOTTOMRIGHT, 60), 1);
    waitFor(ws::WM_PAINT, 1);
    EXPECT_EQ(seen, (std::vector<Seen>{{ws::WM_MOVE, ws::MAKELPARAM(170, 60)},
                                       {ws::WM_SIZE, ws::MAKELPARAM(317, 400)},
                                       {ws::WM_PAINT, 0}}));

    ws::SendMessage(pop, ws::WM_CLOSE, 0, 0);
    waitFor(ws::WM_DESTROY, 1);
    EXPECT_EQ(seen.back(), (Seen{ws::WM_DESTROY, 0}));
    EXPECT_EQ(ws::WaitProgram(peer.pid, 10000), 0);
}

TEST_F(CrossProcess, ADeadOwnersWindowAndBlockDisappear) {
    const ws::ProgramStart peer = startPeer("crash Doomed FM_Crash");
    ASSERT_GT(peer.code, 32);
    const ws::HWND w = waitForWindow("Doomed");
    ASSERT_NE(w, 0u);
    const ws::HANDLE alive = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Crash");
    EXPECT_NE(alive, 0u);
    ws::CloseHandle(alive);

    EXPECT_EQ(ws::PostMessage(w, ws::WM_USER, 0, 0), 1);
    EXPECT_EQ(ws::WaitProgram(peer.pid, 10000), 9);
    EXPECT_FALSE(ws::IsWindow(w));
    EXPECT_EQ(ws::FindWindow(std::nullopt, "Doomed"), 0u);
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Crash"), 0u);
    ws::LRESULT r = 0;
    EXPECT_EQ(ws::SendMessageTimeout(w, ws::WM_USER, 0, 0, 0, 500, &r), 0);
    EXPECT_EQ(ws::GetLastError(), ws::ERROR_INVALID_WINDOW_HANDLE);
}

// A started program that ends without its clean-up (killed, crashed, _exit)
// is reaped by ReapPrograms: no zombie stays, and its endpoint and clock
// socket leave the namespace's folder with its window.
TEST_F(CrossProcess, AnEndedChildIsReapedAndItsEndpointCleared) {
    struct Case {
        const char* mode;
        int signal;  // sent to it; 0: it ends itself on WM_USER
    };
    const Case cases[] = {{"hang", SIGKILL}, {"crash", 0}};
    for (const Case& c : cases) {
        const std::string title = std::string("Reaped ") + c.mode + std::to_string(c.signal);
        const ws::ProgramStart peer = startPeer(std::string(c.mode) + " \"" + title + "\" FM_Reaped" + title.substr(7));
        ASSERT_GT(peer.code, 32);
        const ws::HWND w = waitForWindow(title.c_str());
        ASSERT_NE(w, 0u) << title;
        const std::filesystem::path endpoint = ws::runtimeFolder() / ("ep." + std::to_string(peer.pid));
        ASSERT_TRUE(std::filesystem::exists(endpoint)) << title;
        if (c.signal != 0)
            ::kill(peer.pid, c.signal);
        else
            ws::PostMessage(w, ws::WM_USER, 0, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int reaped = 0;
        while (reaped == 0 && std::chrono::steady_clock::now() < deadline) {
            reaped = ws::ReapPrograms();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(reaped, 1) << title;
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(peer.pid))) << title << ": a zombie stays";
        EXPECT_FALSE(std::filesystem::exists(endpoint)) << title;
        EXPECT_FALSE(std::filesystem::exists(ws::runtimeFolder() / ("clk." + std::to_string(peer.pid)))) << title;
        EXPECT_EQ(ws::FindWindow(std::nullopt, title.c_str()), 0u) << title;
        // Whoever started it still learns how it ended, once.
        const std::optional<int> status = ws::WaitProgram(peer.pid, 0);
        ASSERT_TRUE(status.has_value()) << title;
        if (c.signal != 0) {
            EXPECT_EQ(*status, 128 + c.signal) << title;
        }
        EXPECT_FALSE(ws::WaitProgram(peer.pid, 0).has_value()) << title;
    }
}

TEST_F(CrossProcess, SendMessageTimeoutGivesUpWithoutAnError) {
    const ws::ProgramStart peer = startPeer("hang Slow");
    ASSERT_GT(peer.code, 32);
    const ws::HWND w = waitForWindow("Slow");
    ASSERT_NE(w, 0u);
    ws::LRESULT r = 0;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ws::SendMessageTimeout(w, ws::WM_USER, 0, 0, ws::SMTO_BLOCK, 200, &r), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(ws::GetLastError(), 0u);
    ws::SendMessage(w, ws::WM_CLOSE, 0, 0);
    EXPECT_EQ(ws::WaitProgram(peer.pid, 10000), 0);
}

TEST_F(CrossProcess, ProgramStartResolvesOrReportsLikeShellExecute) {
    EXPECT_EQ(ws::ShellExecuteOpen(".\\Missing\\Navcomputer42-300.exe", "/fs", XP_PEER_DIR).code, 3);
    EXPECT_EQ(ws::ShellExecuteOpen(".\\Navcomputer42-300.exe", "/fs", XP_PEER_DIR).code, 2);
    EXPECT_EQ(ws::SplitCommandLine("/fs  \"a b\" c\"d\" \"\""),
              (std::vector<std::string>{"/fs", "a b", "cd", ""}));
    const auto resolved = ws::ResolveUnderRoot("..\\..\\XP_PEER", XP_PEER_DIR);
    ASSERT_TRUE(resolved.has_value());  // never above the root
    EXPECT_EQ(resolved->parent_path(), std::filesystem::path(XP_PEER_DIR));
}

TEST_F(CrossProcess, InstanceLockByExecutableName) {
    ws::InstanceLock first;
    EXPECT_FALSE(ws::InstanceLock::isRunning("Navcomputer42-300.exe"));
    EXPECT_TRUE(first.acquire("C:\\FS\\Navcomputer42-300.exe"));
    EXPECT_TRUE(ws::InstanceLock::isRunning("NAVCOMPUTER42-300"));
    ws::InstanceLock second;
    EXPECT_FALSE(second.acquire("navcomputer42-300.EXE"));
    first.release();
    EXPECT_TRUE(second.acquire("Navcomputer42-300.exe"));
}

// The desktop keyboard: a key event offered in one process reaches the
// subscribers of every process, newest first, with the keyboard state of
// that moment; a cancel stops it; a subscriber that ended is passed over.
TEST_F(CrossProcess, KeyboardHookAcrossProcesses) {
    const auto self = static_cast<std::uint32_t>(ws::currentPid());
    EXPECT_FALSE(ws::KeyboardHookInUse());
    EXPECT_FALSE(ws::OfferKeyToHook({true, 0, self}));  // nobody listens

    const ws::ProgramStart peer = startPeer("keyhook \"Hook\"");
    ASSERT_GT(peer.code, 32);
    const ws::HWND w = waitForWindow("Hook");
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(ws::KeyboardHookInUse());
    const auto ask = [&](ws::UINT m) { return ws::SendMessage(w, m, 0, 0); };

    // The peer cancels while A is down, whatever it is told of the key.
    ws::SetKeyState(30, true);
    EXPECT_TRUE(ws::OfferKeyToHook({true, ws::kShiftShift, self}));
    EXPECT_EQ(ask(ws::WM_USER + 3), static_cast<ws::LRESULT>(self));
    EXPECT_EQ(ask(ws::WM_USER + 4), ws::kShiftShift * 2 + 1);
    ws::SetKeyState(30, false);
    EXPECT_FALSE(ws::OfferKeyToHook({false, 0, 4242}));
    EXPECT_EQ(ask(ws::WM_USER + 3), 4242);
    EXPECT_EQ(ask(ws::WM_USER + 4), 0);
    EXPECT_EQ(ask(ws::WM_USER + 1), 2);

    // A subscriber of ours, the newest, is asked first: its cancel keeps the
    // key from the peer; once it unhooks the peer hears again.
    std::vector<ws::KeyHookEvent> mine;
    const ws::HWND hook = ws::SetKeyboardHook([&](const ws::KeyHookEvent& e) {
        mine.push_back(e);
        return e.shift == ws::kShiftCtrl;
    });
    ASSERT_NE(hook, 0u);
    EXPECT_TRUE(ws::OfferKeyToHook({true, ws::kShiftCtrl, self}));
    EXPECT_EQ(ask(ws::WM_USER + 1), 2);
    EXPECT_FALSE(ws::OfferKeyToHook({true, ws::kShiftNone, self}));
    EXPECT_EQ(ask(ws::WM_USER + 1), 3);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(ws::UnhookKeyboard(hook), 1);
    EXPECT_EQ(ws::UnhookKeyboard(hook), 0);
    ws::OfferKeyToHook({false, 0, self});
    EXPECT_EQ(mine.size(), 2u);
    EXPECT_EQ(ask(ws::WM_USER + 1), 4);

    // The peer ends: its subscription goes with it.
    ws::SendMessage(w, ws::WM_CLOSE, 0, 0);
    EXPECT_EQ(ws::WaitProgram(peer.pid, 10000), 0);
    EXPECT_FALSE(ws::OfferKeyToHook({true, 0, self}));
    EXPECT_FALSE(ws::KeyboardHookInUse());
}

// The keyboard state by key code, and the shift state it gives.
TEST_F(CrossProcess, KeyboardStateAndShiftState) {
    ws::ClearKeyboardState();
    ws::SetKeyState(ws::kKeyRightShift, true);
    ws::SetKeyState(ws::kKeyRightAlt, true);
    ws::SetKeyState(0, true);    // no key
    ws::SetKeyState(256, true);  // no key
    const ws::KeyboardState keys = ws::GetKeyboardState();
    EXPECT_EQ(keys[ws::kKeyRightShift], 0x80);
    EXPECT_EQ(keys[0], 0);
    EXPECT_EQ(ws::ShiftStateOf(keys), ws::kShiftShift + ws::kShiftAlt);
    ws::ClearKeyboardState();
    EXPECT_EQ(ws::ShiftStateOf(ws::GetKeyboardState()), ws::kShiftNone);
}

} // namespace
