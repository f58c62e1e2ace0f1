#include "navcomputer/link/cruise_latch.h"

#include <cmath>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/fs2k.h"

namespace nc {

namespace {
FlightLatches g_latches;
}  // namespace

FlightLatches& flight_latches() { return g_latches; }

void reset_flight_latches() { g_latches = {}; }

bool update_cruise_reached() {
  const float height = g_read.fs2k.get(blocks::fs2k::sim_height_agl);
  const float altitude = g_read.fs2k.get(blocks::fs2k::sim_altitude);
  if (std::isfinite(height)) {
    if (height > kOnGroundHeightFt) g_latches.airborne = true;
    else if (g_latches.airborne) reset_flight_latches();
  }
  // Without an entered cruise altitude (0 ft) every altitude would count as
  // cruise: the latch waits for the entry.  A top of descent passed before
  // the cruise altitude (a short route, a tailwind, a climb slower than
  // predicted) ends the climb's targets as well: the descent is due there.
  // Met in the climb, the descent begins from the top of that climb, not
  // from the cruise altitude: a ceiling between the two holds nothing.
  const float crz = static_cast<float>(g_fmc.crz_alt);
  if (!g_latches.cruise_reached && g_flags.crz_alt_entered && std::isfinite(altitude)) {
    if (altitude >= crz - 250.0f) {
      g_latches.cruise_reached = true;
      g_latches.descent_top_ft = crz;
    } else if (g_latches.airborne && hooks().top_of_descent_passed && hooks().top_of_descent_passed()) {
      g_latches.cruise_reached = true;
      g_latches.descent_top_ft = altitude;
    }
  } else if (g_latches.cruise_reached && std::isfinite(altitude) && altitude > g_latches.descent_top_ft) {
    g_latches.descent_top_ft = altitude;  // the climb's last feet after the latch
  }
  return g_latches.cruise_reached;
}

float descent_top_ft() { return std::fmin(static_cast<float>(g_fmc.crz_alt), g_latches.descent_top_ft); }

}  // namespace nc
