// Values read from the blocks that the program uses as indexes or commands,
// checked where they are read: an out-of-range value reads as nothing and
// the caller ignores it.
#pragma once

#include <cstdint>
#include <optional>

#include "navcomputer/core/link_state.h"
#include "sharedblocks/codes.h"

namespace nc {

// FM_Change current_point: a route point the block carries (0 to 98).
inline std::optional<std::int16_t> read_current_point() {
  const std::int32_t v = g_read.change.get(blocks::change::current_point);
  if (v < 0 || v >= static_cast<std::int32_t>(blocks::flight_plan::kWptCount)) return std::nullopt;
  return static_cast<std::int16_t>(v);
}

// FM_Flight_Plan cur_hold: a hold record (0 to 4) or 99 for none.
inline std::optional<std::int16_t> read_cur_hold() {
  const std::int32_t v = g_read.flight_plan.get(blocks::flight_plan::cur_hold);
  if ((v >= 0 && v < static_cast<std::int32_t>(blocks::flight_plan::kHoldCount)) || v == blocks::flight_plan::kNoHold)
    return static_cast<std::int16_t>(v);
  return std::nullopt;
}

// FM_Change hold_status: 0 to 5, or 100 and above (an end request).
inline std::optional<std::int32_t> read_hold_status() {
  const std::int32_t v = g_read.change.get(blocks::change::hold_status);
  if ((v >= 0 && v <= 5) || v >= 100) return v;
  return std::nullopt;
}

// FM_Panel fmc_visible: one of the pop-up states.
inline std::optional<std::int32_t> read_fmc_visible() {
  const std::int32_t v = g_read.panel.get(blocks::panel::fmc_visible);
  if (blocks::fmc_visible::known(v)) return v;
  return std::nullopt;
}

}  // namespace nc
