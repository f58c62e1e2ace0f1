// FM_Flight_Plan: the route as Navcomputer exports it (6156 bytes).
#pragma once

#include "sharedblocks/field_table.h"

namespace blocks::flight_plan {

inline constexpr BlockId kId = BlockId::FlightPlan;
using FP = I32<kId>;
using FF = F32<kId>;
using FI = Ident<kId>;

inline constexpr std::size_t kWptCount = 99, kWptSize = 52, kWptBase = 52;
inline constexpr std::size_t kRwyCount = 2, kRwySize = 32, kRwyBase = 5200;
inline constexpr std::size_t kVptCount = 10, kVptBase = 5264;
inline constexpr std::size_t kHoldCount = 5, kHoldSize = 160, kHoldBase = 5312;
inline constexpr std::size_t kFixInfoBase = 6112, kFixInfoSize = 44, kFixRows = 3;

inline constexpr FieldInfo kFields[] = {
    ident_field("dept_id", 0),
    float_field("dept_lat", 8),      // degrees
    float_field("dept_lon", 12),
    int_field("dept_alt", 16),       // elevation, feet
    ident_field("dest_id", 20),
    float_field("dest_lat", 28),
    float_field("dest_lon", 32),
    int_field("dest_alt", 36),
    float_field("dest_eta", 40),     // hours x 100 + minutes
    int_field("num_wpt", 44),        // index of the last route point
    int_field("current_point", 48),
    record_field("wpt", kWptBase, kWptCount, kWptSize),
    record_field("rwy", kRwyBase, kRwyCount, kRwySize),
    float_field("vpt", kVptBase, kVptCount),
    int_field("num_hold_pt", 5304),  // 0 to 5
    int_field("cur_hold", 5308),     // hold in use 0 to 4; 99 = none
    record_field("hold_pt", kHoldBase, kHoldCount, kHoldSize),
    record_field("fix_info", kFixInfoBase, 1, kFixInfoSize),
};
static_assert(detail::tiles(kFields, 6156));

using detail::f32;
using detail::i32;
using detail::ident;
inline constexpr auto dept_id = ident<kId>(kFields, "dept_id");
inline constexpr auto dept_lat = f32<kId>(kFields, "dept_lat");
inline constexpr auto dept_lon = f32<kId>(kFields, "dept_lon");
inline constexpr auto dept_alt = i32<kId>(kFields, "dept_alt");
inline constexpr auto dest_id = ident<kId>(kFields, "dest_id");
inline constexpr auto dest_lat = f32<kId>(kFields, "dest_lat");
inline constexpr auto dest_lon = f32<kId>(kFields, "dest_lon");
inline constexpr auto dest_alt = i32<kId>(kFields, "dest_alt");
inline constexpr auto dest_eta = f32<kId>(kFields, "dest_eta");
inline constexpr auto num_wpt = i32<kId>(kFields, "num_wpt");
inline constexpr auto current_point = i32<kId>(kFields, "current_point");
inline constexpr auto vpt = detail::f32s<kId>(kFields, "vpt");
inline constexpr auto num_hold_pt = i32<kId>(kFields, "num_hold_pt");
inline constexpr auto cur_hold = i32<kId>(kFields, "cur_hold");

// vpt words with a fixed meaning.
inline constexpr std::size_t kVptTocLat = 0, kVptTocLon = 1, kVptTodLat = 2, kVptTodLon = 3, kVptLeadLat = 4,
                             kVptLeadLon = 5;

inline constexpr std::int32_t kNoHold = 99;

// Route point record i (0 to 98), at 52 + 52 i.
struct Wpt {
  FI ident;
  FF lat, lon;
  FP type_code;    // 0 VOR, 1 intersection, 2 NDB, 3 runway point
  FF eta;          // hours x 100 + minutes
  FP restriction;  // 0 none, 1 at or above, 2 at or below, 3 at, 4 window
  FP alt1, alt2;   // feet
  FP phase;        // 1 climb, 2 cruise, 3 descent
  FF speed;        // knots
  FP frequency;    // navaid frequency x 100, 0 = none
  FP hold_flag;    // the point's hold flag; the gauge steers the leg by it
};
constexpr Wpt wpt(std::size_t i) {
  if (i >= kWptCount) throw std::out_of_range("wpt index");
  const std::size_t b = kWptBase + kWptSize * i;
  return {{b}, {b + 8}, {b + 12}, {b + 16}, {b + 20}, {b + 24}, {b + 28}, {b + 32}, {b + 36}, {b + 40}, {b + 44}, {b + 48}};
}

// Runway record 0 (departure) or 1 (arrival), at 5200 + 32 k.
struct Rwy {
  FI ident;
  FF lat, lon;          // the chosen runway end
  FF opp_lat, opp_lon;  // the opposite end
  FF heading, opp_heading;
};
constexpr Rwy rwy(std::size_t k) {
  if (k >= kRwyCount) throw std::out_of_range("rwy index");
  const std::size_t b = kRwyBase + kRwySize * k;
  return {{b}, {b + 8}, {b + 12}, {b + 16}, {b + 20}, {b + 24}, {b + 28}};
}

// Hold record k (0 to 4), at 5312 + 160 k: forty words.
struct HoldPt {
  std::size_t base;
  FF corner_lat[4], corner_lon[4];  // A (the fix), B, C, D
  FF inbound_course;                // degrees
  FP turn_dir;                      // 0 right, 1 left
  FP speed;                         // knots
  FF entry_last;                    // last index of the entry-path points (2.0 or 5.0)
  FF entry_lat[6], entry_lon[6];
  FF guide_lat[3], guide_lon[3];
  // Any of the forty words as a raw word.
  constexpr FP word(std::size_t n) const {
    if (n >= 40) throw std::out_of_range("hold_pt word");
    return {base + 4 * n};
  }
};
constexpr HoldPt hold_pt(std::size_t k) {
  if (k >= kHoldCount) throw std::out_of_range("hold_pt index");
  const std::size_t b = kHoldBase + kHoldSize * k;
  auto w = [b](std::size_t n) { return FF{b + 4 * n}; };
  HoldPt h{b, {}, {}, w(8), FP{b + 36}, FP{b + 40}, w(11), {}, {}, {}, {}};
  for (std::size_t c = 0; c < 4; ++c) {
    h.corner_lat[c] = w(2 * c);
    h.corner_lon[c] = w(2 * c + 1);
  }
  for (std::size_t e = 0; e < 6; ++e) {
    h.entry_lat[e] = w(12 + e);
    h.entry_lon[e] = w(18 + e);
  }
  for (std::size_t g = 0; g < 3; ++g) {
    h.guide_lat[g] = w(25 + g);
    h.guide_lon[g] = w(28 + g);
  }
  return h;
}

// The FIX INFO record at 6112.
struct FixInfo {
  FI ident;
  FF lat, lon;
  FP rows;  // radial/distance rows in use, 0 to 3
  FieldArray<F32, kId> distance, radial;  // the entered distances first, then the radials' true bearings
};
inline constexpr FixInfo fix_info{{6112}, {6120}, {6124}, {6128}, {6132, kFixRows, 4}, {6144, kFixRows, 4}};
inline constexpr float kFixRowUnused = 100000.0f;

static_assert(wpt(0).ident.offset == 52 && wpt(1).ident.offset == 104 && wpt(98).hold_flag.offset == 5196);
static_assert(rwy(0).ident.offset == 5200 && rwy(1).opp_heading.offset == 5260);
static_assert(vpt[0].offset == 5264 && vpt[2].offset == 5272 && vpt[4].offset == 5280 && vpt[9].offset == 5300);
static_assert(num_hold_pt.offset == 5304 && cur_hold.offset == 5308);
static_assert(hold_pt(0).base == 5312 && hold_pt(4).word(39).offset == 6108);
static_assert(hold_pt(0).inbound_course.offset == 5312 + 32 && hold_pt(0).turn_dir.offset == 5312 + 36);
static_assert(hold_pt(0).entry_lat[1].offset == 5312 + 52 && hold_pt(0).entry_lon[1].offset == 5312 + 76);
static_assert(hold_pt(0).guide_lat[0].offset == 5312 + 100 && hold_pt(0).guide_lon[2].offset == 5312 + 120);
static_assert(fix_info.distance[0].offset == 6132 && fix_info.radial[2].offset == 6152);

}  // namespace blocks::flight_plan
