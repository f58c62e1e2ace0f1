// The EXEC key: seven scratchpad commands, else the execution of the
// modification the current page has prepared.
#pragma once

namespace nc {

// EXEC pressed on TAKEOFF REF while PERF INIT waits for its own EXEC.
inline constexpr const char* kPerfInitNotExecuted = "PERF INIT NOT EXECUTED";
inline constexpr const char* kUnableCruiseAltitudeMessage = "UNABLE CRZ ALTITUDE";

void handle_exec_key();
// Every selected runway, procedure and transition (1) becomes active (2).
void activate_selected_procedures();

}  // namespace nc
