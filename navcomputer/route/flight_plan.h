// The route record: origin and destination airports and route points in
// parallel arrays of 100 (indices 0 to 99; point_count is the index of the
// last point, point 0 the origin; a route uses 0 to 98 at most, what the
// gauge carries), its packed file form of 12949 bytes, and the four
// instances the pages work on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "navcomputer/route/packed_io.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

inline constexpr std::size_t kPlanPoints = 100;
inline constexpr std::int16_t kLastPlanIndex = 99;
// The last point a route may hold: the gauge's block carries points 0 to 98
// and flies a route only whole, so every entry that would put a point into
// the record's last slot is refused where it is made.
inline constexpr std::int16_t kLastRouteIndex = 98;

template <std::size_t N>
using PointTexts = std::array<rt::FixedString<N>, kPlanPoints>;
using PointFloats = std::array<float, kPlanPoints>;
using PointInts = std::array<std::int32_t, kPlanPoints>;
using PointShorts = std::array<std::int16_t, kPlanPoints>;  // 16-bit numbers and Booleans

// The origin or destination airport of a route.
struct RouteEnd {
  rt::FixedString<4> icao;
  float lat = 0, lon = 0;
  std::int32_t elevation = 0;
  std::int32_t runways_listed = 0;  // entries of the airport's current runway list
  std::int32_t runway_count = 0;    // runway records of the airport
  std::int32_t runway_record = 0;   // 1-based byte position of its first runway record
  rt::FixedString<36> name;

  template <class Self, class F>
  static constexpr void visit(Self& r, F& f) {
    f(r.icao), f(r.lat), f(r.lon), f(r.elevation), f(r.runways_listed), f(r.runway_count), f(r.runway_record),
        f(r.name);
  }
  bool operator==(const RouteEnd&) const = default;
};

struct FlightPlan {
#define PLAN_FIELD(name, type) type name{};
#include "navcomputer/route/flight_plan_fields.def"
#undef PLAN_FIELD

  template <class Self, class F>
  static constexpr void visit(Self& p, F& f) {
#define PLAN_FIELD(name, type) f(p.name);
#include "navcomputer/route/flight_plan_fields.def"
#undef PLAN_FIELD
  }
  bool operator==(const FlightPlan&) const = default;
};

inline constexpr std::size_t kFlightPlanFileSize = 12949;

// Offset of a field in the file form (npos for an unknown name).
std::size_t plan_field_offset(std::string_view name);

std::array<std::byte, kFlightPlanFileSize> pack(const FlightPlan& plan);
FlightPlan unpack_flight_plan(std::span<const std::byte, kFlightPlanFileSize> bytes);

// The four instances, always copied whole: the working plan every page
// edits, the active copy (RTE ORIGIN, DEST and ACTIVATE; ERASE restores
// it), the departures copy (DEPARTURES page) and the LEGS copy (pending
// direct-to or intercept).
extern FlightPlan g_plan;
extern FlightPlan g_plan_active;
extern FlightPlan g_plan_departures;
extern FlightPlan g_plan_legs;

// The per-point fields that travel with their point when points are
// inserted, deleted or merged.
// Moves point `from` to slot `to` (both 0 to 99): every moving field, the
// frequency with each "." replaced by the locale's decimal separator.
void move_point(FlightPlan& plan, std::size_t from, std::size_t to);
// Empties the moving fields of a slot: blank texts, zero numbers, kind "N",
// connected true.
void clear_point(FlightPlan& plan, std::size_t slot);

// `text` with every "." replaced by the locale's decimal separator.
template <std::size_t N>
rt::FixedString<N> with_locale_separator(rt::FixedString<N> text);

// The active point follows the frame's current point (the working plan's
// plan_current_point).  The gauge's point, as the main cycle reads it, is
// the active route's; the working route follows it too, except while a
// direct-to or intercept waits for its EXEC: it keeps the point the
// direct-to leads to.
void install_plan_current_point_hooks();

// A direct-to or intercept has been built on LEGS and waits for its EXEC or
// ERASE.
bool direct_to_waits();

}  // namespace nc

#include "navcomputer/core/locale_settings.h"

template <std::size_t N>
rt::FixedString<N> nc::with_locale_separator(rt::FixedString<N> text) {
  for (std::size_t i = 0; i < N; ++i)
    if (text[i] == '.') text[i] = g_decimal_separator;
  return text;
}
