/*
 * Puts the panels' between-frame values back to their load state, where -1 idles a frame counter
 * and picture 1 centres a fire-test switch.
 */
#include "gaugepack/gauges/overhead.h"

namespace gp {

void reset_overhead_locals() {
  ccas_fuel_unit_kg = 0.0;
  ccaw_fuel_unit_kg = 0.0;
  askd_test_frames = -1;
  askd_test_length = 0;
  firl_test_picture = 1;
  firr_test_picture = 1;
  firl_test_frames = -1;
  firr_test_frames = -1;
  probe_heated_cpt = false;
  probe_heated_aux = false;
  probe_heated_fo = false;
  parked_doors_open = false;
  doors_test_frames = -1;
}

}  // namespace gp
