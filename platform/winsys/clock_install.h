#pragma once
// Installing the process's clock (clock.h), for the two that choose it: the
// choice at the first use and by the program (clock_choice.cpp), and the
// shared clock (shared_clock.cpp).  Neither of those is called from here.

#include "platform/winsys/clock.h"

#include <cstdint>

namespace ws::detail {

// The current clock as it stands, without the first-use choice.
Clock& currentClock();
// Whether a clock was chosen (or the environment looked at) already.
bool clockChosen();
void noteClockChosen();

void installRealClock();
VirtualClock& installVirtualClock(std::int64_t startEpochMs, std::int32_t utcOffsetMin);
void installClock(Clock& c);

// How a virtual clock that publishes its time to other processes sleeps:
// the shared clock's master lets its followers run meanwhile.
using SharedSleep = void (*)(std::int64_t target);
void setSharedSleep(SharedSleep sleep);

} // namespace ws::detail
