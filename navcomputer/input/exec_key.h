// The EXEC key: seven scratchpad commands, else the execution of the
// modification the current page has prepared.
#pragma once

namespace nc {

void handle_exec_key();
// Every selected runway, procedure and transition (1) becomes active (2).
void activate_selected_procedures();

}  // namespace nc
