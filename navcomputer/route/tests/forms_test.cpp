// The packed forms of the route record, the hold record and the two lists.

#include <gtest/gtest.h>

#include <cstring>

#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/route_lists.h"

namespace nc {
namespace {

// Every byte distinct from its neighbours, the named paddings zero.
template <std::size_t N>
std::array<std::byte, N> pattern(std::initializer_list<std::pair<std::size_t, std::size_t>> pads = {}) {
  std::array<std::byte, N> b{};
  // Multiplying by the odd step 7 makes the values repeat after 256 bytes and no sooner: byte 0 is
  // 3, byte 36 is 255, byte 37 wraps to 6. A field read one byte off therefore changes the result.
  for (std::size_t i = 0; i < N; ++i) b[i] = std::byte((i * 7 + 3) & 0xFF);
  for (auto [at, n] : pads) std::memset(b.data() + at, 0, n);
  return b;
}

TEST(RouteForms, EveryByteRoundTrips) {
  const auto plan_bytes = pattern<kFlightPlanFileSize>();
  EXPECT_EQ(pack(unpack_flight_plan(plan_bytes)), plan_bytes);
  // Bytes 14-15 and 90-91 are padding that pack writes as zero, so a nonzero pattern there could
  // not come back equal.
  const auto hold_bytes = pattern<kHoldRecordFileSize>({{14, 2}, {90, 2}});
  EXPECT_EQ(pack(unpack_hold_record(hold_bytes)), hold_bytes);
  const auto rows_bytes = pattern<kRouteRowsFileSize>();
  EXPECT_EQ(pack(unpack_route_rows(rows_bytes)), rows_bytes);
  const auto legs_bytes = pattern<kLegsListFileSize>();
  EXPECT_EQ(pack(unpack_legs_list(legs_bytes)), legs_bytes);
}

// Joins two bytes low byte first, and the cast turns 0xFFFF into -1. Working bytewise also serves
// odd offsets such as 12947.
std::int16_t i16_at(std::span<const std::byte> b, std::size_t at) {
  return static_cast<std::int16_t>(std::to_integer<int>(b[at]) | (std::to_integer<int>(b[at + 1]) << 8));
}

TEST(RouteForms, FieldsSitAtTheirOffsets) {
  FlightPlan p;
  p.origin.name = "ORIGIN NAME";
  p.wpt_ident[0] = "EDDF";
  p.wpt_ident[1] = "FUL";
  p.wpt_kind[2] = "B";
  p.connected[0] = -1;
  // Setting both ends of the array pins its stride: 99 entries of 2 bytes put this one at 10932 +
  // 198.
  p.connected[99] = -1;
  p.point_count = 42;
  p.plan_current_point = 7;
  p.total_distance = 1.0f;
  const auto b = pack(p);
  EXPECT_EQ(std::to_integer<char>(b[28]), 'O');
  EXPECT_EQ(std::to_integer<char>(b[132]), 'E');
  EXPECT_EQ(std::to_integer<char>(b[139]), 'F');
  EXPECT_EQ(std::to_integer<char>(b[8534]), 'B');
  EXPECT_EQ(i16_at(b, 10932), -1);
  EXPECT_EQ(i16_at(b, 10932 + 198), -1);
  EXPECT_EQ(i16_at(b, 12936), 42);
  EXPECT_EQ(i16_at(b, 12947), 7);
  EXPECT_EQ(std::to_integer<int>(b[12935]), 0x3F);  // 1.0f, high byte
  EXPECT_EQ(plan_field_offset("wpt_hold"), 12732u);

  HoldRecord h;
  h.hold_fix = "ALPHA";
  h.plan_index = 5;
  // Four different bytes make the order visible: the low byte, 4, must come first, at offset 80.
  h.hold_alt = 0x01020304;
  h.entry_type = 2;
  h.guide_pts[5] = 1.0f;
  const auto hb = pack(h);
  EXPECT_EQ(std::to_integer<char>(hb[0]), 'A');
  EXPECT_EQ(i16_at(hb, 76), 5);
  EXPECT_EQ(std::to_integer<int>(hb[80]), 4);
  EXPECT_EQ(i16_at(hb, 88), 2);
  EXPECT_EQ(std::to_integer<int>(hb[167]), 0x3F);

  LegsList l;
  l.legs_count = 3;
  l.legs_ident[0] = "FUL";
  l.legs_wind_dir[99] = 1.0f;
  const auto lb = pack(l);
  EXPECT_EQ(i16_at(lb, 0), 3);
  EXPECT_EQ(std::to_integer<char>(lb[2]), 'F');
  EXPECT_EQ(std::to_integer<int>(lb[10901]), 0x3F);

  RouteRows r;
  r.row_count = -1;
  r.row_plan_index[99] = 9;
  const auto rb = pack(r);
  EXPECT_EQ(i16_at(rb, 1900), -1);
  EXPECT_EQ(i16_at(rb, 2100), 9);
}

TEST(RouteForms, AMovedPointTakesTheLocaleSeparator) {
  FlightPlan p;
  p.wpt_ident[3] = "FUL";
  p.wpt_freq[3] = "116.70";
  p.predicted_altitude[3] = 9000;
  p.wpt_hold[3] = -1;
  // The comma is in force just for the move, then the point returns so that later tests see the
  // usual setting. The copied "116.70" becomes "116,70", while the ident arrives blank-padded to
  // seven characters.
  set_locale_separators(',', ',');
  move_point(p, 3, 4);
  set_locale_separators('.', '.');
  EXPECT_EQ(p.wpt_ident[4], "FUL    ");
  EXPECT_EQ(p.wpt_freq[4], "116,70");
  EXPECT_EQ(p.predicted_altitude[4], 0);  // stays with its index
  EXPECT_EQ(p.wpt_hold[4], 0);
}

}  // namespace
}  // namespace nc
