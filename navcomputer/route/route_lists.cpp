#include "navcomputer/route/route_lists.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/magvar_grid.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/holds.h"

namespace nc {

RouteRows g_route_rows;
LegsList g_legs;
std::array<rt::FixedString<8>, kRteColumnSlots> g_rte_via_column{};
std::array<rt::FixedString<7>, kRteColumnSlots> g_rte_to_column{};

namespace {
// The VIA column as the last build of the rows wrote it (the rows' slots).
std::array<rt::FixedString<8>, kRteColumnSlots> g_rows_via_built{};
}  // namespace
LegsPlanIndex g_legs_plan_index = [] {
  LegsPlanIndex x;
  for (std::size_t k = 0; k < kLegsEntries; ++k) x.plan_index[k] = static_cast<std::int16_t>(k);
  return x;
}();

namespace {

static_assert(packed::size_of<RouteRows> == kRouteRowsFileSize);
static_assert(packed::size_of<LegsList> == kLegsListFileSize);

template <std::size_t N>
void store_trimmed(rt::FixedString<N>& t) {
  t = std::string(rt::trim(t.view()));
}

const rt::FixedString<12> kDirect("DIRECT");
const rt::FixedString<12> kBlankVia("");

std::int16_t round_to_i16(float v) {
  const double r = std::nearbyint(static_cast<double>(v));
  return std::isfinite(r) && std::fabs(r) <= 32767.0 ? static_cast<std::int16_t>(r) : 0;
}

// The list under construction: entries past the 100th are counted, not
// written, so that a gap past the end is still known.
class LegsBuilder {
 public:
  LegsBuilder(const FlightPlan& plan, LegsList& legs, LegsPlanIndex& index) : p_(plan), l_(legs), x_(index) {}

  void hold(const HoldRecord& h, std::size_t fix) {
    if (const auto k = slot(static_cast<std::int16_t>(fix), p_.connected[fix] == 0)) {
      l_.legs_ident[*k] = h.hold_fix;
      l_.legs_name[*k] = std::string(rt::trim(h.hold_fix.view())) + " - HOLD";
      l_.legs_lat[*k] = h.fix_lat;
      l_.legs_lon[*k] = h.fix_lon;
      l_.legs_type[*k] = p_.wpt_type[fix];
      l_.legs_freq[*k] = with_locale_separator(p_.wpt_freq[fix]);
      l_.legs_via[*k] = p_.wpt_via[fix];
      l_.legs_alt1[*k] = h.hold_alt;
      l_.legs_alt2[*k] = 0;
      l_.legs_kind[*k] = "T";
      l_.legs_course[*k] = 999;
      l_.legs_distance[*k] = 999;
      l_.legs_eta[*k] = p_.wpt_eta[fix];
      l_.legs_wind_speed[*k] = p_.wpt_wind_speed[fix];
      l_.legs_wind_dir[*k] = p_.wpt_wind_dir[fix];
      l_.legs_cum_distance[*k] = p_.cum_distance[fix];
      l_.legs_speed[*k] = round_to_i16(h.tgt_spd);
      l_.legs_connected[*k] = p_.connected[fix];
    }
  }

  void point(std::size_t i) {
    if (const auto k = slot(static_cast<std::int16_t>(i), p_.connected[i] == 0)) {
      l_.legs_ident[*k] = p_.wpt_ident[i];
      l_.legs_name[*k] = p_.wpt_name[i];
      l_.legs_lat[*k] = p_.wpt_lat[i];
      l_.legs_lon[*k] = p_.wpt_lon[i];
      l_.legs_type[*k] = p_.wpt_type[i];
      l_.legs_freq[*k] = with_locale_separator(p_.wpt_freq[i]);
      l_.legs_via[*k] = p_.wpt_via[i];
      l_.legs_alt1[*k] = p_.wpt_alt1[i];
      l_.legs_alt2[*k] = p_.wpt_alt2[i];
      l_.legs_kind[*k] = p_.wpt_kind[i];
      l_.legs_course[*k] = magnetic_course(p_.leg_course[i], magvar_.at(p_.wpt_lat[i], p_.wpt_lon[i]));
      l_.legs_distance[*k] = p_.leg_distance[i];
      l_.legs_eta[*k] = p_.wpt_eta[i];
      l_.legs_wind_speed[*k] = p_.wpt_wind_speed[i];
      l_.legs_wind_dir[*k] = p_.wpt_wind_dir[i];
      l_.legs_cum_distance[*k] = p_.cum_distance[i];
      l_.legs_speed[*k] = p_.target_speed[i];
      l_.legs_connected[*k] = p_.connected[i];
    }
  }

  // A discontinuity entry after a point (or a hold) whose gap follows `plan`.
  void gap(std::size_t plan) {
    if (const auto k = slot(static_cast<std::int16_t>(plan), true)) l_.legs_ident[*k] = "";
  }

  std::int16_t last() const { return static_cast<std::int16_t>(std::min(next_, kLegsEntries) - 1); }

 private:
  // The next entry, or nothing once the list is full.
  std::optional<std::size_t> slot(std::int16_t plan, bool unconnected) {
    const std::size_t k = next_++;
    if (k >= kLegsEntries) {
      if (unconnected && x_.gap_beyond < 0) x_.gap_beyond = plan;
      return std::nullopt;
    }
    x_.plan_index[k] = plan;
    return k;
  }

