#pragma once
// The cross-process window registry and window messages.
//
// Every process that creates windows owns a message endpoint: a Unix-domain
// socket "ep.<pid>" in the namespace's runtime folder (namespace.h).  A
// window is a record of the shared registry (class, title, owner process,
// parent, owner window, rectangle, style, visibility) plus a window
// procedure that lives in the owning process.  Handles are 32-bit values,
// unique within the namespace and never reused during its life.
//
// Delivery:
//  - SendMessage to a window of this process calls its procedure directly.
//  - SendMessage to another process's window sends a frame to that process's
//    endpoint and waits; while it waits it still handles messages sent to
//    this process (as a Windows thread does), never posted ones or timers.
//  - PostMessage queues the message at the owner; it runs from the owner's
//    message pump.
//  - The owner dispatches everything on its own loop (PumpMessages /
//    WaitMessages / AdvanceClock, or the Qt event loop, windows_qt.h), one
//    message at a time and never on another thread.
//  Pointers in wParam/lParam mean nothing in another process: across
//  processes only values travel.
//
// Look-ups read the registry without its lock; a record of a dead process
// disappears at the first look-up that meets it.  Peers are checked: an
// endpoint accepts only connections from the same user id.
//
// All functions are for the user-interface thread of the process.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

using HWND = std::uint32_t;
using UINT = std::uint32_t;
using ATOM = std::uint16_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RECT&) const = default;
};

using WndProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Messages
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_TIMER = 0x0113;
// Mouse messages of a window's client area: lParam = MAKELPARAM(x, y).
inline constexpr UINT WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                      WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;
// Ours: posted by SetParent to the child and its new and old parents (and
// told to their watchers); wParam = the child, lParam = the new parent.
inline constexpr UINT WM_AV_PARENTCHANGED = WM_APP + 0x7F01;

// Hit-test codes for WM_NCLBUTTONDOWN's wParam
inline constexpr WPARAM HTCLIENT = 1, HTCAPTION = 2, HTLEFT = 10, HTRIGHT = 11,
                        HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15,
                        HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17;

// Styles (kept, not interpreted beyond WS_VISIBLE)
inline constexpr std::uint32_t WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u,
                               WS_VISIBLE = 0x10000000u;

// SetWindowPos flags
inline constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
                      SWP_NOACTIVATE = 0x0010, SWP_SHOWWINDOW = 0x0040,
                      SWP_HIDEWINDOW = 0x0080;
// ShowWindow commands
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5;
// SendMessageTimeout flags
inline constexpr UINT SMTO_NORMAL = 0, SMTO_BLOCK = 1, SMTO_ABORTIFHUNG = 2;
// WM_SIZE wParam
inline constexpr WPARAM SIZE_RESTORED = 0;

// Error codes left by the functions below (GetLastError)
inline constexpr std::uint32_t ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2,
                               ERROR_PATH_NOT_FOUND = 3, ERROR_ACCESS_DENIED = 5,
                               ERROR_INVALID_HANDLE = 6, ERROR_NOT_ENOUGH_MEMORY = 8,
                               ERROR_INVALID_PARAMETER = 87, ERROR_ALREADY_EXISTS = 183,
                               ERROR_CLASS_ALREADY_EXISTS = 1410,
                               ERROR_CLASS_DOES_NOT_EXIST = 1411, ERROR_CLASS_HAS_WINDOWS = 1412,
                               ERROR_INVALID_WINDOW_HANDLE = 1400, ERROR_TIMEOUT = 1460;

// The calling thread's last error (thread-local), as the functions of this
// library and of shared_memory.h / atoms.h leave it.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

// Handle of the desktop: the parent of every top-level window, returned by
// SetParent/GetParent-like calls where Windows returns the desktop.
inline constexpr HWND kDesktopWindow = 0x00010010u;
HWND GetDesktopWindow();

