/*
 * Keeps the timers of this process in one unsorted list and runs them as the clock reaches their
 * due times. A timer is rescheduled before its procedure runs, so the procedure may kill or
 * replace it. AdvanceClock steps a virtual clock from one due time to the next, or leaves the work
 * to the shared clock or to a plain pump. SetTimer and KillTimer change the list first, then
 * notify the shared clock and wake the loop.
 */
#include "platform/winsys/timers.h"

#include "platform/winsys/clock.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/windows_loop.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace ws {
namespace {

// As the period cannot be 0, each firing moves the due time forward, and the loop in AdvanceClock
// reaches its target.
constexpr UINT kMinimumPeriod = 10;
constexpr UINT kMaximumPeriod = 0x7FFFFFFF;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    std::int64_t period;
    std::int64_t due;
    std::uint64_t seq;  // orders equal due times; changes on every (re)set
    TimerProc proc;
};

std::vector<Timer>& timers() {
    static auto* t = new std::vector<Timer>;  // outlives exit handlers
    return *t;
}
std::uint64_t g_seq = 0;
UINT_PTR g_nextThreadTimer = 0x7F00;

// The pointer holds until the list next grows or shrinks, so it must not be kept across a
// callback.
Timer* find(HWND hwnd, UINT_PTR id) {
    for (auto& t : timers())
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

// The earliest timer due at or before limit, or nullptr.
Timer* earliest(std::int64_t limit) {
    Timer* best = nullptr;
    for (auto& t : timers()) {
        if (t.due > limit) continue;
        if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
    }
    return best;
}

// Everything needed later is copied first, and t is not touched once the procedure or dispatch has
// begun, since either may change the list.
void fire(Timer& t, std::int64_t now) {
    const HWND hwnd = t.hwnd;
    const UINT_PTR id = t.id;
    TimerProc proc = t.proc;  // the timer may be killed or replaced inside
    t.due += t.period;
    // A timer due at 100 with period 50 that runs at 270 would be due at 150, already past, so it
    // is set to 320.
    if (t.due <= now) t.due = now + t.period;
    t.seq = ++g_seq;
    const auto tick = static_cast<std::uint32_t>(now);
    // A thread timer without a procedure has nowhere to go and is just rescheduled.
    if (proc) {
        proc(hwnd, WM_TIMER, id, tick);
    } else if (hwnd != 0) {
        detail::dispatchLocal(hwnd, WM_TIMER, id, 0);
    }
}

} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TimerProc proc) {
    if (hwnd != 0 && !IsOwnWindow(hwnd)) {
        SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (hwnd == 0) {
        id = g_nextThreadTimer++;
        // 0 would read as failure, so the counter starts over when it wraps.
        if (g_nextThreadTimer == 0) g_nextThreadTimer = 0x7F00;
    }
    const std::int64_t period = std::clamp<UINT>(elapseMs, kMinimumPeriod, kMaximumPeriod);
    const std::int64_t now = clock().monotonicMs();
    if (Timer* t = find(hwnd, id)) {
        t->period = period;
        t->due = now + period;
        // The new number puts a replaced timer behind others with the same due time.
        t->seq = ++g_seq;
        t->proc = std::move(proc);
    } else {
        timers().push_back(Timer{hwnd, id, period, now + period, ++g_seq, std::move(proc)});
    }
    detail::sharedClockNoteOwnTimers();
    detail::wake();
    // A window's timer may have id 0, but 0 means failure, so 1 is returned while the timer stays
    // stored under 0.
    return id == 0 && hwnd != 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& all = timers();
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == all.end()) return 0;
    all.erase(it);
    detail::sharedClockNoteOwnTimers();
    detail::wake();
    return 1;
}

std::int64_t NextTimerDelayMs() {
    Timer* t = earliest(std::numeric_limits<std::int64_t>::max());
    if (!t) return -1;
    return std::max<std::int64_t>(0, t->due - clock().monotonicMs());
}

void AdvanceClock(std::int64_t ms) {
    VirtualClock* vc = virtualClock();
    if (!vc || &clock() != vc) {
        if (SharedClockFollowing())
            detail::sharedClockFollowerAdvance(ms);
        else
            PumpMessages();
        return;
    }
    const std::int64_t target = vc->monotonicMs() + std::max<std::int64_t>(ms, 0);
    if (detail::sharedClockMaster()) {
        detail::sharedClockAdvance(target, true);
        return;
    }
    PumpMessages();
    for (;;) {
        // Searched afresh each round, because callbacks and messages may change the list.
        // Advancing 25 ms from 0 with a 10 ms timer set at 0 fires at 10 and 20, then leaves the
        // clock at 25.
        Timer* t = earliest(target);
        if (!t) break;
        vc->setMonotonic(t->due);
        fire(*t, vc->monotonicMs());
        PumpMessages();
    }
    vc->setMonotonic(target);
    PumpMessages();
}

namespace detail {

std::int64_t earliestTimerDue() {
    const Timer* t = earliest(std::numeric_limits<std::int64_t>::max());
    // The largest value stands for no timer, so a caller can compare due times without a special
    // case.
    return t ? t->due : std::numeric_limits<std::int64_t>::max();
}

int fireDueTimers(std::int64_t now) {
    // Each timer due now fires once, in due order.
    std::vector<std::pair<HWND, UINT_PTR>> due;
    std::vector<const Timer*> order;
    for (const auto& t : timers())
        if (t.due <= now) order.push_back(&t);
    std::sort(order.begin(), order.end(), [](const Timer* a, const Timer* b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    // Window and id are kept instead of pointers, which a callback could leave dangling by
    // changing the list.
    for (const Timer* t : order) due.emplace_back(t->hwnd, t->id);
    int n = 0;
    for (auto [hwnd, id] : due) {
        Timer* t = find(hwnd, id);
        if (!t || t->due > now) continue;  // killed or reset meanwhile
        fire(*t, now);
        ++n;
    }
    return n;
}

void killWindowTimers(HWND hwnd) {
    auto& all = timers();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
              all.end());
    sharedClockNoteOwnTimers();
}

void clearTimers() { timers().clear(); }

} // namespace detail
} // namespace ws