  const FlightPlan& p_;
  LegsList& l_;
  LegsPlanIndex& x_;
  const MagvarGrid& magvar_ = nav_database().magvar();
  std::size_t next_ = 0;
};

}  // namespace

std::array<std::byte, kRouteRowsFileSize> pack(const RouteRows& rows) {
  std::array<std::byte, kRouteRowsFileSize> out{};
  packed::Writer w(out);
  w(rows);
  return out;
}

RouteRows unpack_route_rows(std::span<const std::byte, kRouteRowsFileSize> bytes) {
  RouteRows rows;
  packed::Reader r(bytes);
  r(rows);
  return rows;
}

std::array<std::byte, kLegsListFileSize> pack(const LegsList& legs) {
  std::array<std::byte, kLegsListFileSize> out{};
  packed::Writer w(out);
  w(legs);
  return out;
}

LegsList unpack_legs_list(std::span<const std::byte, kLegsListFileSize> bytes) {
  LegsList legs;
  packed::Reader r(bytes);
  r(legs);
  return legs;
}

void reset_legs_plan_index() {
  for (std::size_t k = 0; k < kLegsEntries; ++k) g_legs_plan_index.plan_index[k] = static_cast<std::int16_t>(k);
  g_legs_plan_index.gap_beyond = -1;
}

std::int16_t legs_first_gap() {
  const int last = std::clamp<int>(g_legs.legs_count, -1, kLegsEntries - 1);
  for (int k = 0; k <= last; ++k)
    if (g_legs.legs_connected[static_cast<std::size_t>(k)] == 0)
      return g_legs_plan_index.plan_index[static_cast<std::size_t>(k)];
  return g_legs_plan_index.gap_beyond;
}

float magnetic_course(float true_course, float variation) {
  float c = true_course - variation;
  if (c >= 360.0f) c -= 360.0f;
  if (c < 0.0f) c += 360.0f;
  return c;
}

void build_route_rows() {
  FlightPlan& p = g_plan;
  RouteRows& r = g_route_rows;
  const int last = std::clamp<int>(p.point_count, 0, kLastPlanIndex);
  for (int i = 0; i <= last; ++i)
    if (p.wpt_via[static_cast<std::size_t>(i)] == kBlankVia) p.wpt_via[static_cast<std::size_t>(i)] = kDirect;

  std::size_t row = 0;
  // A current point below 1 (0, or a value the gauge or a file sent) starts at 1.
  int i = std::max<int>(p.plan_current_point, 1);
  for (; i <= last - 1; ++i) {
    auto u = static_cast<std::size_t>(i);
    store_trimmed(p.wpt_ident[u]);
    if (rt::trim(p.wpt_ident[u].view()) == "*PPOS") continue;
    r.row_via[row] = p.wpt_via[u - 1];
    g_rte_via_column[row + 3] = p.wpt_via[u - 1].view().substr(0, 8);
    r.row_to[row] = p.wpt_ident[u];
    g_rte_to_column[row + 3] = p.wpt_ident[u].view();
    r.row_plan_index[row] = static_cast<std::int16_t>(i);
    bool grouped = false;
    while (i <= last) {
      u = static_cast<std::size_t>(i);
      store_trimmed(p.wpt_via[u - 1]);
      store_trimmed(p.wpt_ident[u]);
      store_trimmed(p.destination.icao);
      if (rt::trim(p.wpt_via[u - 1].view()) != rt::trim(r.row_via[row].view())) break;
      if (p.wpt_via[u - 1] == kDirect) break;
      if (p.wpt_type[u] == "RWY") break;
      if (rt::trim(p.wpt_ident[u].view()) == rt::trim(p.destination.icao.view())) break;
      r.row_to[row] = p.wpt_ident[u];
      g_rte_to_column[row + 3] = p.wpt_ident[u].view();
      r.row_plan_index[row] = static_cast<std::int16_t>(i);
      ++i;
      grouped = true;
    }
    if (grouped) --i;
    ++row;
  }
  r.row_count = static_cast<std::int16_t>(row) - 1;
  for (std::size_t s = row + 3; s < kRteColumnSlots; ++s) g_rte_to_column[s] = "";
  for (std::size_t s = row + 4; s < kRteColumnSlots; ++s) g_rte_via_column[s] = "";
  // The first free row keeps a VIA the pilot typed there (an airway waiting
  // for its TO), not one a row of the last build left (the route got
  // shorter or its rows moved on with the active point): that would show an
  // airway no leg follows, and a TO typed there would be flown along it.
  auto& free_via = g_rte_via_column[row + 3];
  const std::string_view free_text = rt::trim(free_via.view());
  if (free_text == "DIRECT" || (!free_text.empty() && free_text == rt::trim(g_rows_via_built[row + 3].view())))
    free_via = "";
  for (std::size_t s = 0; s < kRteColumnSlots; ++s) g_rows_via_built[s] = s >= 3 && s < row + 3 ? g_rte_via_column[s] : "";
}

void build_legs_list() {
  g_legs = LegsList{};
  reset_legs_plan_index();
  FlightPlan& p = g_plan;
  // A current point below 1 leaves the list empty, as 0 does.
  if (p.plan_current_point <= 0) return;
  LegsBuilder b(p, g_legs, g_legs_plan_index);
  const int last = std::clamp<int>(p.point_count, -1, kLastPlanIndex);
  for (int i = p.plan_current_point - 1; i <= last; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const bool gap = p.connected[u] == 0;
    // A hold is flown at the active point or one after it; a hold at a fix
    // behind the active point (left by a direct-to or passed) gets no entry,
    // so that entry 1 stays the active point.
    if (i > p.plan_current_point) {
      for (HoldRecord& h : holds_in_use()) {
        if (h.plan_index != i - 1) continue;
        store_trimmed(h.hold_fix);
        b.hold(h, u - 1);
        if (gap) b.gap(u);
      }
    }
    b.point(u);
    if (gap) b.gap(u);
  }
  g_legs.legs_count = b.last();
}

}  // namespace nc
