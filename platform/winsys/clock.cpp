/*
 * Keeps the process's one current clock and converts between epoch milliseconds and calendar
 * fields. g_current points at the static real clock, at the virtual clock that g_virtual owns, or
 * at a clock owned elsewhere; the install functions switch it and mark the choice as made. A
 * virtual clock moves by its own counter, or through the installed shared sleep once it publishes
 * its time. None of this state is guarded by a lock here.
 */
#include "platform/winsys/clock.h"

#include "platform/winsys/clock_install.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace ws {
namespace {

class RealClock final : public Clock {
public:
    bool isVirtual() const override { return false; }
    std::int64_t monotonicMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now() - start_).count();
    }
    std::int64_t epochMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    std::int32_t utcOffsetMinutes(std::int64_t epochMs) const override {
        // The offset is looked up for the given instant, not for now, so summer time counts as it
        // stood then. tm_gmtoff is in seconds: 7200 gives 120 minutes.
        const std::time_t t = static_cast<std::time_t>(epochMs / 1000);
        std::tm local{};
        localtime_r(&t, &local);
        return static_cast<std::int32_t>(local.tm_gmtoff / 60);
    }
    void sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

RealClock g_real;
std::unique_ptr<VirtualClock> g_virtual;
Clock* g_current = &g_real;
bool g_chosen = false;  // the environment was looked at, or a clock chosen
detail::SharedSleep g_sharedSleep = nullptr;

// Days from 1970-01-01 to y-m-d (civil calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before. 1970-01-01 becomes y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

namespace detail {

Clock& currentClock() { return *g_current; }

bool clockChosen() { return g_chosen; }

void noteClockChosen() { g_chosen = true; }

void installRealClock() {
    g_chosen = true;
    // The pointer moves to the real clock before the virtual one is destroyed, so it never points
    // at a dead clock.
    g_current = &g_real;
    g_virtual.reset();
}

void setSharedSleep(SharedSleep sleep) { g_sharedSleep = sleep; }

VirtualClock& installVirtualClock(std::int64_t startEpochMs, std::int32_t utcOffsetMin) {
    g_chosen = true;
    g_virtual = std::make_unique<VirtualClock>(startEpochMs, utcOffsetMin);
    g_current = g_virtual.get();
    return *g_virtual;
}

void installClock(Clock& c) {
    g_chosen = true;
    // The clock is only pointed at, not owned: it must live for as long as it is current.
    // virtualClock() returns null from here on.
    g_current = &c;
    g_virtual.reset();
}

} // namespace detail

void VirtualClock::sleep(std::uint32_t ms) {
    // With shared time and a hook in place, the hook gets the absolute target time, and now_ is
    // not moved here.
    if (shared_ && g_sharedSleep)
        g_sharedSleep(now_ + ms);
    else
        now_ += ms;
}

void VirtualClock::setUtcOffsetMinutes(std::int32_t m) {
    offset_ = m;
    if (sharedOffset_) sharedOffset_->store(m, std::memory_order_release);
}

VirtualClock* virtualClock() { return g_virtual.get(); }

SystemTime toSystemTime(std::int64_t epochMs) {
    std::int64_t days = epochMs / 86400000;
    std::int64_t msOfDay = epochMs % 86400000;
    // Division rounds towards zero, so instants before 1970 are moved to the day before: -1 ms
    // becomes day -1 with 86399999 ms, which is 1969-12-31 23:59:59.999.
    if (msOfDay < 0) {
        msOfDay += 86400000;
        --days;
    }
    // civil_from_days
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    SystemTime t;
    t.year = static_cast<std::uint16_t>(y);
    t.month = static_cast<std::uint16_t>(m);
    t.day = static_cast<std::uint16_t>(d);
    // days % 7 lies between -6 and 6, and adding 11 makes it positive: day 0 gives 4 (Thursday),
    // day -1 gives 3 (Wednesday).
    t.dayOfWeek = static_cast<std::uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    t.hour = static_cast<std::uint16_t>(msOfDay / 3600000);
    t.minute = static_cast<std::uint16_t>(msOfDay / 60000 % 60);
    t.second = static_cast<std::uint16_t>(msOfDay / 1000 % 60);
    t.milliseconds = static_cast<std::uint16_t>(msOfDay % 1000);
    return t;
}

// The inverse of toSystemTime; dayOfWeek is not looked at.
std::int64_t fromSystemTime(const SystemTime& t) {
    return daysFromCivil(t.year, t.month, t.day) * 86400000 + t.hour * 3600000LL +
           t.minute * 60000LL + t.second * 1000LL + t.milliseconds;
}

} // namespace ws
