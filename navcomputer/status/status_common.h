// Helpers of the status updates: queueing a block field with its value.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/change.h"
#include "sharedblocks/codes.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace nc::status_detail {

template <blocks::BlockId B, class Field, class V>
void queue(blocks::Image<B>& exported, std::string_view section, Field field, std::string_view name, V value) {
  exported.set(field, value);
  add_change(section, name);
}

inline void queue_change(blocks::I32<BlockId::Change> field, std::string_view name, std::int32_t value) {
  queue(g_change_export, "CHNG", field, name, value);
}

// A peer's number as a whole number of the given range, rounded half to
// even; nothing when it is not finite or does not fit.
template <class Int>
std::optional<Int> whole(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::nearbyint(v);
  if (r < static_cast<double>(std::numeric_limits<Int>::min()) || r > static_cast<double>(std::numeric_limits<Int>::max()))
    return std::nullopt;
  return static_cast<Int>(r);
}

}  // namespace nc::status_detail
