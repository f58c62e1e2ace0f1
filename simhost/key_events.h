#pragma once
// Key events sent by the module: every event is recorded with its value
// and time, then applied to the variables through a table of effects.
// Events without an effect are only recorded.

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "simhost/variables.h"

namespace simhost {

struct KeyEventRecord {
    std::uint32_t id = 0;
    std::int32_t value = 0;
    std::int64_t time_ms = 0;  // host clock when it was sent
    std::uint64_t frame = 0;   // frame number when it was sent
};

class KeyEvents {
public:
    explicit KeyEvents(Variables& vars) : vars_(vars) {}

    // Records the event and applies its effect.  Returns true when the
    // event has an effect on the host's variables.
    bool trigger(std::uint32_t id, std::int32_t value, std::int64_t time_ms, std::uint64_t frame);

    // The latest kKeptEvents recorded events, oldest first: the module sends
    // a few every frame, so a long run keeps the newest only, while the
    // counts below cover every event since the last clear_log.
    static constexpr std::size_t kKeptEvents = 100000;
    const std::deque<KeyEventRecord>& log() const { return log_; }
    void clear_log();
    // Off: events still take effect but are not kept.
    void set_logging(bool on) { logging_ = on; }
    // Count of recorded events with this id (any value), and with this value.
    std::size_t count(std::uint32_t id) const;
    std::size_t count(std::uint32_t id, std::int32_t value) const;

    // True when an effect exists for the id.
    static bool has_effect(std::uint32_t id);

private:
    Variables& vars_;
    std::deque<KeyEventRecord> log_;
    std::unordered_map<std::uint32_t, std::size_t> per_id_;
    std::unordered_map<std::uint64_t, std::size_t> per_value_;  // id << 32 | value
    bool logging_ = true;
    bool exit_select_ = false;  // an exit toggle waits for its exit number
};

// Frequency word steps (BCD "1d3d2.d1d0" words; whole MHz and 50 kHz).
std::uint32_t bcd_step_whole(std::uint32_t word, int delta, int low_mhz, int high_mhz);
std::uint32_t bcd_step_fraction(std::uint32_t word, int delta);
std::uint32_t bcd_digit_increment(std::uint32_t word, int digit);  // squawk digits 0..7

}  // namespace simhost
