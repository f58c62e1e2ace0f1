// A second process for the cross-process tests.  Modes:
//   serve <title> <block> <atom>: links the block named by the atom, writes
//       1 into its first byte (and into the second when its working folder
//       is the one it lies in), shows a window titled <title>, and on
//       WM_CLOSE writes 2 and quits.
//   crash <title> <block>: creates the block and a window, and ends without
//       any clean-up on the first WM_USER.
//   hang <title>: a window that takes 3 s to answer any WM_USER.
//   popup <title>: a window whose caption or edge clicks (WM_NCLBUTTONDOWN,
//       through the default procedure) move it to (10 x hit code, lParam),
//       size it to 300 + hit code by 400 and repaint it, as a drag would.
//   keyhook <title>: subscribes to the keyboard hook and cancels every key
//       event while A (key code 30) is down in the keyboard state; WM_USER + 1
//       answers the number of events seen, WM_USER + 3 the last event's
//       target process, WM_USER + 4 its shift state and direction (shift * 2
//       + 1 when down).
//   linger <title> <block>: creates the block and, without a window, waits
//       for SIGTERM, SIGINT or SIGHUP (20 s at most), then ends normally.
// In every mode WM_USER answers 77, or, with a window in wParam, what that
// window answers to WM_USER + 2, plus one.
#include "platform/winsys/atoms.h"
#include "platform/winsys/keyboard.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/stop_signals.h"
#include "platform/winsys/windows.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    const std::string title = argv[2];
    bool done = false;
    std::uint8_t* block = nullptr;
    int hooked = 0;
    ws::KeyHookEvent last;

    if (mode == "serve" && argc >= 5) {
        if (ws::GlobalFindAtom(argv[4]) == 0) return 3;
        const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, argv[3]);
        block = h ? static_cast<std::uint8_t*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
        if (!block) return 4;
        block[0] = 1;
        // Started in the root folder, where this program lies.
        block[1] = std::filesystem::exists(std::filesystem::current_path() / "xp_peer") ? 1 : 0;
    } else if (mode == "popup") {
        ws::SetNonClientHandler([](ws::HWND h, ws::WPARAM hit, ws::LPARAM lp) {
            ws::SetWindowPos(h, 0, static_cast<int>(hit) * 10, static_cast<int>(lp), 300 + static_cast<int>(hit), 400, 0);
            ws::InvalidateRect(h);
        });
    } else if (mode == "keyhook") {
        if (!ws::SetKeyboardHook([&](const ws::KeyHookEvent& e) {
                ++hooked;
                last = e;
                return ws::GetKeyboardState()[30] != 0;
            }))
            return 8;
    } else if (mode == "linger" && argc >= 4) {
        ws::InstallStopSignals();
        if (!ws::CreateFileMapping(argv[3], 64)) return 5;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ws::StopRequested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ws::StopRequested() ? 0 : 7;
    } else if (mode == "crash" && argc >= 4) {
        const ws::HANDLE h = ws::CreateFileMapping(argv[3], 64);
        if (!h) return 5;
    }

    const ws::HWND w = ws::CreateWindow(
        {.className = "XPPEER", .title = title,
         .proc = [&](ws::HWND h, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) -> ws::LRESULT {
             if (m == ws::WM_CLOSE) {
                 if (block) block[0] = 2;
                 done = true;
                 return ws::DefWindowProc(h, m, wp, lp);
             }
             if (m == ws::WM_NCLBUTTONDOWN) return ws::DefWindowProc(h, m, wp, lp);
             if (m == ws::WM_USER + 1) return hooked;
             if (m == ws::WM_USER + 3) return last.process;
             if (m == ws::WM_USER + 4) return last.shift * 2 + (last.down ? 1 : 0);
             if (m == ws::WM_USER) {
                 if (mode == "crash") _exit(9);
                 if (mode == "hang") std::this_thread::sleep_for(std::chrono::seconds(3));
                 // Asked with a window: ask that window back while the sender waits.
                 if (wp != 0) return ws::SendMessage(static_cast<ws::HWND>(wp), ws::WM_USER + 2, 0, 0) + 1;
                 return 77;
             }
             return 0;
         }});
    if (!w) return 6;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) ws::WaitMessages(100);
    return done ? 0 : 7;
}
