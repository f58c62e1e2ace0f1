/*
 * Ties the update procedures to the main cycle through one table of names and functions, which
 * serves both to register and to remove them. It also holds the memory they share between calls
 * and chooses the cycle they consult: an override if one is set, otherwise the program's own.
 */
#include "navcomputer/status/status_updates.h"

#include <string_view>
#include <utility>

#include "navcomputer/app/app.h"
#include "navcomputer/cdu/cdu_cycle.h"

namespace nc {

namespace {
StatusMemory g_memory;
MainCycle* g_cycle_override = nullptr;

constexpr std::pair<std::string_view, void (*)()> kProcedures[] = {
    {"update_Message_Flag", update_Message_Flag},
    {"update_ClimbStatus", update_ClimbStatus},
    {"update_CruiseStatus", update_CruiseStatus},
    {"update_DescentStatus", update_DescentStatus},
    {"update_Hold_Checks", update_Hold_Checks},
    {"update_Export_FlightPlan", update_Export_FlightPlan},
    {"update_Enable_LNAV_and_VNAV", update_Enable_LNAV_and_VNAV},
    {"update_CurrentPoint_Change", update_CurrentPoint_Change},
    {"update_Calc_Optimum_and_Trip_Altitude", update_Calc_Optimum_and_Trip_Altitude},
    {"update_check_lighting", update_check_lighting},
    {"update_find_if_hold", update_find_if_hold},
    {"update_check_for_tod_warning", update_check_for_tod_warning},
    {"update_Gross_Weight", update_Gross_Weight},
};
}  // namespace

StatusMemory& status_memory() { return g_memory; }

// Keeps only the pointer, so the caller must pass nullptr before its cycle is destroyed.
void use_status_cycle(MainCycle* cycle) { g_cycle_override = cycle; }
MainCycle* status_cycle() { return g_cycle_override ? g_cycle_override : program_cycle(); }

void register_status_updates(bool on) {
  // An empty function under the same name takes the procedure out again.
  for (const auto& [name, procedure] : kProcedures)
    register_update(name, on ? std::function<void()>(procedure) : std::function<void()>());
}

}  // namespace nc
