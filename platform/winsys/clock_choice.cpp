// Which clock the process runs on, and the Windows-like entry points on it.
// The choice sits above the clocks themselves (clock.cpp) and the shared
// clock (shared_clock.cpp): it calls both, and neither calls the other back.
#include "platform/winsys/clock.h"

#include "platform/winsys/clock_install.h"
#include "platform/winsys/shared_clock.h"

namespace ws {

Clock& clock() {
    detail::followIfWanted();
    return detail::currentClock();
}

void useRealClock() {
    detail::noteClockChosen();
    detail::leaveSharedClock();
    detail::installRealClock();
}

VirtualClock& useVirtualClock(std::int64_t startEpochMs, std::int32_t utcOffsetMin) {
    detail::noteClockChosen();
    detail::leaveSharedClock();
    return detail::installVirtualClock(startEpochMs, utcOffsetMin);
}

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(clock().monotonicMs()); }

SystemTime GetSystemTime() { return toSystemTime(clock().epochMs()); }

SystemTime GetLocalTime() {
    const std::int64_t now = clock().epochMs();
    return toSystemTime(now + clock().utcOffsetMinutes(now) * 60000LL);
}

void Sleep(std::uint32_t ms) { clock().sleep(ms); }

} // namespace ws
