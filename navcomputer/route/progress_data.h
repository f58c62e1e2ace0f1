// The PROGRESS page's record: the last waypoint passed (written by the
// cycle when the gauge sequences a leg), the active and next points and the
// destination (filled when the page is drawn).  Saved plans store it in an
// 89-byte form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "navcomputer/route/packed_io.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

struct ProgressData {
  rt::FixedString<7> from_ident, to_ident, next_ident;
  rt::FixedString<4> dest_ident;
  std::int32_t from_alt = 0;  // feet; 99999 = no passage recorded
  float from_ata = 0;         // hours x 100 + minutes
  float from_fuel = 0;        // thousands of pounds
  float to_bearing = 0, to_dtg = 0, to_eta = 0, to_fuel = 0, to_lat = 0, to_lon = 0;
  float next_bearing = 0, next_dtg = 0, next_eta = 0, next_fuel = 0;
  float dest_dtg = 0, dest_eta = 0, dest_fuel = 0;

  template <class Self, class F>
  static constexpr void visit(Self& p, F& f) {
    f(p.from_ident), f(p.to_ident), f(p.next_ident), f(p.dest_ident);
    f(p.from_alt), f(p.from_ata), f(p.from_fuel);
    f(p.to_bearing), f(p.to_dtg), f(p.to_eta), f(p.to_fuel), f(p.to_lat), f(p.to_lon);
    f(p.next_bearing), f(p.next_dtg), f(p.next_eta), f(p.next_fuel);
    f(p.dest_dtg), f(p.dest_eta), f(p.dest_fuel);
  }
  bool operator==(const ProgressData&) const = default;
};

inline constexpr std::size_t kProgressDataFileSize = 89;
static_assert(packed::size_of<ProgressData> == kProgressDataFileSize);

std::array<std::byte, kProgressDataFileSize> pack(const ProgressData& progress);
ProgressData unpack_progress_data(std::span<const std::byte, kProgressDataFileSize> bytes);

extern ProgressData g_progress;

// Every field zeroed.
void clear_progress_data();

}  // namespace nc
