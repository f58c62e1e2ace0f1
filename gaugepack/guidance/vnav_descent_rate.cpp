/*
 * Turns height and distance to go into a descent rate, eases that rate when fast, and caps speed
 * targets.
 */
#include "gaugepack/guidance/vnav_descent_rate.h"

#include <algorithm>
#include <cmath>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/thrust.h"

namespace gp {

float path_vertical_speed(float tgt, float a, float d, float end) {
  if (d <= end) return a > tgt ? -kSteepestPathFpm : 0.0f;
  // Losing 3,000 ft over 10 nm at 200 kt takes 3 minutes, so V is -1,000.
  const float V = (tgt - a) / ((d - end) / sim_sample.sim_ground_speed * 60.0f);
  if (std::isnan(V)) return 0.0f;  // no ground speed
  return V < -kSteepestPathFpm ? -kSteepestPathFpm : V > 0.0f ? 0.0f : V;
}

float give_way_to_speed(float V, float target_kt) {
  const float over = sim_sample.sim_airspeed - target_kt - kSpeedBandKt;
  if (!(V < 0.0f) || !(target_kt > 0.0f) || !(over > 0.0f)) return V;
  // At 10 kt over target, 5 lie past the band: -1,500 becomes -750.
  return std::min(0.0f, V + over * kGiveWayFpmPerKt);
}

std::int32_t capped_speed(std::int32_t speed) {
  const float most = speed_limit_kt();
  // Floored so the whole-knot cap stays within the limit; a non-finite limit caps nothing.
  return std::isfinite(most) && static_cast<float>(speed) > most ? saturate_i32(std::floor(most)) : speed;
}

}  // namespace gp
