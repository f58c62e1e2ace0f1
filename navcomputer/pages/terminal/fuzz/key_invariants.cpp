/*
 * Keeps the list of registered invariants, runs them on a key step, and copies the FMC and gauge
 * state into pictures that they compare. Route and hold data are reduced to plain shapes, built
 * alike from the FMC's records and from the gauge's block, so the two sides can be compared point
 * by point. While a step is checked, shared pointers hold the running invariant's name and the
 * step, which the failure report reads before it aborts. The key log is separate: it grows with
 * each noted key until the next input clears it.
 */
#include "navcomputer/pages/terminal/fuzz/key_invariants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/flight_plan.h"

namespace nc::fuzz {

namespace {

namespace fp = blocks::flight_plan;

struct Registered {
  std::string name;
  Invariant check;
};
// A local static, because other files register from their namespace-scope initialisers, whose
// order across files is not fixed; the list is built on the first call, whichever file makes it.
std::vector<Registered>& registry() {
  static std::vector<Registered> r;
  return r;
}

// Borrowed pointers, set only while check_invariants runs: the name belongs to the registry entry,
// the step to the caller.
const char* g_running = "";
const KeyStep* g_step = nullptr;
std::vector<std::string> g_keys;

}  // namespace

bool add_invariant(std::string_view name, Invariant check) {
  registry().push_back({std::string(name), check});
  return true;
}

void check_invariants(const KeyStep& step) {
  g_step = &step;
  // A check must not register another one: growing the vector could move the entries under this
  // loop.
  for (const Registered& r : registry()) {
    g_running = r.name.c_str();
    r.check(step);
  }
  g_running = "";
  // Cleared so that a later failure report cannot read a step that no longer exists.
  g_step = nullptr;
}

// Must be called at the start of each input, or the report would also list the keys of earlier
// ones.
void begin_input() { g_keys.clear(); }
void note_key(const std::string& what) { g_keys.push_back(what); }

blocks::Image<blocks::BlockId::Performance>& gauge_performance() {
  static blocks::Image<blocks::BlockId::Performance> taken;
  return taken;
}

// Everything is copied by value, so a picture taken before a key stays as it was while the key
// changes the globals.
FmcPicture take_picture() {
  FmcPicture p;
  p.plan = g_plan;
  p.active = g_plan_active;
  p.holds = g_holds;
  p.hold_count = g_hold_count;
  p.fmc = g_fmc;
  p.flags = g_flags;
  p.climb = g_clb_page;
  p.cruise = g_crz_page;
  p.descent = g_des_page;
  p.page = g_frame.current_page;
  p.exec_pending = g_cdu.exec_pending;
  p.scratchpad = g_frame.scratchpad;
  p.gauge_plan = g_read.flight_plan;
  p.gauge_perf = gauge_performance();
  p.gauge_change = g_read.change;
  p.gap = legs_first_gap() >= 0;
  return p;
}

std::vector<RoutePoint> route_shape(const FlightPlan& plan) {
  std::vector<RoutePoint> out;
  // point_count is the index of the last point, so the loop includes it: 3 gives four points. A
  // negative count still gives point 0, and one too large stops at the end of the arrays.
  const int last = std::clamp<int>(plan.point_count, 0, kLastPlanIndex);
  for (int i = 0; i <= last; ++i) {
    const auto u = static_cast<std::size_t>(i);
    RoutePoint r;
    r.ident = std::string(rt::trim(plan.wpt_ident[u].view()));
    r.lat = plan.wpt_lat[u];
    r.lon = plan.wpt_lon[u];
    const std::string_view kind = plan.wpt_kind[u].view();
    // Only the first character counts; an empty, blank or zero one means no restriction.
    r.kind = kind.empty() || kind.front() == ' ' || kind.front() == '\0' ? 'N' : kind.front();
    // Without a restriction both altitudes stay 0, so a change of profile alone does not make two
    // routes differ.
    if (r.kind != 'N') r.alt1 = plan.wpt_alt1[u], r.alt2 = plan.wpt_alt2[u];
    out.push_back(r);
  }
  return out;
}

std::vector<RoutePoint> gauge_route_shape(const blocks::Image<blocks::BlockId::FlightPlan>& block) {
  std::vector<RoutePoint> out;
  const int last = std::clamp<int>(block.get(fp::num_wpt), 0, static_cast<int>(fp::kWptCount) - 1);
  static constexpr char kKinds[] = {'N', 'A', 'B', 'T', 'M'};
  for (int i = 0; i <= last; ++i) {
    const auto w = fp::wpt(static_cast<std::size_t>(i));
    RoutePoint r;
    r.ident = std::string(rt::trim(block.get(w.ident)));
    r.lat = block.get(w.lat);
    r.lon = block.get(w.lon);
    const std::int32_t k = block.get(w.restriction);
    // Codes 0 to 4 index the letters, so 2 gives B. Any other code becomes a question mark, which
    // shows up as a difference instead of reading past the table.
    r.kind = k >= 0 && k <= 4 ? kKinds[k] : '?';
    if (r.kind != 'N') r.alt1 = block.get(w.alt1), r.alt2 = block.get(w.alt2);
    out.push_back(r);
  }
  return out;
}

std::vector<HoldShape> hold_shapes(const FlightPlan& plan, const std::array<HoldRecord, kHoldRecords>& holds,
                                   std::int16_t count) {
  std::vector<HoldShape> out;
  for (int k = 0; k < std::clamp<int>(count, 0, static_cast<int>(kHoldRecords)); ++k) {
    const HoldRecord& h = holds[static_cast<std::size_t>(k)];
    HoldShape s;
    s.fix = std::string(rt::trim(h.hold_fix.view()));
    // A plan index outside the arrays leaves the point's name empty, and the hold is still listed.
    if (h.plan_index >= 0 && h.plan_index <= kLastPlanIndex)
      s.point = std::string(rt::trim(plan.wpt_ident[static_cast<std::size_t>(h.plan_index)].view()));
    s.level = h.hold_alt;
    s.turn = std::string(rt::trim(h.turn_dir.view()));
    s.executed = h.executed != 0;
    out.push_back(s);
  }
  return out;
}

std::vector<std::pair<float, float>> gauge_hold_fixes(const blocks::Image<blocks::BlockId::FlightPlan>& block) {
  std::vector<std::pair<float, float>> out;
  // Unlike num_wpt this is a true count, so the loop stops before it and zero gives an empty list.
  const int n = std::clamp<int>(block.get(fp::num_hold_pt), 0, static_cast<int>(fp::kHoldCount));
  for (int k = 0; k < n; ++k) {
    const auto h = fp::hold_pt(static_cast<std::size_t>(k));
    out.emplace_back(block.get(h.corner_lat[0]), block.get(h.corner_lon[0]));
  }
  return out;
}

std::string describe(const std::vector<RoutePoint>& route) {
  std::string s;
  for (const RoutePoint& r : route) {
    s += ' ' + r.ident;
    // A point FUL at or above 6000 adds " FUL/A6000". Each point brings its own leading space, and
    // the second altitude is left out.
    if (r.kind != 'N') s += '/' + std::string(1, r.kind) + std::to_string(r.alt1);
  }
  return s;
}

void invariant_failed(int line, const char* what) {
  std::fprintf(stderr, "key invariant \"%s\" failed (line %d): %s\n", g_running, line, what);
  // A failure outside check_invariants has no step, so only the message and the keys are printed.
  if (g_step) {
    const KeyStep& s = *g_step;
    std::fprintf(stderr, "  key %s%s%s on page %d -> page %d; route status %d -> %d; scratchpad \"%s\"\n",
                 s.entry.empty() ? "" : ("\"" + s.entry + "\" then ").c_str(), s.key.c_str(), "", s.before.page,
                 s.after.page, s.before.fmc.route_status, s.after.fmc.route_status, s.after.scratchpad.c_str());
    std::fprintf(stderr, "  route before:%s\n", describe(route_shape(s.before.plan)).c_str());
    std::fprintf(stderr, "  route after: %s\n", describe(route_shape(s.after.plan)).c_str());
    std::fprintf(stderr, "  active after:%s\n", describe(route_shape(s.after.active)).c_str());
    std::fprintf(stderr, "  gauge before:%s\n", describe(gauge_route_shape(s.before.gauge_plan)).c_str());
    std::fprintf(stderr, "  gauge after: %s\n", describe(gauge_route_shape(s.after.gauge_plan)).c_str());
    // The first point where the active route and the gauge's part, with its places.
    const nc::FlightPlan& flown = s.after.fmc.route_status == 2 ? s.after.active : s.after.plan;
    // While a modification waits (status 2), the gauge is compared with the active copy, not with
    // the working route.
    const auto route = route_shape(flown), gauge = gauge_route_shape(s.after.gauge_plan);
    // Runs to the longer of the two, so a point missing from one side counts as a difference and
    // prints as an empty one.
    for (std::size_t i = 0; i < std::max(route.size(), gauge.size()); ++i) {
      // The comparison is exact while the report prints four decimals, so two places may look
      // equal there and still differ.
      if (i < route.size() && i < gauge.size() && route[i] == gauge[i]) continue;
      const RoutePoint none;
      const RoutePoint& r = i < route.size() ? route[i] : none;
      const RoutePoint& g = i < gauge.size() ? gauge[i] : none;
      std::fprintf(stderr, "  point %zu: route %s %.4f %.4f %c %d %d, gauge %s %.4f %.4f %c %d %d\n", i, r.ident.c_str(),
                   r.lat, r.lon, r.kind, r.alt1, r.alt2, g.ident.c_str(), g.lat, g.lon, g.kind, g.alt1, g.alt2);
      break;
    }
    for (const HoldShape& h : hold_shapes(s.after.plan, s.after.holds, s.after.hold_count))
      std::fprintf(stderr, "  hold after: %s at point %s, %d ft, %s\n", h.fix.c_str(), h.point.c_str(), h.level,
                   h.executed ? "executed" : "not executed");
  }
  std::fprintf(stderr, "  keys:");
  for (const std::string& k : g_keys) std::fprintf(stderr, " [%s]", k.c_str());
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace nc::fuzz
