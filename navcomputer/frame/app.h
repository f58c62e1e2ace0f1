// The Navcomputer program: start-up in its fixed order, the CDU window, the
// main cycle and watch timers, and the one road out.
#pragma once

namespace nc {

// The entry procedure: runs the start-up and then the window events until
// the program ends.  Returns the process exit code.
int Main(int argc, char** argv);

// Ends the program: releases the CDU's resources, reports the end to the
// gauge when linked (fmc_visible 4, panel_change 2), unmaps the blocks,
// closes FSUIPC and ends the process at once.  Never returns.
[[noreturn]] void shut_down();

// Thread-priority helpers for the start-up and the key handlers.
void set_priority_highest();
void set_priority_above_normal();
void set_priority_normal();

}  // namespace nc
