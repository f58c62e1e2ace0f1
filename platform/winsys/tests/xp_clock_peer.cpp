// A follower of the shared clock for the shared-clock tests (started with
// AV_SHARED_CLOCK=1 by a master):
//   xp_clock_peer <host title> <label> <period ms> <sleep ms>
// Shows a window titled "peer <label>" and sets a timer of the period.  At
// each firing it posts WM_USER + 1 (tick count, label) to the host window;
// with a sleep, every third firing then sleeps that long and posts
// WM_USER + 2 (tick count after the sleep, label).  It answers WM_USER with
// its tick count and WM_USER + 3 with its UTC time in seconds; WM_USER + 4
// ends it on the spot; WM_CLOSE ends it in order.  The label "h" hangs: its
// first firing takes 30 s of real time.  The label "n" waits in its first
// firing: AdvanceClock(350), then WM_USER + 2 with the tick count after;
// the label "w" does the same with a WaitMessages loop of 20 ms steps.  The
// label "M" only tries to become the master: status 0 when refused.
#include "platform/winsys/clock.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const std::string hostTitle = argv[1];
    const ws::LPARAM label = static_cast<unsigned char>(argv[2][0]);
    const unsigned period = static_cast<unsigned>(std::atoi(argv[3]));
    const unsigned sleepMs = static_cast<unsigned>(std::atoi(argv[4]));
    if (label == 'M') return ws::useSharedClockMaster() == nullptr ? 0 : 1;
    const ws::HWND host = ws::FindWindow(std::nullopt, hostTitle);
    if (host == 0) return 3;
    bool done = false;
    const ws::HWND w = ws::CreateWindow(
        {.className = "XPCLOCKPEER", .title = std::string("peer ") + argv[2],
         .proc = [&](ws::HWND h, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) -> ws::LRESULT {
             if (m == ws::WM_CLOSE) {
                 done = true;
                 return ws::DefWindowProc(h, m, wp, lp);
             }
             if (m == ws::WM_USER) return static_cast<ws::LRESULT>(ws::GetTickCount());
             if (m == ws::WM_USER + 3) return static_cast<ws::LRESULT>(ws::clock().epochMs() / 1000);
             if (m == ws::WM_USER + 4) _exit(9);
             return 0;
         }});
    if (w == 0) return 4;
    int firings = 0;
    ws::SetTimer(w, 1, period, [&](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t) {
        if (label == 'h' && firings++ == 0) std::this_thread::sleep_for(std::chrono::seconds(30));
        if ((label == 'n' || label == 'w') && firings++ == 0) {
            ws::PostMessage(host, ws::WM_USER + 1, ws::GetTickCount(), label);
            if (label == 'n') {
                ws::AdvanceClock(350);
            } else {
                const std::uint32_t end = ws::GetTickCount() + 350;
                for (std::uint32_t now = ws::GetTickCount(); now < end; now = ws::GetTickCount())
                    ws::WaitMessages(static_cast<int>(std::min<std::uint32_t>(end - now, 20)));
            }
            ws::PostMessage(host, ws::WM_USER + 2, ws::GetTickCount(), label);
            return;
        }
        ws::PostMessage(host, ws::WM_USER + 1, ws::GetTickCount(), label);
        if (sleepMs > 0 && ++firings % 3 == 0) {
            ws::Sleep(sleepMs);
            ws::PostMessage(host, ws::WM_USER + 2, ws::GetTickCount(), label);
        }
    });
    // Real-time bound: a test that forgets the peer does not leave it behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) ws::WaitMessages(100);
    return done ? 0 : 7;
}
