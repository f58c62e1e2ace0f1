#pragma once
// One closed-loop flight: the simulator stand-in with Gaugepack on the
// flight's aircraft, the real Navcomputer started by the FMC gauge's click
// and fed the flight's CDU key script, then the flight itself (take-off
// thrust, lift-off, the autopilot with LNAV and VNAV engaged at the
// flight's height, the descent), sampled every simulated second until an
// end condition, the time limit, no progress or a dead Navcomputer ends it.
// It leaves "<name>.csv", "<name>.png" and "<name>.txt" (the summary line
// and the key script's screens) in the output folder.

#include <filesystem>
#include <ostream>
#include <string>

namespace fly {

struct RunOptions {
    std::filesystem::path simroot;      // the laid-out simulator root
    std::filesystem::path flight_file;
    std::filesystem::path out_dir;
    bool verbose = false;               // progress lines while flying
};

// 0 when the flight ended at its end condition and every check held; 1 when
// it failed (the summary says why); 2 when it could not start.
int run_flight(const RunOptions& options, std::ostream& out);

}  // namespace fly
