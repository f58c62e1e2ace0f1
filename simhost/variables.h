#pragma once
// The host's simulator variables: a store keyed by token.  Floating
// variables hold doubles; integer, flag and BCD variables hold their word in
// the low 32 bits of the value; text variables hold a string.  Derived
// variables stay consistent with what they derive from: the lever fractions
// with the lever key units, the tick counter and the clock with the host
// clock.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "simhost/flap_lever.h"

#include "platform/panel/panel.h"

namespace simhost {

class Variables {
public:
    // Milliseconds since the host started and the local time of day, from
    // the host clock.
    struct ClockReading {
        std::int64_t elapsed_ms = 0;
        int hour = 12, minute = 0, second = 0;
    };
    using ClockSource = std::function<ClockReading()>;

    Variables();
    void set_clock(ClockSource clock) { clock_ = std::move(clock); }

    // Fills var->var_value (and var_type, var_old) as lookup_var does.
    void lookup(panel::MODULE_VAR* var);

    // Numeric value of a token: doubles as they are, integer words as
    // numbers (BCD words as their raw word).
    double number(std::uint32_t token) const;
    std::uint32_t word(std::uint32_t token) const;
    std::string text(std::uint32_t token) const;

    // Sets a variable from a number (integer and BCD tokens store the
    // truncated word) and updates what derives from it.
    void set(std::uint32_t token, double value);
    void set_word(std::uint32_t token, std::uint32_t word);
    void set_text(std::uint32_t token, std::string text);

    // How many times a token was written (set, set_word, set_text), whoever
    // wrote it: a writer that remembers the count after its own write knows
    // whether someone else wrote since, even the same value.
    std::uint64_t writes(std::uint32_t token) const;

    // Pointer to a token's stored text (stable until the next set_text of it).
    const char* text_ptr(std::uint32_t token);

    // Every token read through lookup() so far, in order.
    std::vector<std::uint32_t> read_tokens() const;

    // The flap lever whose detents turn the handle into the flap position.
    FlapLever& flap_lever() { return flaps_; }

private:
    struct Slot {
        panel::VarValue value{};
        std::string text;
        std::uint64_t writes = 0;
    };
    void store(std::uint32_t token, panel::VarValue v);
    void derive(std::uint32_t token);
    bool computed(std::uint32_t token, double* out) const;

    std::map<std::uint32_t, Slot> slots_;
    std::map<std::uint32_t, panel::VarValue> last_read_;
    ClockSource clock_;
    FlapLever flaps_;
};

// Key units of a lever (16384 = full travel) as a fraction and back.
inline constexpr double kLeverUnits = 16384.0;

}  // namespace simhost
