// A simulator-side FSUIPC server in a process of its own: a "UIPCMAIN"
// window serving a traffic table whose record i starts with 1000 + i; it
// ends on WM_CLOSE.
#include "platform/fsuipc/server.h"
#include "platform/winsys/windows.h"

#include <chrono>

int main() {
    fsuipc::Server server;
    for (std::uint32_t i = 0; i < fsuipc::kTrafficRecords; ++i)
        server.set<std::uint32_t>(fsuipc::kOffTraffic + i * fsuipc::kTrafficRecordSize, 1000 + i);
    bool done = false;
    const ws::HWND w = ws::CreateWindow(
        {.className = "UIPCMAIN", .title = "FSUIPC",
         .proc = [&](ws::HWND h, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) -> ws::LRESULT {
             if (m == ws::WM_CLOSE) done = true;
             return ws::DefWindowProc(h, m, wp, lp);
         }});
    if (!w || !server.attach(w)) return 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) ws::WaitMessages(100);
    return done ? 0 : 2;
}
