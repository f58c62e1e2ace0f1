#include "gaugepack/gauges/lever_hold.h"

#include <algorithm>
#include <cmath>

namespace gp {

namespace {

constexpr double kLeverFullTravel = 16383.0;
// CSTD's design height: its background is drawn this many design pixels
// high, and cstd_scale is its rendered height over 864.
constexpr double kStandDesignRows = 822.0;

}  // namespace

double stand_pixels_per_design(double cstd_scale) { return cstd_scale * 864.0 / kStandDesignRows; }

double lever_units_per_row(double drawn_travel, double cstd_scale) {
  const double pixels = drawn_travel * stand_pixels_per_design(cstd_scale);
  if (!(pixels > 0) || !std::isfinite(pixels)) return 0;
  return kLeverFullTravel / pixels;
}

void LeverHold::take(std::int32_t row, std::array<double, 2> values, double foot, double top) {
  held_ = true;
  row_ = last_row_ = row;
  for (std::size_t i = 0; i < 2; ++i) {
    const double from = std::isfinite(values[i]) ? std::clamp(std::round(values[i]), -2147483647.0, 2147483647.0) : 0;
    levers_[i] = {from, std::min(foot, from), std::max(top, from)};
    sent_[i] = static_cast<std::int32_t>(from);
  }
}

std::int32_t LeverHold::value_at(int lever, std::int64_t row, double units_per_row) const {
  const HeldLever& l = levers_[static_cast<std::size_t>(lever)];
  const double travel = std::trunc(static_cast<double>(std::int64_t{row_} - row) * units_per_row);
  return static_cast<std::int32_t>(std::clamp(l.from + travel, l.low, l.high));
}

std::vector<std::pair<int, std::int32_t>> LeverHold::follow(std::int32_t row, double units_per_row,
                                                            std::array<bool, 2> moving) {
  std::vector<std::pair<int, std::int32_t>> passed;
  if (!held_ || !(units_per_row > 0) || !std::isfinite(units_per_row)) return passed;
  // Only the rows where some moving lever is inside its range can change a
  // value: the walk keeps to them (past them every lever is at an end).
  double first = 0, last = 0;
  bool any = false;
  for (std::size_t i = 0; i < 2; ++i) {
    if (!moving[i]) continue;
    const HeldLever& l = levers_[i];
    const double up = row_ - (l.high - l.from) / units_per_row - 1;
    const double down = row_ + (l.from - l.low) / units_per_row + 1;
    first = any ? std::min(first, up) : up;
    last = any ? std::max(last, down) : down;
    any = true;
  }
  const std::int64_t to = row;
  if (any) {
    const auto within = [&](std::int64_t r) {
      return static_cast<std::int64_t>(std::clamp(static_cast<double>(r), std::floor(first), std::ceil(last)));
    };
    std::int64_t at = within(last_row_);
    const std::int64_t end = within(to);
    const std::int64_t step = end < at ? -1 : 1;
    if ((end - at) * step > kMostRows) at = end - step;
    while (at != end) {
      at += step;
      for (std::size_t i = 0; i < 2; ++i) {
        if (!moving[i]) continue;
        const std::int32_t value = value_at(static_cast<int>(i), at, units_per_row);
        if (value == sent_[i]) continue;
        sent_[i] = value;
        passed.emplace_back(static_cast<int>(i), value);
      }
    }
  }
  last_row_ = row;
  return passed;
}

}  // namespace gp
