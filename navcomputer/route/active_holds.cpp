#include "navcomputer/route/active_holds.h"

#include <algorithm>
#include <string_view>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/route/flight_plan.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

std::array<HoldRecord, kHoldRecords> g_holds_active{};
std::int16_t g_hold_count_active = 0;

namespace {

bool modification_waits() { return g_fmc.route_status == 2; }

std::size_t active_in_use() { return static_cast<std::size_t>(std::clamp<int>(g_hold_count_active, 0, kHoldRecords)); }

}  // namespace

void keep_active_holds() {
  // Only the active route's own holds: not while a modification waits, nor
  // while the route is not active (a new origin has cleared it, and ERASE
  // may still bring it back).
  if (g_fmc.route_status != 1) return;
  g_holds_active = g_holds;
  g_hold_count_active = g_hold_count;
}

void restore_active_holds() {
  g_holds = g_holds_active;
  g_hold_count = g_hold_count_active;
  g_flags.holds_exist = g_hold_count >= 1 ? kTrue : kFalse;
}

bool gauge_keeps_active_route() {
  return modification_waits() || (g_fmc.route_status != 1 && g_fmc_active.route_status == 1);
}

std::span<const HoldRecord> flown_holds() {
  if (gauge_keeps_active_route()) return std::span<const HoldRecord>(g_holds_active.data(), active_in_use());
  return holds_in_use();
}

void execute_hold_on_active_route(std::string_view fix) {
  if (!modification_waits()) return;
  const std::string_view wanted = rt::trim(fix);
  // The active table without its hold at that fix ...
  std::array<HoldRecord, kHoldRecords> kept{};
  std::size_t n = 0;
  for (std::size_t k = 0; k < active_in_use(); ++k)
    if (rt::trim(g_holds_active[k].hold_fix.view()) != wanted) kept[n++] = g_holds_active[k];
  // ... and with every one of the working table's at that fix (two holds
  // at one fix are both the pilot's), where the active route has the fix.
  for (const HoldRecord& h : holds_in_use()) {
    if (rt::trim(h.hold_fix.view()) != wanted || n >= kHoldRecords) continue;
    const FlightPlan& a = g_plan_active;
    for (int i = 1; i < std::min<int>(a.point_count, kLastPlanIndex); ++i) {
      if (rt::trim(a.wpt_ident[static_cast<std::size_t>(i)].view()) != wanted) continue;
      kept[n] = h;
      kept[n++].plan_index = static_cast<std::int16_t>(i);
      break;
    }
  }
  g_holds_active = kept;
  g_hold_count_active = static_cast<std::int16_t>(n);
}

void bring_back_holds(const std::array<HoldRecord, kHoldRecords>& holds, std::int16_t count) {
  const FlightPlan& p = g_plan;
  for (int k = 0; k < std::clamp<int>(count, 0, kHoldRecords); ++k) {
    const HoldRecord& h = holds[static_cast<std::size_t>(k)];
    const std::string_view fix = rt::trim(h.hold_fix.view());
    const auto kept = holds_in_use();
    const bool still = std::any_of(kept.begin(), kept.end(),
                                   [&](const HoldRecord& x) { return rt::trim(x.hold_fix.view()) == fix; });
    if (still || g_hold_count >= static_cast<std::int16_t>(kHoldRecords)) continue;
    for (int i = 1; i < std::min<int>(p.point_count, kLastPlanIndex); ++i) {
      if (rt::trim(p.wpt_ident[static_cast<std::size_t>(i)].view()) != fix) continue;
      HoldRecord& back = g_holds[static_cast<std::size_t>(g_hold_count++)];
      back = h;
      back.plan_index = static_cast<std::int16_t>(i);
      break;
    }
  }
  g_flags.holds_exist = g_hold_count >= 1 ? kTrue : kFalse;
}

}  // namespace nc
