// Connects the VNAV profile engine to Navcomputer's start-up: the route's
// recompute calls it through the route services, and the key-script runner
// gets its vnav command.

#include <QCoreApplication>

#include "navcomputer/core/script_commands.h"
#include "navcomputer/pages/perf/model/perf_model.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "navcomputer/pages/perf/vnav/targets.h"
#include "navcomputer/pages/perf/vnav/vnav_commands.h"
#include "navcomputer/pages/perf/vnav/vnav_profile.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/packed_io.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/saved_plan_file.h"

namespace {

void install_vnav() {
  nc::vnav::install_vnav_services();
  nc::clear_route_hooks().clear_vnav_points = [] { nc::vnav::clear_vnav_points(); };
  // Writer and reader go through the same vnav_record(), so a slot is read back in the order it
  // was written. A change to that record also changes what saved plans hold.
  nc::own_saved_plan_slot("VnavPoints", {[](std::span<std::byte> slot) {
                                           nc::packed::Writer w(slot);
                                           w(nc::vnav::vnav_record());
                                         },
                                         [](std::span<const std::byte> slot) {
                                           nc::packed::Reader r(slot);
                                           r(nc::vnav::vnav_record());
                                         }});
  nc::perf::install_perf_model();
  // The route gets the model's hold speed only after bounded_hold_speed has limited it for the
  // same altitude, not the raw figure.
  nc::route_services().calc_hold_speed = [](std::int32_t altitude, float gross_weight) {
    return nc::vnav::bounded_hold_speed(nc::perf::calc_hold_speed(altitude, gross_weight), altitude);
  };
  nc::vnav::install_target_speeds();
  nc::vnav::install_target_hooks();
  // Words that run_vnav_command does not take are reported as unknown, not as done.
  nc::register_script_command([](const std::vector<std::string>& words, std::ostream& out) {
    return nc::vnav::run_vnav_command(words, out) ? nc::ScriptCommandResult::done
                                                  : nc::ScriptCommandResult::unknown;
  });
}

}  // namespace

// Qt runs the function while the QCoreApplication object is being constructed, so nothing here
// calls it, and the services are not yet installed for code that runs before that, such as static
// initialisers.
Q_COREAPP_STARTUP_FUNCTION(install_vnav)
