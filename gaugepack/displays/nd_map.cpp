#include "gaugepack/displays/nd_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/displays/pfd.h"
#include "gaugepack/fmclink/block_slots.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace gp {

namespace {

using blocks::BlockId;
using gfx::PointF;
namespace fp = blocks::flight_plan;
namespace chg = blocks::change;
namespace pnl = blocks::panel;
using C = EfisColour;

constexpr int kLastPoint = static_cast<int>(fp::kWptCount) - 1;  // 98
constexpr int kHolds = static_cast<int>(fp::kHoldCount);         // 5

constexpr int kVarNav1Dme = 31, kVarNav1Bearing = 550, kVarNav2Dme = 35, kVarNav2Bearing = 59;

bool finite(double v) { return std::isfinite(v); }

// The scale of the selected range, units per nautical mile.
float range_scale() { return 80.0f / static_cast<float>(nd_range_nm()); }

// A position placed as a route point: distance and bearing from the aircraft.
PointF place(const DisplayUnit& u, double lat, double lon, float k) {
  const float r = static_cast<float>(nav_distance_to_point(lat, lon)) * k;
  const float b = pfd_relative_angle(static_cast<float>(nav_bearing_to_point(lat, lon) - 90.0 - u.heading));
  return nd_polar(r, b);
}

// The polygon with every edge moved d units outward (inward for a negative
// d), each corner where the moved edges meet: the outline a pen of width
// 2d with mitred corners draws around the polygon.
template <std::size_t N>
std::array<PointF, N> offset(const std::array<PointF, N>& p, float d) {
  float area = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const PointF a = p[i], b = p[(i + 1) % N];
    area += a.x * b.y - b.x * a.y;
  }
  const float side = area > 0 ? d : -d;  // the normals below point outward for a positive area
  std::array<PointF, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const PointF a = p[(i + N - 1) % N], b = p[i], c = p[(i + 1) % N];
    const auto normal = [](PointF from, PointF to) {
      const float dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
      return PointF{dy / len, -dx / len};
    };
    const PointF n1 = normal(a, b), n2 = normal(b, c);
    // The corner moves along the bisector of the two normals.
    const float dot = n1.x * n2.x + n1.y * n2.y;
    const float k = side / (1.0f + dot);
    out[i] = {b.x + (n1.x + n2.x) * k, b.y + (n1.y + n2.y) * k};
  }
  return out;
}

// The four-pointed star of a route point, outlined with a pen of width 1
// in its colour: drawn as the star grown by half the pen's width, filled in
// the colour, and for a hollow star the star shrunk by as much filled
// black.  The same pixels as a fill and a mitred outline, at a fraction of
// the cost of stroking.
void star(gfx::Canvas& c, PointF p, const gfx::Brush& colour, bool hollow) {
  const float x = p.x, y = p.y;
  const std::array<PointF, 8> s{{{x - 4, y}, {x - 1, y - 1}, {x, y - 4}, {x + 1, y - 1},
                                 {x + 4, y}, {x + 1, y + 1}, {x, y + 4}, {x - 1, y + 1}}};
  c.fill_polygon(colour, offset(s, 0.5f));
  if (hollow) c.fill_polygon(gfx::Brush{kEfisBlack}, offset(s, -0.5f));
}

void holds(const DisplayUnit& u, gfx::Canvas& c, const blocks::View<BlockId::FlightPlan>& plan, float k) {
  const int count = std::min(plan.get(fp::num_hold_pt), kHolds);
  const gfx::Pen white = efis_pen(u, C::white, 1.0f);
  for (int h = 0; h < count; ++h) {
    const fp::HoldPt rec = fp::hold_pt(static_cast<std::size_t>(h));
    const float course = plan.get(rec.inbound_course);
    bool ok = finite(course);
    PointF p[4];
    for (int i = 0; i < 4 && ok; ++i) {
      const float lat = plan.get(rec.corner_lat[i]), lon = plan.get(rec.corner_lon[i]);
      ok = finite(lat) && finite(lon);
      if (ok) p[i] = place(u, lat, lon, k);
      ok = ok && finite(p[i].x) && finite(p[i].y);
    }
    if (!ok) continue;
    c.draw_line(white, p[0], p[3]);
    c.draw_line(white, p[1], p[2]);
    const auto turn = [&](PointF a, PointF b, float start) {
      const PointF m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
      const float q = std::hypot(a.x - m.x, a.y - m.y);
      c.draw_arc(white, {m.x - q, m.y - q, 2 * q, 2 * q}, start, 180.0f);
    };
    turn(p[0], p[1], course + 180.0f - u.heading);
    turn(p[2], p[3], course - u.heading);
  }
}

}  // namespace

PointF nd_polar(float r, float b) {
  const float a = (b - 180.0f) * 0.017453292f;
  return {-std::sin(a) * r, std::cos(a) * r};
}

std::int32_t nd_lnav() {
  const auto panel = block_view<BlockId::Panel>();
  return panel ? panel->get(pnl::lnav) : -1;
}

