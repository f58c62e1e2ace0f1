// The Navcomputer program: start-up in its fixed order, the CDU window, the
// main cycle and watch timers, and the one road out.
#pragma once

namespace nc {

class BlockHost;
class GaugeLink;
class MainCycle;
struct ConfigFiles;

// How the program starts: the blocks of the window system and one instance
// per program (Navcomputer), or another host (the script runner's).
struct StartOptions {
  BlockHost* host = nullptr;   // null: the window system's shared blocks
  bool single_instance = true;
};

// The entry procedure: runs the start-up and then the window events until
// the program ends.  Returns the process exit code.
int Main(int argc, char** argv);

// The start-up alone, in its fixed order, up to the running timers.  -1
// when the program goes on (the caller runs the events), else the exit code.
// `argc` must outlive the program.
int start_program(int& argc, char** argv, const StartOptions& options);

// The running program's configuration files, link and cycle (null before
// start_program).
const ConfigFiles* program_config_files();
GaugeLink* program_link();
MainCycle* program_cycle();

// Ends the program: releases the CDU's resources, reports the end to the
// gauge when linked (fmc_visible 4, panel_change 2), unmaps the blocks,
// closes FSUIPC and ends the process at once.  Never returns.
[[noreturn]] void shut_down();

// Thread-priority helpers for the start-up and the key handlers.
void set_priority_highest();
void set_priority_above_normal();
void set_priority_normal();

}  // namespace nc