inline constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(
        (static_cast<std::uint32_t>(lo) & 0xFFFFu) | ((static_cast<std::uint32_t>(hi) & 0xFFFFu) << 16)));
}
inline constexpr int LOWORD_S(LPARAM v) { return static_cast<std::int16_t>(v & 0xFFFF); }
inline constexpr int HIWORD_S(LPARAM v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }

// ---- Window classes (per process) ------------------------------------
// Registers a class name (case-insensitive) with a default procedure (empty
// = DefWindowProc).  Returns a class atom (0xC000..), or 0 with
// ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClass(std::string_view className, WndProc defaultProc = {});
// Fails (FALSE) when not registered (ERROR_CLASS_DOES_NOT_EXIST) or while
// windows of the class exist in this process (ERROR_CLASS_HAS_WINDOWS).
BOOL UnregisterClass(std::string_view className);

// ---- Windows --------------------------------------------------------------
struct WindowSpec {
    std::string className{};  // at most 127 bytes
    std::string title{};      // at most 255 bytes
    std::uint32_t style = WS_VISIBLE;
    RECT rect{};
    HWND parent = 0;  // 0 = top level
    HWND owner = 0;   // owner window of a top-level pop-up
    WndProc proc{};   // empty: the class's procedure, else DefWindowProc
};

// Creates a window of this process and registers it in the namespace.  The
// class need not be registered.  Sends WM_CREATE to the procedure.  Returns 0
// on failure (registry full, parent unknown).
HWND CreateWindow(const WindowSpec& desc);
// Own windows only: sends WM_DESTROY, destroys child windows of this
// process, kills the window's timers and removes the records.  Windows of
// other processes: FALSE, ERROR_ACCESS_DENIED.
BOOL DestroyWindow(HWND hwnd);
// The default procedure: WM_CLOSE destroys the window; WM_NCLBUTTONDOWN
// goes to the non-client handler (below) when one is set; everything else 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// What the default procedure does with WM_NCLBUTTONDOWN in this process:
// the window, the hit-test code (HTCAPTION: move, HTLEFT..HTBOTTOMRIGHT:
// size) and lParam.  A Qt program starts its window's system move or resize
// here.  Empty: nothing.
using NonClientHandler = std::function<void(HWND, WPARAM hitTest, LPARAM)>;
void SetNonClientHandler(NonClientHandler handler);
// Replaces an own window's procedure; returns the previous one.
WndProc SetWindowProc(HWND hwnd, WndProc proc);

// Look-ups, all case-insensitive, std::nullopt = any.  FindWindow searches
// top-level windows (parent 0, owned pop-ups included) in creation order.
HWND FindWindow(std::optional<std::string_view> className,
                std::optional<std::string_view> title);
// Children of parent (0 = top-level windows) that come after childAfter
// (0 = from the first).
HWND FindWindowEx(HWND parent, HWND childAfter, std::optional<std::string_view> className,
                  std::optional<std::string_view> title);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
std::string GetWindowText(HWND hwnd);
BOOL SetWindowText(HWND hwnd, std::string_view title);
std::string GetClassName(HWND hwnd);
// The owning process id, 0 when the window does not exist.
std::uint32_t GetWindowProcessId(HWND hwnd);
HWND GetParent(HWND hwnd);  // 0 for top-level windows
HWND GetOwner(HWND hwnd);
// Direct children in creation order; parent 0 lists the top-level windows.
std::vector<HWND> ChildWindows(HWND parent);
bool IsOwnWindow(HWND hwnd);  // owned by this process

// Geometry, in screen pixels.  Any process may move any window: the owner is
// told with posted WM_MOVE (lParam = MAKELPARAM(left, top)) and WM_SIZE
// (SIZE_RESTORED, MAKELPARAM(width, height)) for what changed, and the
// watchers of the window with the same numbers.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL ShowWindow(HWND hwnd, int cmd);  // returns the previous visibility
// Asks for a repaint: WM_PAINT posted to the owner (once until handled) and
// told to the watchers.
BOOL InvalidateRect(HWND hwnd);
// Re-parents child under newParent (0 = top level).  Returns the previous
// parent (kDesktopWindow for a top-level window), 0 when either window does
// not exist.  Posts WM_AV_PARENTCHANGED to the child, the new and the old
// parent (their owners and their watchers).
HWND SetParent(HWND child, HWND newParent);

