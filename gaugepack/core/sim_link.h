#pragma once
// The module's road to the simulator: the panel services that the simulator
// hands over through ImportTable.  Everything in Gaugepack reads simulator
// variables and sends key events through sim(); tests put in a recorder.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace gp {

class SimLink {
 public:
  virtual ~SimLink() = default;
  // The current value of a simulator variable (by its token number); integer
  // and BCD variables in the low 32 bits.
  virtual double lookup_var(int token) = 0;
  virtual void trigger_key_event(std::uint32_t event_id, std::uint32_t value) = 0;
  // Compiles a calculator expression; on success code and size describe the
  // compiled code, which stays the simulator's.
  virtual bool calculator_precompile(const char* expression, const void** code, std::uint32_t* size) = 0;
  // Runs compiled code with a text result.
  virtual void calculator_execute(const void* code, const char** text) = 0;
  // Panel windows by ident.
  virtual void panel_window_toggle(std::uint32_t ident) = 0;
  virtual void panel_window_open(std::uint32_t ident) = 0;
  virtual void panel_window_close(std::uint32_t ident) = 0;
};

SimLink& sim();
// Replaces the link (null: the simulator's panel services again).
void set_sim(SimLink* link);

// A simulator double truncated toward zero into an integer type, saturating
// at the type's limits; not a number gives 0.  Every truncation of a
// simulator value goes through here, so no value the simulator hands over
// can make the conversion undefined.
template <class Int>
constexpr Int sim_trunc(double v) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  if (v != v) return 0;
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<Int>(v);
}

// The int32 case, by its short name.
inline std::int32_t saturate_i32(double v) { return sim_trunc<std::int32_t>(v); }

// Shorthands.
inline double sim_var(int token) { return sim().lookup_var(token); }
inline void sim_key(std::uint32_t event_id, std::int64_t value = 0) {
  sim().trigger_key_event(event_id, static_cast<std::uint32_t>(value));
}

}  // namespace gp
