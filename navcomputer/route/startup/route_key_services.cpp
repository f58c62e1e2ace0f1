// The route's entries of the CDU keys' service table: the recompute after
// an executed climb, cruise or descent, the optimum-altitude penalty of a
// new cruise altitude, the departures copy of the DEPARTURES pages, and the
// executed flag of an RTE HOLD record.  The point
// and hold counts reach the keys through the route's export sources; the
// route's records join what a line-select key is seen to change.

#include <QCoreApplication>
#include <array>
#include <memory>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"

namespace {

// The route's records as a key press found them: a key that changes none of
// them (nor anything else) has no use for the entry it was given.
// The route without what the clock alone changes at every recompute.
nc::FlightPlan route_without_times(const nc::FlightPlan& p) {
  nc::FlightPlan r = p;
  r.cum_time = {};
  r.wpt_eta = {};
  r.leg_fuel = {};
  return r;
}

std::function<bool()> route_records_probe() {
  struct Records {
    nc::FlightPlan plan = route_without_times(nc::g_plan);
    std::array<nc::HoldRecord, nc::kHoldRecords> holds = nc::g_holds;
    std::int16_t hold_count = nc::g_hold_count, hold_index = nc::g_current_hold_index;
    std::int16_t activate = nc::g_activate_pressed, pilot_count = nc::g_pilot_waypoint_count;
    std::int32_t created_count = nc::g_created_waypoint_count;
    nc::FixInfo fix = nc::g_fix_info;
    std::int16_t fix_erase = nc::g_fix_erase_prompt;
    decltype(nc::g_rte_via_column) via = nc::g_rte_via_column;
    decltype(nc::g_rte_to_column) to = nc::g_rte_to_column;
    bool same() const {
      return plan == route_without_times(nc::g_plan) && holds == nc::g_holds && hold_count == nc::g_hold_count &&
             hold_index == nc::g_current_hold_index && activate == nc::g_activate_pressed &&
             pilot_count == nc::g_pilot_waypoint_count && created_count == nc::g_created_waypoint_count &&
             fix == nc::g_fix_info && fix_erase == nc::g_fix_erase_prompt && via == nc::g_rte_via_column &&
             to == nc::g_rte_to_column;
    }
  };
  auto before = std::make_shared<const Records>();
  return [before] { return !before->same(); };
}

void install_route_key_services() {
  static const bool probed = [] {
    nc::add_lsk_change_probe(route_records_probe);
    return true;
  }();
  (void)probed;
  nc::KeyServices& k = nc::key_services();
  if (!k.clear_route) k.clear_route = [](const std::string& mode) { nc::clear_route(mode); };
  if (!k.recompute_route) k.recompute_route = [] { nc::recompute_route(); };
  k.route_cruise_altitude_unable = nc::route_cruise_altitude_unable;
  if (!k.calc_opt_alt_penalty) k.calc_opt_alt_penalty = [] { nc::calc_opt_alt_penalty(); };
  if (!k.copy_plan_to_departures) k.copy_plan_to_departures = [] { nc::g_plan_departures = nc::g_plan; };
  if (!k.before_key) k.before_key = [] { nc::keep_active_holds(); };
  if (!k.set_hold_executed) k.set_hold_executed = [](int index) {
    if (index >= 0 && index < static_cast<int>(nc::kHoldRecords))
      nc::g_holds[static_cast<std::size_t>(index)].executed = nc::kTrue;
  };
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_route_key_services)
