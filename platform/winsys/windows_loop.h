#pragma once
// Internal: this process's side of the window system: its windows'
// procedures, the message endpoint, the posted queue and the watches.

#include "platform/winsys/windows.h"

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>

namespace ws::detail {

struct LocalWindow {
    WndProc proc;
    std::string className;
    bool paintPending = false;
};
std::map<HWND, LocalWindow>& localWindows();

struct LocalWatch {
    HWND hwnd;
    WatchCallback callback;
};
std::map<std::uint32_t, LocalWatch>& localWatches();

// Wake only wakes the receiver's loop (the shared clock's turns).
enum class FrameKind : std::uint32_t { Send = 1, Post = 2, Notify = 3, Wake = 4 };

// Creates the endpoint on first use; false when it cannot be made.
bool ensureEndpoint();
void closeEndpoint();
void quietShutdown();

// Calls an own window's procedure (a copy of it: the window may be destroyed
// inside).  0 when the window is not ours.
LRESULT dispatchLocal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Delivers to process pid (this process: the local queue).  Send waits for
// the answer up to timeoutMs (< 0 = no limit) while serving messages sent to
// this process.  Returns false on failure with the error in *error
// (ERROR_INVALID_WINDOW_HANDLE, or 0 for a time-out).
bool deliver(pid_t pid, FrameKind kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
             int timeoutMs, LRESULT* result, std::uint32_t* error);

// Tells the watchers of hwnd (every process with a watch on it).
void notifyWatchers(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Asks the outer loop (if any) to pump soon.
void wake();

// Accepts what other processes delivered: sent messages are answered now,
// posted ones queued.  Returns how many.
int serveIncoming();
// Wakes the loop of process pid; false when it cannot be reached.
bool sendWake(pid_t pid);
// Runs what is due now (incoming, posted messages, timers) as a nested
// pump: a follower of the shared clock hands no turn back here.
int pumpNested();

// Timers (timers.cpp)
int fireDueTimers(std::int64_t now);
// The due time of the earliest timer, INT64_MAX when there is none.
std::int64_t earliestTimerDue();
void killWindowTimers(HWND hwnd);
void clearTimers();
bool postedPending();

} // namespace ws::detail
