#include "navcomputer/route/flight_plan.h"

#include <algorithm>
#include <utility>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"

namespace nc {

FlightPlan g_plan;
FlightPlan g_plan_active;
FlightPlan g_plan_departures;
FlightPlan g_plan_legs;

namespace {

struct FieldOffset {
  std::string_view name;
  std::size_t offset;
};

constexpr auto kOffsets = [] {
  std::array<FieldOffset,
#define PLAN_FIELD(name, type) +1
#include "navcomputer/route/flight_plan_fields.def"
#undef PLAN_FIELD
             >
      out{};
  std::size_t at = 0, i = 0;
#define PLAN_FIELD(name, type) \
  out[i++] = {#name, at};      \
  at += packed::size_of<type>;
#include "navcomputer/route/flight_plan_fields.def"
#undef PLAN_FIELD
  return out;
}();

constexpr std::size_t offset_of(std::string_view name) {
  for (const auto& f : kOffsets)
    if (f.name == name) return f.offset;
  return std::string_view::npos;
}

constexpr std::size_t packed_plan_size() {
  std::size_t n = 0;
#define PLAN_FIELD(name, type) n += packed::size_of<type>;
#include "navcomputer/route/flight_plan_fields.def"
#undef PLAN_FIELD
  return n;
}

static_assert(packed::size_of<RouteEnd> == 4 + 6 * 4 + 36);
static_assert(packed_plan_size() == kFlightPlanFileSize);
static_assert(offset_of("origin") == 0 && offset_of("destination") == 64 && offset_of("reserved_word") == 128);
static_assert(offset_of("wpt_ident") == 132 && offset_of("wpt_name") == 832 && offset_of("wpt_lat") == 4432);
static_assert(offset_of("wpt_lon") == 4832 && offset_of("wpt_type") == 5232 && offset_of("wpt_freq") == 5532);
static_assert(offset_of("wpt_via") == 6132 && offset_of("wpt_alt1") == 7332 && offset_of("wpt_alt2") == 7732);
static_assert(offset_of("predicted_altitude") == 8132 && offset_of("wpt_kind") == 8532);
static_assert(offset_of("leg_course") == 8632 && offset_of("leg_distance") == 9032 && offset_of("cum_time") == 9432);
static_assert(offset_of("wpt_eta") == 9832 && offset_of("cum_distance") == 10232);
static_assert(offset_of("target_speed") == 10632 && offset_of("reserved_mark") == 10832);
static_assert(offset_of("connected") == 10932 && offset_of("leg_fuel") == 11132);
static_assert(offset_of("reserved_value") == 11532 && offset_of("wpt_wind_speed") == 11932);
static_assert(offset_of("wpt_wind_dir") == 12332 && offset_of("wpt_hold") == 12732);
static_assert(offset_of("total_distance") == 12932 && offset_of("point_count") == 12936);
static_assert(offset_of("origin_dest_course") == 12938 && offset_of("reserved_text") == 12942);
static_assert(offset_of("plan_current_point") == 12947);

}  // namespace

std::size_t plan_field_offset(std::string_view name) { return offset_of(name); }

std::array<std::byte, kFlightPlanFileSize> pack(const FlightPlan& plan) {
  std::array<std::byte, kFlightPlanFileSize> out{};
  packed::Writer w(out);
  w(plan);
  return out;
}

FlightPlan unpack_flight_plan(std::span<const std::byte, kFlightPlanFileSize> bytes) {
  FlightPlan plan;
  packed::Reader r(bytes);
  r(plan);
  return plan;
}

void move_point(FlightPlan& p, std::size_t a, std::size_t b) {
  p.wpt_ident[b] = p.wpt_ident[a];
  p.wpt_name[b] = p.wpt_name[a];
  p.wpt_lat[b] = p.wpt_lat[a];
  p.wpt_lon[b] = p.wpt_lon[a];
  p.wpt_type[b] = p.wpt_type[a];
  p.wpt_freq[b] = with_locale_separator(p.wpt_freq[a]);
  p.wpt_via[b] = p.wpt_via[a];
  p.wpt_alt1[b] = p.wpt_alt1[a];
  p.wpt_alt2[b] = p.wpt_alt2[a];
  p.wpt_kind[b] = p.wpt_kind[a];
  p.leg_course[b] = p.leg_course[a];
  p.leg_distance[b] = p.leg_distance[a];
  p.cum_time[b] = p.cum_time[a];
  p.cum_distance[b] = p.cum_distance[a];
  p.target_speed[b] = p.target_speed[a];
  p.connected[b] = p.connected[a];
  p.wpt_eta[b] = p.wpt_eta[a];
  p.wpt_wind_speed[b] = p.wpt_wind_speed[a];
  p.wpt_wind_dir[b] = p.wpt_wind_dir[a];
}

void clear_point(FlightPlan& p, std::size_t s) {
  p.wpt_ident[s] = "";
  p.wpt_name[s] = "";
  p.wpt_type[s] = "";
  p.wpt_freq[s] = "";
  p.wpt_via[s] = "";
  p.wpt_lat[s] = p.wpt_lon[s] = 0;
  p.wpt_alt1[s] = p.wpt_alt2[s] = 0;
  p.leg_course[s] = p.leg_distance[s] = p.cum_time[s] = p.cum_distance[s] = 0;
  p.target_speed[s] = 0;
  p.wpt_eta[s] = p.wpt_wind_speed[s] = p.wpt_wind_dir[s] = 0;
  p.wpt_kind[s] = "N";
  p.connected[s] = -1;
}

namespace {

// The working route's point when the gauge's moves from `was` to `point`
// of the route it flies.  While a modification waits the two routes may
// number their points apart (points put in or taken out behind the one
// flown to): the working route goes on to its own point of the same fix,
// the first at or after its current one, and stays where that fix is gone.
// A direct-to or intercept waiting keeps the point it leads to.
std::int16_t working_point(std::int16_t was, std::int16_t point) {
  if (direct_to_waits()) return g_plan.plan_current_point;
  if (g_fmc.route_status != 2) return point;
  if (point == was || point < 0 || point > kLastPlanIndex) return g_plan.plan_current_point;
  const auto& fix = g_plan_active.wpt_ident[static_cast<std::size_t>(point)];
  const int last = std::min<int>(g_plan.point_count, kLastPlanIndex);
  for (int i = std::max<int>(g_plan.plan_current_point, 0); i <= last; ++i)
    if (g_plan.wpt_ident[static_cast<std::size_t>(i)] == fix) return static_cast<std::int16_t>(i);
  return g_plan.plan_current_point;
}

}  // namespace

void install_plan_current_point_hooks() {
  hooks().get_plan_current_point = [] { return g_plan.plan_current_point; };
  // The gauge's point is the active route's too (ERASE must not take the
  // route back to a point passed since the EXEC).
  hooks().set_plan_current_point = [](std::int16_t point) {
    const std::int16_t was = g_plan_active.plan_current_point;
    g_plan_active.plan_current_point = point;
    g_plan.plan_current_point = working_point(was, point);
  };
}

bool direct_to_waits() { return g_flags.legs_direct_mode == 2 || g_flags.legs_direct_mode == 3; }

}  // namespace nc