// Keyboard focus, one window in the namespace (all programs share one
// desktop).  SetFocus posts WM_KILLFOCUS (wParam = the new one) to the window
// losing it and WM_SETFOCUS (wParam = the old one) to the window gaining it,
// and returns the previous focus window (0 when none, or on failure).
// GetFocus returns the focus window whichever process owns it (Windows
// would answer only for the caller's own windows), 0 when none;
// GetForegroundWindow its top-level ancestor.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetForegroundWindow();
// Moves the focus record to an existing window (or to none, 0) without
// touching the window system (it moved the keyboard itself: the user clicked
// a window).
void NoteFocus(HWND hwnd);

// The window system's window that shows a window (an X11 window id; 0 =
// none), kept in the registry for every process.  SetFocus gives the real
// keyboard to the native window of the window, or of its nearest ancestor
// that has one, through this process's native focus handler (windows_qt.h
// installs one on X11), also when the record already names that window.
BOOL SetNativeWindow(HWND hwnd, std::uint64_t native);
std::uint64_t GetNativeWindow(HWND hwnd);
// The window shown by a native window, 0 when none.
HWND FindNativeWindow(std::uint64_t native);
using NativeFocusHandler = std::function<void(std::uint64_t native)>;
void SetNativeFocusHandler(NativeFocusHandler handler);

// ---- Messages ---------------------------------------------------------
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns nonzero on success with the answer in *result.  0 on failure:
// GetLastError = ERROR_INVALID_WINDOW_HANDLE when the window or its process
// is gone; a time-out leaves GetLastError 0.  flags are accepted and
// ignored (the wait always lets sent messages through).
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                           UINT timeoutMs, LRESULT* result);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// 0xC000..0xFFFF, the same in every process of the namespace for the same
// name (case-insensitive); 0 for an empty or over-long name.
UINT RegisterWindowMessage(std::string_view name);

// The process id of the sender of the message being dispatched now when it
// came from another process, 0 when it came from this one (or nothing is
// being dispatched).  Procedures that take pointers in wParam/lParam refuse
// foreign messages with it.
std::uint32_t MessageSenderProcess();

// Watching another window's state (the window-subclass stand-in): the
// callback runs on this process's loop with WM_MOVE, WM_SIZE, WM_PAINT,
// WM_SHOWWINDOW, WM_DESTROY or WM_AV_PARENTCHANGED of that window, after the
// change.  Returns an id for UnwatchWindow, 0 when the window does not exist.
using WatchCallback = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
std::uint32_t WatchWindow(HWND hwnd, WatchCallback callback);
void UnwatchWindow(std::uint32_t watchId);

// ---- This process's loop -------------------------------------------------
// Runs what is ready now: messages sent by other processes, posted
// messages, watch notifications and (by the current clock) due timers.
// Returns the number of things dispatched.
int PumpMessages();
// Waits in real time up to timeoutMs (or until the next timer on the real
// clock) for something to do, then pumps.  On the virtual clock it waits
// only for messages from other processes.
int WaitMessages(int timeoutMs);
// Drops this process's windows, watches, timers, classes and endpoint
// without running any procedure (tests; process exit does the same).
void ShutdownWindows();

// Loop integration (windows_qt.h uses it): the socket to watch for incoming
// messages (-1 before the endpoint exists) and a callback run whenever the
// loop gained work (posted message, timer change) so that an outer loop can
// schedule PumpMessages.
int EndpointSocket();
void SetWakeHandler(std::function<void()> wake);

} // namespace ws
