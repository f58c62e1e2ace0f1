#pragma once
// The callouts: GPWS modes and the minimums call (every pre-update outside a
// GPWS pause), and the takeoff, climb, approach and flap calls (every
// pre-update).  They only raise request counters; the player decides.

#include <cstdint>

namespace gp {

// The GPWS step's own memory, all false when the module is loaded.
struct GpwsLatches {
  bool takeoff_armed = false;
  bool dont_sink_latched = false;
  bool low_alerts_armed = false;
  bool minimums_armed = false;
};
extern GpwsLatches gpws_latches;

// Height above ground in whole feet from simulator variables 73 and 2.
std::int32_t gpws_height_ft(double altitude_m, double ground_256ths_m);

void flap_callouts_42300();
void flap_callouts_42500();
void flap_callouts_72();

}  // namespace gp
