// The periodic status updates: thirteen procedures that keep the FMC in step
// with the gauge and the simulator on every main cycle.  Each is registered
// with the cycle under its own name (register_status_updates) and runs only
// from there; each leaves itself on a run-time error, reporting an overflow
// with its name, except update_Message_Flag and update_Gross_Weight.
#pragma once

#include <cstdint>
#include <functional>

namespace nc {

class MainCycle;

void update_Message_Flag();
void update_ClimbStatus();
void update_CruiseStatus();
void update_DescentStatus();
void update_Hold_Checks();
void update_Export_FlightPlan();
void update_Enable_LNAV_and_VNAV();
void update_CurrentPoint_Change();
void update_Calc_Optimum_and_Trip_Altitude();
void update_check_lighting();
void update_find_if_hold();
void update_check_for_tod_warning();
void update_Gross_Weight();

// Registers the thirteen with the cycle (and removes them with `false`).
void register_status_updates(bool on = true);

// Values the procedures keep between calls.
struct StatusMemory {
  bool warning_shown = false;             // "RESET MCP ALTITUDE" is in the scratchpad
  float last_gross_weight_sent = 0;       // thousands of lb
};
StatusMemory& status_memory();

// The cycle whose previous_current_point and panel_resend_pending the
// procedures read: the program's, unless a test gives its own.
void use_status_cycle(MainCycle* cycle);
MainCycle* status_cycle();

// Text shown at the top of descent while the MCP altitude still shows the
// cruise level.
inline constexpr const char* kResetMcpAltitude = "RESET MCP ALTITUDE";

}  // namespace nc
