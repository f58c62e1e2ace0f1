/*
 * Keeps a registry of windows that several processes share. Fixed tables in SharedState hold the
 * windows, watches and message names, while procedures, callbacks and classes stay in maps of the
 * process that made them. Shared records are changed under StateLock; most questions are answered
 * from a copy read without it, after a check that the owning process still runs. Messages and
 * notices go out through detail::deliver and detail::notifyWatchers once the lock's scope has
 * ended, so a procedure may call back into these functions.
 */
#include "platform/winsys/windows.h"

#include "platform/winsys/shared_clock.h"

#include "platform/winsys/windows_loop.h"
#include "platform/winsys/windows_state.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unistd.h>

namespace ws {
namespace {

using detail::SharedState;
using detail::StateLock;
using detail::WindowSlot;

// Each thread has its own last error, so a failure in one does not disturb another.
thread_local std::uint32_t t_lastError = 0;

struct ClassRec {
    ATOM atom;
    WndProc proc;
};
// Keyed by the lower-case class name and local to this process. The map is allocated once and not
// freed, so it can still be used while the process exits.
std::map<std::string, ClassRec>& classes() {
    static auto* m = new std::map<std::string, ClassRec>;
    return *m;
}
ATOM g_nextClassAtom = 0xC000;

// Changes the letters A to Z and no others, whatever the locale, so bytes above 127 stay as they
// are.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// Reading stops at the first zero byte or at cap, whichever comes first, so a full buffer is not
// read past its end.
std::string_view storedText(const char* buf, std::size_t cap) {
    return std::string_view(buf, strnlen(buf, cap));
}

// Clears the whole buffer and copies at most cap - 1 bytes, so the text always ends in a zero and
// nothing of an older one remains. With a cap of 8, "Overhead" is stored as "Overhea".
void storeText(char* buf, std::size_t cap, std::string_view text) {
    std::memset(buf, 0, cap);
    std::memcpy(buf, text.data(), std::min(text.size(), cap - 1));
}

using detail::findSlot;

// True when the record's process runs: ours without asking the system.
bool ownerAlive(const WindowSlot& w) {
    const ProcessId self = selfProcess();
    // Both the pid and the start value must agree, because the system may give the pid of a dead
    // process to a new one.
    if (w.pid == self.pid && w.start == self.start) return true;
    return processAlive(ProcessId{w.pid, w.start});
}

// Clears the records of processes that died (the registry changes).
void purge() {
    StateLock lock;
    if (lock.state()) detail::purgeDead(*lock.state());
}

// A copy of a window's record (hwnd 0 when it does not exist), read without
// the lock; a record whose process died is purged and not returned.
WindowSlot lookup(HWND hwnd) {
    WindowSlot copy{};
    detail::readState([&](const SharedState& s) {
        const WindowSlot* w = findSlot(s, hwnd);
        // Written on both paths, so a repeated read leaves nothing behind from an earlier one.
        copy = w ? *w : WindowSlot{};
    });
    if (copy.hwnd != 0 && !ownerAlive(copy)) {
        // purge takes StateLock, so code in this file that already holds the lock uses findSlot
        // instead of lookup.
        purge();
        return WindowSlot{};
    }
    return copy;
}

// A condition that is not given matches everything; when both are given, both must hold.
bool matches(const WindowSlot& w, const std::optional<std::string_view>& cls,
             const std::optional<std::string_view>& title) {
    auto eq = [](std::string_view stored, std::string_view want) {
        return detail::equalsNoCase(stored.data(), static_cast<std::uint32_t>(stored.size()),
                                    want.data(), want.size());
    };
    if (cls && !eq(storedText(w.className, sizeof w.className), *cls)) return false;
    if (title && !eq(storedText(w.title, sizeof w.title), *title)) return false;
    return true;
}

// Posts msg to the owner of hwnd (w is its record) and tells the watchers.
void tell(const WindowSlot& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::uint32_t error = 0;
    if (msg == WM_PAINT && w.pid == currentPid()) {
        auto it = detail::localWindows().find(w.hwnd);
        if (it != detail::localWindows().end()) {
            // A window of this process with a paint still waiting gets no second one, and its
            // watchers are not told again either.
            if (it->second.paintPending) return;
            it->second.paintPending = true;
        }
    }
    // The outcome is not checked: the notice follows a change that already stands in the record.
    detail::deliver(w.pid, detail::FrameKind::Post, w.hwnd, msg, wParam, lParam, 0, nullptr,
                    &error);
    detail::notifyWatchers(w.hwnd, msg, wParam, lParam);
}

} // namespace

std::uint32_t GetLastError() { return t_lastError; }
void SetLastError(std::uint32_t code) { t_lastError = code; }
HWND GetDesktopWindow() { return kDesktopWindow; }

ATOM RegisterClass(std::string_view className, WndProc defaultProc) {
    if (className.empty() || className.size() > 127) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The atom is handed out after the insertion succeeds, so a duplicate name uses none up.
    auto [it, inserted] = classes().emplace(lower(className), ClassRec{0, std::move(defaultProc)});
    if (!inserted) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    it->second.atom = g_nextClassAtom++;
    // 0 means failure to the caller, so the counter starts over when it wraps.
    if (g_nextClassAtom == 0) g_nextClassAtom = 0xC000;
    return it->second.atom;
}

BOOL UnregisterClass(std::string_view className) {
    const std::string key = lower(className);
    auto it = classes().find(key);
    if (it == classes().end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    // Classes belong to one process, so this process's windows are the ones that can keep a class
    // in use.
    for (const auto& [hwnd, w] : detail::localWindows()) {
        if (lower(w.className) == key) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return 0;
        }
    }
    classes().erase(it);
    return 1;
}

HWND CreateWindow(const WindowSpec& desc) {
    // Comes before the record is written, because other processes can find the window as soon as
    // the lock is released.
    if (!detail::ensureEndpoint()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    HWND hwnd = 0;
    {
        StateLock lock;
        if (!lock.state()) return 0;
        SharedState& s = *lock.state();
        // Purging first frees the slots of dead processes and makes sure that a dead process's
        // window is not accepted as the parent.
        detail::purgeDead(s);
        if (desc.parent != 0 && !findSlot(s, desc.parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        WindowSlot* slot = nullptr;
        // A handle of 0 marks a free slot, and the first free one is taken.
        for (auto& w : s.windows)
            if (w.hwnd == 0) {
                slot = &w;
                break;
            }
        if (!slot) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        hwnd = s.nextHwnd;
        // Handles grow by 4, so until the counter wraps their order is the order of creation.
        // FindWindowEx and ChildWindows sort by it.
        s.nextHwnd += 4;
        if (s.nextHwnd < detail::kFirstHwnd) s.nextHwnd = detail::kFirstHwnd;  // wrapped
        const ProcessId self = selfProcess();
        std::memset(slot, 0, sizeof *slot);
        slot->hwnd = hwnd;
        slot->pid = self.pid;
        slot->start = self.start;
        slot->parent = desc.parent;
        slot->owner = desc.owner;
        slot->left = desc.rect.left;
        slot->top = desc.rect.top;
        slot->right = desc.rect.right;
        slot->bottom = desc.rect.bottom;
        slot->style = desc.style;
        // Visibility is taken from the style once. Later showing and hiding changes this flag and
        // leaves the stored style alone.
        slot->flags = (desc.style & WS_VISIBLE) ? detail::kWindowVisible : 0;
        storeText(slot->className, sizeof slot->className, desc.className);
        storeText(slot->title, sizeof slot->title, desc.title);
    }
    // A procedure given for the window goes before the one of its class. With neither, the entry
    // keeps an empty procedure.
    WndProc proc = desc.proc;
    if (!proc) {
        auto it = classes().find(lower(desc.className));
        if (it != classes().end()) proc = it->second.proc;
    }
    // The local entry has to be there before WM_CREATE is dispatched, so that the new window's
    // procedure can receive it. The answer to WM_CREATE is ignored.
    detail::localWindows()[hwnd] = detail::LocalWindow{std::move(proc), desc.className, false};
    detail::dispatchLocal(hwnd, WM_CREATE, 0, 0);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    auto& wins = detail::localWindows();
    // Just the process that created a window can destroy it; the error tells a foreign window from
    // a missing one.
    if (!wins.count(hwnd)) {
        SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The procedure runs while the window's record, children and timers still exist, so it can
    // still use them.
    detail::dispatchLocal(hwnd, WM_DESTROY, 0, 0);
    // Children: ours are destroyed, other processes' become top level.
    for (HWND child : ChildWindows(hwnd)) {
        // ChildWindows returned a separate list, so the recursive call may clear records without
        // upsetting this loop.
        if (wins.count(child)) {
            DestroyWindow(child);
        } else {
            SetParent(child, 0);
        }
    }
    // The timers go before the record and the procedure, so none is left to fire for a window that
    // no longer exists.
    detail::killWindowTimers(hwnd);
    {
        StateLock lock;
        if (lock.state()) {
            if (WindowSlot* w = findSlot(*lock.state(), hwnd)) std::memset(w, 0, sizeof *w);
        }
    }
    wins.erase(hwnd);
    // Watchers are told before their records are cleared below; the other way round there would be
    // nobody left to tell.
    detail::notifyWatchers(hwnd, WM_DESTROY, 0, 0);
    {
        StateLock lock;
        if (lock.state())
            for (auto& w : lock.state()->watches)
                if (w.hwnd == hwnd) std::memset(&w, 0, sizeof w);
    }
    return 1;
}

static NonClientHandler& nonClientHandler() {
    static auto* h = new NonClientHandler;
    return *h;
}

void SetNonClientHandler(NonClientHandler handler) { nonClientHandler() = std::move(handler); }

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) DestroyWindow(hwnd);
    if (msg == WM_NCLBUTTONDOWN && nonClientHandler()) {
        // A copy is called, so the handler may replace or remove itself while it runs.
        NonClientHandler h = nonClientHandler();
        h(hwnd, wParam, lParam);
    }
    return 0;
}

// Returns the former procedure, so that a caller can pass messages on to it or put it back later.
// The result is empty when the window is not one of this process's.
WndProc SetWindowProc(HWND hwnd, WndProc proc) {
    auto it = detail::localWindows().find(hwnd);
    if (it == detail::localWindows().end()) return {};
    WndProc old = std::move(it->second.proc);
    it->second.proc = std::move(proc);
    return old;
}

HWND FindWindowEx(HWND parent, HWND childAfter, std::optional<std::string_view> className,
                  std::optional<std::string_view> title) {
    // Top-level records store parent 0, so the desktop handle is turned into 0 before comparing.
    const HWND wantParent = parent == kDesktopWindow ? 0 : parent;
    // Read without the lock; a find that falls on a dead process's window
    // purges the registry and looks again.
    for (int round = 0; round < 4; ++round) {
        WindowSlot best{};
        detail::readState([&](const SharedState& s) {
            const WindowSlot* found = nullptr;
            for (const auto& w : s.windows) {
                // childAfter is compared as a number and need not exist any more, so a search can
                // go on after that window is destroyed.
                if (w.hwnd == 0 || w.parent != wantParent || w.hwnd <= childAfter) continue;
                // The lowest matching handle wins whatever the slot order, and testing this first
                // saves comparing the texts.
                if (found && w.hwnd > found->hwnd) continue;
                if (matches(w, className, title)) found = &w;
            }
            best = found ? *found : WindowSlot{};
        });
        if (best.hwnd == 0) break;
        if (ownerAlive(best)) return best.hwnd;
        // Another round is needed because the dead process's window may have hidden a living match
        // with a higher handle. The fixed number of rounds keeps the search finite.
        purge();
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

HWND FindWindow(std::optional<std::string_view> className, std::optional<std::string_view> title) {
    return FindWindowEx(0, 0, className, title);
}

BOOL IsWindow(HWND hwnd) { return lookup(hwnd).hwnd != 0; }

BOOL IsWindowVisible(HWND hwnd) {
    const WindowSlot w = lookup(hwnd);
    return w.hwnd != 0 && (w.flags & detail::kWindowVisible) != 0;
}

std::string GetWindowText(HWND hwnd) {
    // For an unknown handle lookup gives a zeroed record, so the result is an empty string.
    const WindowSlot w = lookup(hwnd);
    return std::string(storedText(w.title, sizeof w.title));
}

// Works on windows of other processes too. No notice is sent, so a new title is noticed by asking
// for it.
BOOL SetWindowText(HWND hwnd, std::string_view title) {
    StateLock lock;
    if (!lock.state()) return 0;
    WindowSlot* w = findSlot(*lock.state(), hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    storeText(w->title, sizeof w->title, title);
    return 1;
}

std::string GetClassName(HWND hwnd) {
    const WindowSlot w = lookup(hwnd);
    return std::string(storedText(w.className, sizeof w.className));
}

std::uint32_t GetWindowProcessId(HWND hwnd) { return static_cast<std::uint32_t>(lookup(hwnd).pid); }
HWND GetParent(HWND hwnd) { return lookup(hwnd).parent; }
HWND GetOwner(HWND hwnd) { return lookup(hwnd).owner; }
bool IsOwnWindow(HWND hwnd) { return detail::localWindows().count(hwnd) != 0; }

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> out;
    StateLock lock;
    if (!lock.state()) return out;
    if (parent == kDesktopWindow) parent = 0;
    detail::purgeDead(*lock.state());
    for (const auto& w : lock.state()->windows)
        if (w.hwnd != 0 && w.parent == parent) out.push_back(w.hwnd);
    // Freed slots are used again, so the order of the table says nothing about age; sorting by
    // handle gives a steady order.
    std::sort(out.begin(), out.end());
    return out;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    const WindowSlot w = lookup(hwnd);
    if (w.hwnd == 0 || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    *rect = RECT{w.left, w.top, w.right, w.bottom};
    return 1;
}

// The second handle is ignored, since no stacking order is kept here.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    WindowSlot after{};
    bool moved = false, sized = false, shown = false, hidden = false;
    {
        StateLock lock;
        if (!lock.state()) return 0;
        detail::purgeDead(*lock.state());
        WindowSlot* w = findSlot(*lock.state(), hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // The size is measured before the corner moves, because right and bottom are worked out
        // again from it. Moving {0, 0, 1, 1} to 100, 50 with SWP_NOSIZE gives {100, 50, 101, 51}.
        const int width = w->right - w->left, height = w->bottom - w->top;
        if (!(flags & SWP_NOMOVE) && (x != w->left || y != w->top)) {
            w->left = x;
            w->top = y;
            moved = true;
        }
        // Negative sizes become 0, so right is not left of left and bottom not above top.
        const int newW = (flags & SWP_NOSIZE) ? width : std::max(cx, 0);
        const int newH = (flags & SWP_NOSIZE) ? height : std::max(cy, 0);
        if (newW != width || newH != height) sized = true;
        w->right = w->left + newW;
        w->bottom = w->top + newH;
        if ((flags & SWP_SHOWWINDOW) && !(w->flags & detail::kWindowVisible)) {
            w->flags |= detail::kWindowVisible;
            shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) && (w->flags & detail::kWindowVisible)) {
            w->flags &= ~detail::kWindowVisible;
            hidden = true;
        }
        // The copy lets the notices below go out after the lock is released and still tell the
        // values set here.
        after = *w;
    }
    if (shown || hidden) tell(after, WM_SHOWWINDOW, shown ? 1 : 0, 0);
    // Notices follow real changes: a call that sets the position and size the window already has
    // sends none.
    if (moved) tell(after, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
    if (sized)
        tell(after, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(after.right - after.left, after.bottom - after.top));
    return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    if (!SetWindowPos(hwnd, 0, x, y, cx, cy, SWP_NOZORDER)) return 0;
    if (repaint) InvalidateRect(hwnd);
    return 1;
}

// The answer is whether the window was visible before, not whether the call worked, so 0 may also
// mean a window that was hidden.
BOOL ShowWindow(HWND hwnd, int cmd) {
    const WindowSlot before = lookup(hwnd);
    if (before.hwnd == 0) return 0;
    const bool wasVisible = (before.flags & detail::kWindowVisible) != 0;
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (cmd == SW_HIDE ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
    return wasVisible ? 1 : 0;
}

BOOL InvalidateRect(HWND hwnd) {
    const WindowSlot w = lookup(hwnd);
    if (w.hwnd == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    tell(w, WM_PAINT, 0, 0);
    return 1;
}

HWND SetParent(HWND child, HWND newParent) {
    if (newParent == kDesktopWindow) newParent = 0;
    HWND previous = 0;
    WindowSlot childRec{}, parentRec{}, oldRec{};
    {
        StateLock lock;
        if (!lock.state()) return 0;
        SharedState& s = *lock.state();
        detail::purgeDead(s);
        WindowSlot* c = findSlot(s, child);
        WindowSlot* p = newParent ? findSlot(s, newParent) : nullptr;
        if (!c || (newParent && !p) || child == newParent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // No cycles: newParent must not lie below child.
        for (HWND up = newParent; up != 0;) {
            // The walk climbs from newParent to the top. If picture lies in popup, putting popup
            // into picture visits picture, then popup, which is the child, and the call is
            // refused.
            if (up == child) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            WindowSlot* u = findSlot(s, up);
            up = u ? u->parent : 0;
        }
        // 0 means failure, so a window that was top level reports kDesktopWindow as its previous
        // parent.
        previous = c->parent ? c->parent : kDesktopWindow;
        // The old parent is copied before the link is changed; afterwards the child's record no
        // longer names it.
        if (WindowSlot* old = c->parent ? findSlot(s, c->parent) : nullptr) oldRec = *old;
        c->parent = newParent;
        childRec = *c;
        if (p) parentRec = *p;
    }
    // The child, the new parent and the old one hear of it.
    const auto lp = static_cast<LPARAM>(newParent);
    tell(childRec, WM_AV_PARENTCHANGED, child, lp);
    if (parentRec.hwnd != 0) tell(parentRec, WM_AV_PARENTCHANGED, child, lp);
    // When the window is set to the parent it already had, that parent is told once, not twice.
    if (oldRec.hwnd != 0 && oldRec.hwnd != parentRec.hwnd) tell(oldRec, WM_AV_PARENTCHANGED, child, lp);
    return previous;
}

namespace {

// The focus record moves to hwnd; the windows losing and gaining it hear of it.
HWND moveFocus(HWND hwnd) {
    // Asking first without the lock keeps repeated calls for the same window cheap and free of
    // notices.
    if (hwnd != 0 && GetFocus() == hwnd) return hwnd;  // nothing changes
    HWND previous = 0;
    WindowSlot gaining{}, losing{};
    {
        StateLock lock;
        if (!lock.state()) return 0;
        SharedState& s = *lock.state();
        detail::purgeDead(s);
        WindowSlot* w = hwnd ? findSlot(s, hwnd) : nullptr;
        if (hwnd && !w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // A focus record that names a destroyed window counts as no focus, so nobody is told of
        // losing it.
        previous = findSlot(s, s.focus) ? s.focus : 0;
        // Tested again because the focus may have moved between the first test and taking the
        // lock. It also covers clearing a focus that nobody had.
        if (previous == hwnd) return previous;
        if (previous) losing = *findSlot(s, previous);
        if (w) gaining = *w;
        s.focus = hwnd;
    }
    std::uint32_t error = 0;
    // The loser is told before the gainer, and each message names the other window in wParam. Both
    // are posted, so their procedures run later from the pump.
    if (losing.hwnd)
        detail::deliver(losing.pid, detail::FrameKind::Post, losing.hwnd, WM_KILLFOCUS, hwnd, 0, 0,
                        nullptr, &error);
    if (gaining.hwnd)
        detail::deliver(gaining.pid, detail::FrameKind::Post, gaining.hwnd, WM_SETFOCUS, previous, 0,
                        0, nullptr, &error);
    return previous;
}

NativeFocusHandler& nativeFocusHandler() {
    static auto* h = new NativeFocusHandler;
    return *h;
}

// The window system's window that shows hwnd: its own, else its nearest
// ancestor's, 0 when none.
std::uint64_t nativeOf(HWND hwnd) {
    WindowSlot w = lookup(hwnd);
    // The limit ends the climb even if parents change between lookups, since each step reads the
    // registry anew.
    for (int depth = 0; w.hwnd != 0 && depth < detail::kWindowSlots; ++depth) {
        if (w.native != 0) return w.native;
        w = lookup(w.parent);
    }
    return 0;
}

} // namespace

HWND SetFocus(HWND hwnd) {
    const std::uint32_t before = GetLastError();
    // moveFocus returns 0 both for failure and for no previous focus. Clearing the error first
    // makes the two distinguishable, and the caller's old error is put back on success.
    SetLastError(ERROR_SUCCESS);
    const HWND previous = moveFocus(hwnd);
    if (GetLastError() != ERROR_SUCCESS) return previous;
    SetLastError(before);
    // The real keyboard follows, whatever the record said before: the
    // window system may have moved it without us.
    if (const std::uint64_t native = nativeOf(hwnd); native != 0 && nativeFocusHandler())
        nativeFocusHandler()(native);
    return previous;
}

// Brings the record up to date without calling the native focus handler, so a focus change
// reported this way is not sent back as a new request. A handle that names no window is ignored.
void NoteFocus(HWND hwnd) {
    if (hwnd == 0 || IsWindow(hwnd)) moveFocus(hwnd);
}

BOOL SetNativeWindow(HWND hwnd, std::uint64_t native) {
    StateLock lock;
    WindowSlot* w = lock.state() ? findSlot(*lock.state(), hwnd) : nullptr;
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    w->native = native;
    return 1;
}

std::uint64_t GetNativeWindow(HWND hwnd) { return lookup(hwnd).native; }

HWND FindNativeWindow(std::uint64_t native) {
    // Records without a native window hold 0, so searching for 0 would find one of those.
    if (native == 0) return 0;
    HWND found = 0;
    detail::readState([&](const SharedState& s) {
        found = 0;
        for (const WindowSlot& w : s.windows)
            if (w.hwnd != 0 && w.native == native) {
                found = w.hwnd;
                break;
            }
    });
    // The search does not check whether the owner still runs; lookup does, and turns a dead
    // process's window into 0.
    return lookup(found).hwnd;
}

void SetNativeFocusHandler(NativeFocusHandler handler) { nativeFocusHandler() = std::move(handler); }

HWND GetFocus() {
    HWND focus = 0;
    detail::readState([&](const SharedState& s) { focus = s.focus; });
    // The record can outlast its window, so the handle is returned only if the window still
    // exists.
    return lookup(focus).hwnd;
}

HWND GetForegroundWindow() {
    WindowSlot w = lookup(GetFocus());
    // Climbs through parents and not through owners, so an owned pop-up with the focus is itself
    // the foreground window.
    for (int depth = 0; w.parent != 0 && depth < detail::kWindowSlots; ++depth) {
        const WindowSlot up = lookup(w.parent);
        // A parent that has vanished ends the climb at the last window found.
        if (up.hwnd == 0) break;
        w = up;
    }
    return w.hwnd;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT,
                           UINT timeoutMs, LRESULT* result) {
    const WindowSlot w = lookup(hwnd);
    if (w.hwnd == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::uint32_t error = 0;
    LRESULT r = 0;
    // The timeout is capped at 0x7FFFFFFF because a larger one would turn negative as an int, and
    // SendMessage uses -1 for a call without a timeout.
    const bool ok = detail::deliver(w.pid, detail::FrameKind::Send, hwnd, msg, wParam, lParam,
                                    static_cast<int>(std::min<UINT>(timeoutMs, 0x7FFFFFFF)), &r,
                                    &error);
    SetLastError(error);
    if (!ok) return 0;
    // The caller's variable is written on success alone; after a failure it keeps its old value.
    if (result) *result = r;
    return 1;
}

// A failure returns 0, which a procedure may also answer. SendMessageTimeout keeps the two apart,
// with success as its return value and the answer in result.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WindowSlot w = lookup(hwnd);
    if (w.hwnd == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::uint32_t error = 0;
    LRESULT r = 0;
    if (!detail::deliver(w.pid, detail::FrameKind::Send, hwnd, msg, wParam, lParam, -1, &r, &error)) {
        SetLastError(error);
        return 0;
    }
    return r;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WindowSlot w = lookup(hwnd);
    if (w.hwnd == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::uint32_t error = 0;
    if (!detail::deliver(w.pid, detail::FrameKind::Post, hwnd, msg, wParam, lParam, 0, nullptr, &error)) {
        SetLastError(error);
        return 0;
    }
    return 1;
}

UINT RegisterWindowMessage(std::string_view name) {
    if (name.empty() || name.size() > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A name already registered is found without the lock.
    UINT known = 0;
    detail::readState([&](const SharedState& s) {
        // Reset inside the read, so a repeated read starts from nothing found.
        known = 0;
        for (int i = 0; i < detail::kMessageSlots && known == 0; ++i) {
            const auto& m = s.messages[i];
            if (m.used != 0 && detail::equalsNoCase(m.name, m.length, name.data(), name.size()))
                known = 0xC000u + static_cast<UINT>(i);
        }
    });
    if (known != 0) return known;
    // The name may have been added by another process since the first search, so the table is
    // searched again under the lock before a slot is taken.
    StateLock lock;
    if (!lock.state()) return 0;
    SharedState& s = *lock.state();
    int freeSlot = -1;
    for (int i = 0; i < detail::kMessageSlots; ++i) {
        const auto& m = s.messages[i];
        if (m.used == 0) {
            // The first free slot is remembered but the search goes on, as the name may stand in a
            // later one.
            if (freeSlot < 0) freeSlot = i;
            continue;
        }
        if (detail::equalsNoCase(m.name, m.length, name.data(), name.size())) return 0xC000u + i;
    }
    if (freeSlot < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto& m = s.messages[freeSlot];
    storeText(m.name, sizeof m.name, name);
    m.length = static_cast<std::uint32_t>(name.size());
    m.used = 1;
    // The number comes from the slot in the shared table, so processes using the same name get the
    // same one: slot 3 gives 0xC003.
    return 0xC000u + static_cast<UINT>(freeSlot);
}

std::uint32_t WatchWindow(HWND hwnd, WatchCallback callback) {
    if (!detail::ensureEndpoint()) return 0;
    std::uint32_t id = 0;
    {
        StateLock lock;
        if (!lock.state()) return 0;
        SharedState& s = *lock.state();
        detail::purgeDead(s);
        if (!findSlot(s, hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        for (auto& w : s.watches) {
            // Id 0 marks a free slot. When none is free, id stays 0, no callback is stored and the
            // caller gets 0.
            if (w.id != 0) continue;
            id = s.nextWatch++;
            // The counter skips 0, which would mean a free slot here and failure to the caller.
            if (s.nextWatch == 0) s.nextWatch = 1;
            const ProcessId self = selfProcess();
            w = detail::WatchSlot{id, hwnd, self.pid, 0, self.start};
            break;
        }
    }
    if (id != 0) detail::localWatches()[id] = detail::LocalWatch{hwnd, std::move(callback)};
    return id;
}

void UnwatchWindow(std::uint32_t watchId) {
    // The local callback is dropped even when the shared state cannot be reached.
    detail::localWatches().erase(watchId);
    StateLock lock;
    if (!lock.state()) return;
    // The pid is compared too, so an id that belongs to another process leaves that process's
    // watch alone.
    for (auto& w : lock.state()->watches)
        if (w.id == watchId && w.pid == currentPid()) std::memset(&w, 0, sizeof w);
}

void ShutdownWindows() {
    // The shared records go first, so other processes stop finding these windows before the
    // procedures are dropped. No WM_DESTROY is sent on this path.
    detail::quietShutdown();
    detail::localWindows().clear();
    detail::localWatches().clear();
    detail::clearTimers();
    classes().clear();
}

namespace detail {
// At exit: drop our records without running any procedure (the objects they
// use may be gone by now).
void quietShutdown() {
    {
        // The lock has its own scope so that it is released before the shared clock and the
        // endpoint are dealt with.
        StateLock lock;
        if (lock.state()) {
            const pid_t self = currentPid();
            for (auto& w : lock.state()->windows)
                if (w.hwnd != 0 && w.pid == self) std::memset(&w, 0, sizeof w);
            for (auto& w : lock.state()->watches)
                if (w.id != 0 && w.pid == self) std::memset(&w, 0, sizeof w);
        }
    }
    // Without its endpoint a follower of the shared clock cannot take turns:
    // it leaves (its time goes on alone).
    if (sharedClockRole() == SharedClockRole::follower) leaveSharedClock();
    // Closed last, after the records that name this process are cleared and a follower has left
    // the shared clock.
    closeEndpoint();
}
} // namespace detail

} // namespace ws
