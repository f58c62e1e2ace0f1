// The route's entries of the CDU keys' service table: the recompute after
// an executed climb, cruise or descent, the optimum-altitude penalty of a
// new cruise altitude, the departures copy of the DEPARTURES pages, and the
// executed flag of an RTE HOLD record.  The point
// and hold counts reach the keys through the route's export sources.

#include <QCoreApplication>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/recompute.h"

namespace {

void install_route_key_services() {
  nc::KeyServices& k = nc::key_services();
  if (!k.clear_route) k.clear_route = [](const std::string& mode) { nc::clear_route(mode); };
  if (!k.recompute_route) k.recompute_route = [] { nc::recompute_route(); };
  if (!k.calc_opt_alt_penalty) k.calc_opt_alt_penalty = [] { nc::calc_opt_alt_penalty(); };
  if (!k.copy_plan_to_departures) k.copy_plan_to_departures = [] { nc::g_plan_departures = nc::g_plan; };
  if (!k.set_hold_executed) k.set_hold_executed = [](int index) {
    if (index >= 0 && index < static_cast<int>(nc::kHoldRecords))
      nc::g_holds[static_cast<std::size_t>(index)].executed = nc::kTrue;
  };
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_route_key_services)
