#pragma once
// What the panel gauges use of other parts of the module: the FSUIPC
// in-process link and the propeller-speed targets of power management.
// gauge_links_default.cpp gives each a weak stand-in (nothing written, no
// target) for builds without those parts.

#include <cstdint>

#include "gaugepack/core/fsuipc_link.h"

namespace gp {

// Propeller-speed targets in percent of engines 1 and 2 for the selector's
// take-off (the in-flight take-off flag read inside), climb and cruise
// positions.
void to_prop_targets(double& np1, double& np2);
void clb_prop_targets(double& np1, double& np2);
void crz_prop_targets(double& np1, double& np2);

}  // namespace gp