std::optional<int> nd_change_point() {
  const auto change = block_view<BlockId::Change>();
  if (!change) return std::nullopt;
  const std::int32_t p = change->get(chg::current_point);
  if (p < 0 || p > kLastPoint) return std::nullopt;
  return p;
}

std::optional<int> nd_plan_point() {
  const auto plan = block_view<BlockId::FlightPlan>();
  if (!plan) return std::nullopt;
  const std::int32_t p = plan->get(fp::current_point);
  if (p < 0 || p > kLastPoint) return std::nullopt;
  return p;
}

std::optional<float> nd_cross_track() {
  const auto change = block_view<BlockId::Change>();
  if (!change) return std::nullopt;
  const float x = change->get(chg::crs_deviation);
  if (!finite(x)) return std::nullopt;
  return x;
}

std::optional<NdLatLon> nd_point_position(int i) {
  const auto plan = block_view<BlockId::FlightPlan>();
  if (!plan || i < -1 || i > kLastPoint) return std::nullopt;
  float lat, lon;
  if (i == -1) {
    lat = plan->get(fp::dept_lat);
    lon = plan->get(fp::dept_lon);
  } else {
    const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
    lat = plan->get(w.lat);
    lon = plan->get(w.lon);
  }
  if (!finite(lat) || !finite(lon)) return std::nullopt;
  return NdLatLon{lat, lon};
}

std::optional<double> nd_point_distance(int i) {
  const std::optional<NdLatLon> p = nd_point_position(i);
  if (!p) return std::nullopt;
  return nav_distance_to_point(p->lat, p->lon);
}

void nd_route_map(const DisplayUnit& u, gfx::Canvas& c) {
  if (nd_lnav() == -1) return;
  const auto plan = block_view<BlockId::FlightPlan>();
  const std::optional<int> active = nd_change_point();
  if (!plan || !active) return;
  const float k = range_scale();
  const std::int64_t num_wpt = plan->get(fp::num_wpt);  // wide: the count less one never overflows
  const std::int32_t plan_point = plan->get(fp::current_point);
  // The word at byte 48 of a record; the header's is the plan's current point.
  const auto word = [&](int i) {
    return i < 0 ? plan_point : plan->get(fp::wpt(static_cast<std::size_t>(i)).hold_flag);
  };

  int first = *active;
  if (word(first) == 0) first = first == 0 ? 0 : first - 2;
  // Points beyond the 99 records are never read, whatever the count says.
  // A negative count draws nothing.
  const int last = static_cast<int>(std::clamp<std::int64_t>(num_wpt - 1, -2, kLastPoint));

  const gfx::Pen leg = efis_pen(u, C::white, 1.0f);
  const gfx::Pen magenta_line = efis_pen(u, C::magenta, 1.0f);
  std::optional<PointF> previous;
  for (int i = first; i <= last; ++i) {
    const std::string ident =
        i < 0 ? plan->get(fp::dept_id) : plan->get(fp::wpt(static_cast<std::size_t>(i)).ident);
    if (ident.empty()) continue;
    const std::optional<NdLatLon> pos = nd_point_position(i);
    if (!pos) continue;
    const PointF p = place(u, pos->lat, pos->lon, k);
    if (!finite(p.x) || !finite(p.y)) continue;  // no place for it (a heading that is not a number)
    if (previous) c.draw_line(leg, *previous, p);
    const bool ahead = word(i) == 1 && i > plan_point;
    if (ahead) c.draw_line(magenta_line, {0, 0}, p);
    previous = p;
    const C colour = i == plan_point || ahead ? C::magenta : C::white;
    // Every point but the last of the route keeps a hollow star.
    star(c, p, efis_brush(u, colour), i < num_wpt - 1);
    efis_text(c, u, ident.c_str(), colour, 7.5f, p.x + 2, p.y);
  }
  holds(u, c, *plan, k);
}

void nd_dme_symbols(const DisplayUnit& u, gfx::Canvas& c) {
  const float k = range_scale();
  const double range = nd_range_nm();
  for (int n = 1; n <= 2; ++n) {
    if (!(n == 1 ? u.nav1_dme_avail : u.nav2_dme_avail)) continue;
    const double bearing = sim_var(n == 1 ? kVarNav1Bearing : kVarNav2Bearing);
    const double distance = sim_var(n == 1 ? kVarNav1Dme : kVarNav2Dme);
    if (!(range >= distance) || !finite(bearing)) continue;
    const PointF p = nd_polar(static_cast<float>(distance) * k, static_cast<float>(bearing));
    const float x = p.x, y = p.y;
    const PointF s[] = {{x - 1, y - 5}, {x + 1, y - 5}, {x + 1, y - 1}, {x + 5, y + 1}, {x + 3, y + 3},
                        {x, y + 1},     {x - 3, y + 3}, {x - 5, y + 1}, {x - 1, y - 1}};
    c.draw_polygon(efis_pen(u, n == 1 ? C::cyan : C::green, 1.0f), s);
  }
}

}  // namespace gp
