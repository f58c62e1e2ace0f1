// What every part may ask of the running program: its configuration
// files, link and cycle, the one road out and the thread-priority helpers.
// The program's start-up (app/app.cpp) provides them.
#pragma once

namespace nc {

class GaugeLink;
class MainCycle;
struct ConfigFiles;

// The running program's configuration files, link and cycle (null before
// start_program).
const ConfigFiles* program_config_files();
GaugeLink* program_link();
MainCycle* program_cycle();

// Ends the program: releases the CDU's resources, reports the end to the
// gauge when linked (fmc_visible 4, panel_change 2), unmaps the blocks,
// closes FSUIPC and ends the process at once with `status` (not 0: the
// program failed, its output lost).  Never returns.
[[noreturn]] void shut_down(int status = 0);

// Thread-priority helpers for the start-up and the key handlers.
void set_priority_highest();
void set_priority_above_normal();
void set_priority_normal();

}  // namespace nc
