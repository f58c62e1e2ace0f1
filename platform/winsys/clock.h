#pragma once
// The clock service: wall clock, local date and the tick count, on a real
// clock or a virtual clock for tests.
//
// Every timer (timers.h) and Sleep run on the current clock.  On the virtual
// clock time stands still until advanced: AdvanceClock() (timers.h) moves it
// forward running every due timer in order; Sleep() moves it forward without
// running anything (as a sleeping thread dispatches nothing).
//
// The virtual clock can also be one for every process of the namespace
// (shared_clock.h): one process, the master, moves it; the others follow.
// A process whose environment holds AV_SHARED_CLOCK=1 follows it from its
// first use of the clock.

#include <atomic>
#include <cstdint>

namespace ws {

// The Windows SYSTEMTIME fields: month 1-12, dayOfWeek 0 = Sunday.
struct SystemTime {
    std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
    std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
    bool operator==(const SystemTime&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual bool isVirtual() const = 0;
    // Milliseconds since an arbitrary start; never goes back.
    virtual std::int64_t monotonicMs() const = 0;
    // Wall clock, UTC milliseconds since 1970-01-01.
    virtual std::int64_t epochMs() const = 0;
    // Offset of local time from UTC in minutes at the given instant.
    virtual std::int32_t utcOffsetMinutes(std::int64_t epochMs) const = 0;
    virtual void sleep(std::uint32_t ms) = 0;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::int64_t startEpochMs, std::int32_t utcOffsetMin = 0)
        : epoch0_(startEpochMs), offset_(utcOffsetMin) {}
    bool isVirtual() const override { return true; }
    std::int64_t monotonicMs() const override { return now_; }
    std::int64_t epochMs() const override { return epoch0_ + now_; }
    std::int32_t utcOffsetMinutes(std::int64_t) const override { return offset_; }
    // Moves time forward without running this process's timers; as the
    // shared clock's master, the followers run meanwhile.
    void sleep(std::uint32_t ms) override;
    // Moves time without running timers (AdvanceClock runs them).
    void setMonotonic(std::int64_t ms) {
        if (ms <= now_) return;
        now_ = ms;
        if (shared_) shared_->store(ms, std::memory_order_release);
    }
    void setUtcOffsetMinutes(std::int32_t m);

    // The master's clock writes every move into the namespace's shared
    // time as well (shared_clock.cpp).
    void publishTo(std::atomic<std::int64_t>* now, std::atomic<std::int32_t>* offset) {
        shared_ = now;
        sharedOffset_ = offset;
    }
    void startAt(std::int64_t monotonicMs) { now_ = monotonicMs; }

private:
    std::int64_t epoch0_;
    std::int64_t now_ = 0;
    std::int32_t offset_;
    std::atomic<std::int64_t>* shared_ = nullptr;
    std::atomic<std::int32_t>* sharedOffset_ = nullptr;
};

inline constexpr std::int64_t kDefaultStartEpochMs = 1091102400000LL;

// The process's clock (real until useVirtualClock is called).  Choose the
// clock before setting timers: due times are kept on the clock of the
// moment (a new virtual clock starts at 0 ms).
Clock& clock();
void useRealClock();
// Default start: 2004-07-29 12:00:00 UTC, local time = UTC.  Either call
// ends this process's part in the shared clock.
VirtualClock& useVirtualClock(std::int64_t startEpochMs = kDefaultStartEpochMs,
                              std::int32_t utcOffsetMin = 0);
// Non-null while this process's own virtual clock is in use (also as the
// shared clock's master; null for a follower, whose time others move).
VirtualClock* virtualClock();

// Windows-like entry points on the current clock.
std::uint32_t GetTickCount();     // monotonic ms, wrapping at 2^32
SystemTime GetSystemTime();       // UTC
SystemTime GetLocalTime();        // local time zone (TZ) or the virtual offset
void Sleep(std::uint32_t ms);

// Calendar conversion (proleptic Gregorian, UTC).
SystemTime toSystemTime(std::int64_t epochMs);
std::int64_t fromSystemTime(const SystemTime& t);

} // namespace ws
