#pragma once
// Window timers on the current clock (clock.h), dispatched by this
// process's loop (windows.h: PumpMessages / WaitMessages / AdvanceClock, or
// the Qt loop of windows_qt.h).
//
// Rules as in Windows: one timer per (window, id); a second SetTimer with
// the same window and id replaces the first (new period, new procedure,
// counting starts again).  Periods under 10 ms become 10 ms.  A timer that
// fell behind fires once and is then scheduled a period after now (no
// catch-up bursts).  Timers fire in due order; equal due times in the order
// they were set.

#include "platform/winsys/windows.h"

#include <cstdint>
#include <functional>

namespace ws {

// (window, WM_TIMER, id, tick count)
using TimerProc = std::function<void(HWND, UINT, UINT_PTR, std::uint32_t)>;

// hwnd must be a window of this process, or 0 (a thread timer: the id is
// ignored and a new one is returned).  With a procedure the procedure runs;
// without one WM_TIMER (wParam = id) goes to the window's procedure.
// Returns the id (nonzero) or 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TimerProc proc = {});
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Virtual clock only: moves time forward by ms, running every timer that
// falls due in order (the clock reads each timer's due time while it runs)
// and pumping messages between them.  On the real clock it just pumps.  A
// follower of the shared clock (shared_clock.h) cannot move time: it waits
// until the master's time has moved on by ms, running its timers and
// messages at their instants meanwhile, in turns.
void AdvanceClock(std::int64_t ms);

// Milliseconds until the next timer is due on the current clock (0 when
// overdue), -1 when there is none.
std::int64_t NextTimerDelayMs();

} // namespace ws
