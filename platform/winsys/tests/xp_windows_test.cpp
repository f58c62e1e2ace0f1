/*
 * Drives the window functions from a single process and compares what comes back with exact
 * values. Window procedures and a watch callback append what they receive to vectors of Seen, so
 * both the order and the parameters of messages can be checked. Sent messages show up at once,
 * while posted ones and change notices show up after PumpMessages, which is why the tests pump
 * before they compare. The tests share no handles or vectors with each other.
 */
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "xp_test_support.h"

#include <vector>

namespace {

using Windows = xptest::Isolated;

// The defaulted comparison lets a whole sequence of messages be checked with one EXPECT_EQ. The
// receiving window is not recorded, so a test that cares about it must check the handle in its
// callback.
struct Seen {
    ws::UINT msg;
    ws::WPARAM wParam;
    ws::LPARAM lParam;
    bool operator==(const Seen&) const = default;
};

TEST_F(Windows, FindByClassTitleOrBothAndAmongChildren) {
    const ws::HWND sim = ws::CreateWindow({.className = "FS98MAIN", .title = "Flight Simulator"});
    const ws::HWND panel =
        ws::CreateWindow({.className = "FS98CHILD", .title = "Main Panel", .parent = sim});
    const ws::HWND other =
        ws::CreateWindow({.className = "FS98CHILD", .title = "Overhead", .parent = sim});
    // The pop-up names sim as its owner and has no parent, so searches and lists count it as top
    // level.
    const ws::HWND popup = ws::CreateWindow(
        {.className = "KR734FMC", .title = "Skyrail 737 FMC Pop", .style = ws::WS_POPUP | ws::WS_VISIBLE,
         .rect = {0, 0, 1, 1}, .owner = sim});
    ASSERT_TRUE(sim && panel && other && popup);

    // Class names and titles are compared without regard to case.
    EXPECT_EQ(ws::FindWindow("fs98main", std::nullopt), sim);
    EXPECT_EQ(ws::FindWindow(std::nullopt, "SKYRAIL 737 FMC POP"), popup);
    EXPECT_EQ(ws::FindWindow("KR734FMC", "Skyrail 737 FMC Pop"), popup);
    EXPECT_EQ(ws::FindWindow("KR734FMC", "Other"), 0u);
    EXPECT_EQ(ws::FindWindow(std::nullopt, "Main Panel"), 0u);  // a child, not top level
    EXPECT_EQ(ws::FindWindowEx(sim, 0, "FS98CHILD", "Main Panel"), panel);
    // With no title given, the matching child with the lowest handle wins, which is the one
    // created first. The next search passes panel as the starting point and so goes on to other.
    EXPECT_EQ(ws::FindWindowEx(sim, 0, "FS98CHILD", std::nullopt), panel);
    EXPECT_EQ(ws::FindWindowEx(sim, panel, "FS98CHILD", std::nullopt), other);
    EXPECT_EQ(ws::FindWindowEx(sim, other, "FS98CHILD", std::nullopt), 0u);
    EXPECT_EQ(ws::GetOwner(popup), sim);
    EXPECT_EQ(ws::GetParent(panel), sim);
    EXPECT_EQ(ws::GetClassName(popup), "KR734FMC");
    EXPECT_EQ(ws::GetWindowText(panel), "Main Panel");
    // The list comes back sorted by handle, here the order of creation. Parent 0 asks for the
    // top-level windows, and the owned pop-up is among them.
    EXPECT_EQ(ws::ChildWindows(sim), (std::vector<ws::HWND>{panel, other}));
    EXPECT_EQ(ws::ChildWindows(0), (std::vector<ws::HWND>{sim, popup}));

    // Destroying the parent destroys its children.
    EXPECT_EQ(ws::DestroyWindow(sim), 1);
    EXPECT_FALSE(ws::IsWindow(panel));
    EXPECT_TRUE(ws::IsWindow(popup));  // owned, not a child
}

TEST_F(Windows, SentMessagesRunAtOncePostedOnesFromThePump) {
    std::vector<Seen> seen;
    const ws::HWND w = ws::CreateWindow(
        {.className = "T", .title = "T",
         .proc = [&](ws::HWND h, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) -> ws::LRESULT {
             // WM_CREATE arrives while CreateWindow is still running. Leaving it out makes seen
             // hold just what the test sends.
             if (m == ws::WM_CREATE) return 0;
             seen.push_back({m, wp, lp});
             // WM_CLOSE has to be passed on, because DefWindowProc is what destroys the window.
             if (m == ws::WM_CLOSE) return ws::DefWindowProc(h, m, wp, lp);
             return static_cast<ws::LRESULT>(wp * 2);
         }});
    // The procedure doubles wParam, so 21 comes back as 42 and 5 further down as 10.
    EXPECT_EQ(ws::SendMessage(w, ws::WM_USER, 21, 0), 42);
    EXPECT_EQ(ws::PostMessage(w, ws::WM_USER + 1, 1, -5), 1);
    // The posted message is still waiting, so the sent one is the single entry.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(ws::PumpMessages(), 1);
    EXPECT_EQ(seen.back(), (Seen{ws::WM_USER + 1, 1, -5}));

    ws::LRESULT r = 0;
    EXPECT_EQ(ws::SendMessageTimeout(w, ws::WM_USER, 5, 0, ws::SMTO_BLOCK, 2000, &r), 1);
    EXPECT_EQ(r, 10);
    ws::SendMessage(w, ws::WM_CLOSE, 0, 0);  // the default procedure destroys
    EXPECT_FALSE(ws::IsWindow(w));
    // The window's record is gone, so the call fails before anything is delivered and the error
    // tells why.
    EXPECT_EQ(ws::SendMessageTimeout(w, ws::WM_USER, 5, 0, 0, 100, &r), 0);
    EXPECT_EQ(ws::GetLastError(), ws::ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(ws::PostMessage(w, ws::WM_USER, 0, 0), 0);
}

TEST_F(Windows, NonClientClicksReachTheHandlerThroughTheDefaultProcedure) {
    std::vector<Seen> seen;
    ws::SetNonClientHandler([&](ws::HWND, ws::WPARAM hit, ws::LPARAM lp) { seen.push_back({ws::WM_NCLBUTTONDOWN, hit, lp}); });
    // The form has no procedure and its class is not registered, so its messages end up in the
    // default procedure, which calls the handler.
    const ws::HWND form = ws::CreateWindow({.className = "Form", .title = "ATR FMC"});
    ws::SendMessage(form, ws::WM_NCLBUTTONDOWN, ws::HTCAPTION, 0);
    ws::PostMessage(form, ws::WM_NCLBUTTONDOWN, ws::HTBOTTOMRIGHT, ws::MAKELPARAM(3, 4));
    ws::PumpMessages();
    EXPECT_EQ(seen, (std::vector<Seen>{{ws::WM_NCLBUTTONDOWN, ws::HTCAPTION, 0},
                                       {ws::WM_NCLBUTTONDOWN, ws::HTBOTTOMRIGHT, ws::MAKELPARAM(3, 4)}}));
    // The handler refers to the local vector, so it has to be taken out before the vector goes out
    // of scope.
    ws::SetNonClientHandler({});
}

TEST_F(Windows, RegisteredMessagesAndClasses) {
    const ws::UINT a = ws::RegisterWindowMessage("FSASMLIB:IPC");
    // Message numbers are 0xC000 plus the index of the slot that holds the name.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(ws::RegisterWindowMessage("fsasmlib:ipc"), a);
    EXPECT_NE(ws::RegisterWindowMessage("Other"), a);
    EXPECT_EQ(ws::RegisterWindowMessage(""), 0u);

    int created = 0;
    EXPECT_NE(ws::RegisterClass("KR734FMC", [&](ws::HWND, ws::UINT m, ws::WPARAM, ws::LPARAM) -> ws::LRESULT {
                  // The comparison counts as 1 for WM_CREATE and 0 for other messages.
                  created += m == ws::WM_CREATE;
                  return 0;
              }),
              0);
    // Classes are stored under their lower-case names, so this is the same class a second time.
    EXPECT_EQ(ws::RegisterClass("kr734fmc"), 0);
    EXPECT_EQ(ws::GetLastError(), ws::ERROR_CLASS_ALREADY_EXISTS);
    const ws::HWND w = ws::CreateWindow({.className = "KR734FMC", .title = "P"});
    EXPECT_EQ(created, 1);  // the class's procedure
    EXPECT_EQ(ws::UnregisterClass("KR734FMC"), 0);  // a window still exists
    ws::DestroyWindow(w);
    EXPECT_EQ(ws::UnregisterClass("KR734FMC"), 1);
    EXPECT_EQ(ws::UnregisterClass("KR734FMC"), 0);
}

TEST_F(Windows, GeometryChangesReachOwnerAndWatchers) {
    // In spite of its name, owner collects what the pop-up's own procedure receives, and watcher
    // what the watch callback is told.
    std::vector<Seen> owner, watcher;
    const ws::HWND popup = ws::CreateWindow(
        {.className = "KR734FMC", .title = "Pop", .rect = {0, 0, 1, 1},
         .proc = [&](ws::HWND, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) -> ws::LRESULT {
             if (m != ws::WM_CREATE) owner.push_back({m, wp, lp});
             return 0;
         }});
    const ws::HWND picture = ws::CreateWindow({.className = "Picture", .title = "", .rect = {0, 0, 508, 768}});
    ASSERT_NE(ws::WatchWindow(popup, [&](ws::HWND h, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) {
        EXPECT_EQ(h, popup);
        watcher.push_back({m, wp, lp});
    }), 0u);

    EXPECT_EQ(ws::SetWindowPos(popup, 0, 100, 50, 600, 907, 0), 1);
    ws::RECT r;
    ASSERT_EQ(ws::GetWindowRect(popup, &r), 1);
    // A rectangle holds edges, not sizes: 100 + 600 gives right 700 and 50 + 907 gives bottom 957.
    EXPECT_EQ(r, (ws::RECT{100, 50, 700, 957}));
    // With SWP_NOMOVE the two zeros are ignored, so a WM_SIZE follows but no second WM_MOVE.
    ws::SetWindowPos(popup, 0, 0, 0, 300, 400, ws::SWP_NOMOVE);  // size only
    ws::InvalidateRect(popup);
    ws::InvalidateRect(popup);  // one paint until handled
    ws::PumpMessages();
    const std::vector<Seen> expected = {{ws::WM_MOVE, 0, ws::MAKELPARAM(100, 50)},
                                        {ws::WM_SIZE, ws::SIZE_RESTORED, ws::MAKELPARAM(600, 907)},
                                        {ws::WM_SIZE, ws::SIZE_RESTORED, ws::MAKELPARAM(300, 400)},
                                        {ws::WM_PAINT, 0, 0}};
    EXPECT_EQ(owner, expected);
    // One move, two sizes and one paint: the second InvalidateRect is dropped for the watcher as
    // well.
    EXPECT_EQ(watcher.size(), 4u);  // the same, told to the watcher
    EXPECT_EQ(watcher.back().msg, ws::WM_PAINT);

    // SetParent answers the previous parent: the desktop, then the pop-up.
    owner.clear();
    EXPECT_EQ(ws::SetParent(picture, popup), ws::kDesktopWindow);
    EXPECT_EQ(ws::GetParent(picture), popup);
    EXPECT_EQ(ws::SetParent(popup, picture), 0u);  // no cycles
    EXPECT_EQ(ws::SetParent(picture, 0), popup);
    // No window has this handle, so there is nothing to move.
    EXPECT_EQ(ws::SetParent(0x7FFFFFF0u, popup), 0u);
    ws::PumpMessages();
    // The last successful change took picture out of the pop-up. The pop-up hears of it as the old
    // parent, with the child in wParam and the new parent, 0 for top level, in lParam.
    EXPECT_EQ(watcher.back(), (Seen{ws::WM_AV_PARENTCHANGED, picture, 0}));
}

} // namespace

namespace {

TEST_F(Windows, KeyboardFocusMovesWithNotices) {
    std::vector<Seen> simSeen, cduSeen;
    // Each procedure made here keeps a reference to its vector and records the focus notices
    // alone, so WM_CREATE does not appear in the lists.
    auto recorder = [](std::vector<Seen>& into) {
        return [&into](ws::HWND, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) -> ws::LRESULT {
            if (m == ws::WM_SETFOCUS || m == ws::WM_KILLFOCUS) into.push_back({m, wp, lp});
            return 0;
        };
    };
    const ws::HWND sim = ws::CreateWindow({.className = "FS98MAIN", .title = "Sim", .proc = recorder(simSeen)});
    const ws::HWND form = ws::CreateWindow({.className = "Form", .title = "ATR FMC"});
    const ws::HWND picture =
        ws::CreateWindow({.className = "Picture", .title = "", .parent = form, .proc = recorder(cduSeen)});
    EXPECT_EQ(ws::GetFocus(), 0u);
    EXPECT_EQ(ws::SetFocus(picture), 0u);
    EXPECT_EQ(ws::GetFocus(), picture);
    // The foreground window is the topmost parent of the window with the focus, so focus on
    // picture makes it form.
    EXPECT_EQ(ws::GetForegroundWindow(), form);
    EXPECT_EQ(ws::SetFocus(sim), picture);
    ws::PumpMessages();
    // wParam names the other side of the change: the window that lost the focus for WM_SETFOCUS, 0
    // when there was none, and the one gaining it for WM_KILLFOCUS.
    EXPECT_EQ(cduSeen, (std::vector<Seen>{{ws::WM_SETFOCUS, 0, 0}, {ws::WM_KILLFOCUS, sim, 0}}));
    EXPECT_EQ(simSeen, (std::vector<Seen>{{ws::WM_SETFOCUS, picture, 0}}));
    EXPECT_EQ(ws::SetFocus(0x7FFFFFF0u), 0u);  // no such window: focus stays
    EXPECT_EQ(ws::GetFocus(), sim);
    ws::DestroyWindow(sim);
    // The focus record may still name the destroyed window, but GetFocus looks the handle up and
    // answers 0 when it is gone.
    EXPECT_EQ(ws::GetFocus(), 0u);
}

} // namespace
