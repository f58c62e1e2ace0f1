#include "gaugepack/guidance/thrust.h"

#include <algorithm>
#include <cmath>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/panel/variables.h"
#include "platform/panel/key_events.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

ThrustState thrust;

namespace {

using blocks::BlockId;
namespace pnl = blocks::panel;
namespace prf = blocks::performance;

constexpr float kLeverMax = 16300.0f;
constexpr std::uint32_t kThrottleEvents[2] = {panel::key::kThrottle1Set, panel::key::kThrottle2Set};

bool flyable(float target) { return std::isfinite(target) && target > 0.0f; }

// The inputs of one cycle read from FM_Panel and FM_Performance.
struct ThrustInputs {
  std::int32_t vnav, n1_hold, lvl_change, n1_request;
  float man_n1[2], max_ga[2];
  float clbtype, tr_alt, eng_rating, mcp_altitude, oat, sel;
};

float computed_n1(const ThrustInputs& in) {
  return n1_target(sim_sample.sim_temperature, in.oat, in.sel, in.eng_rating, in.clbtype, in.tr_alt);
}

// At the start of each served input the levers and N1 samples are taken
// from the simulator; from then on the levers are the step's own.
void take_over(bool& was_active) {
  if (was_active) return;
  const float levers[2] = {static_cast<float>(sim_sample.sim_value_128), static_cast<float>(sim_sample.sim_value_163)};
  for (int e = 0; e < 2; ++e) {
    thrust.throttle_lever[e] = levers[e] < 0.0f ? 0.0f : levers[e] > kLeverMax ? kLeverMax : levers[e];
  }
  thrust.previous_n1[0] = sim_sample.sim_eng1_n1;
  thrust.previous_n1[1] = sim_sample.sim_eng2_n1;
}

// The descent's N1.  A path descent flies a vertical speed by pitch; where
// the path is shallower than the idle descent the speed would bleed away
// (down to the stall), so below the descent speed it holds the N1 raised
// by kDescentN1PerKnot for each knot missing, up to the climb N1.  The
// speed it adds thrust for is the FMC's descent speed, and never more than
// speed_limit_kt().
constexpr float kDescentN1PerKnot = 2.0f;
constexpr float kMmo = 0.55f;
constexpr double kMaxSpeedUnit = 128.0;  // the maximum-speed variable per knot

float descent_speed_limit(float fmc_speed) { return std::min(fmc_speed, speed_limit_kt()); }

}  // namespace

float speed_limit_kt() {
  float most = INFINITY;
  const double vmo = sim_var(panel::var::kMaxSpeed) / kMaxSpeedUnit;
  if (std::isfinite(vmo) && vmo > 0.0) most = std::min(most, static_cast<float>(vmo) - kSpeedLimitMarginKt);
  if (std::isfinite(sim_sample.sim_altitude))
    most = std::min(most, static_cast<float>(mach_to_cas(sim_sample.sim_altitude, kMmo)) - kSpeedLimitMarginKt);
  return most;
}

namespace {

template <typename PerfView>
void throttle_to_n1_descent(const ThrustInputs& in, const PerfView& perf) {
  const SimSample& s = sim_sample;
  float n = descent_n1(s.sim_altitude);
  const auto change = block_view<BlockId::Change>();
  const float target = descent_speed_limit(static_cast<float>(perf.get(prf::spd_var)));
  if (change && change->get(blocks::change::vguid_flag) == 1 && perf.get(prf::spd_hold) == 1 && target > 0.0f &&
      std::isfinite(s.sim_airspeed) && s.sim_airspeed < target) {
    const float most = computed_n1(in);
    const float raised = n + (target - s.sim_airspeed) * kDescentN1PerKnot;
    n = flyable(most) ? std::min(raised, std::max(most, n)) : n;
  }
  throttle_to_n1(n, n, 0);
}

}  // namespace

void throttle_to_n1(float target1, float target2, std::int32_t gentle) {
  const float targets[2] = {target1, target2};
  const float n1[2] = {sim_sample.sim_eng1_n1, sim_sample.sim_eng2_n1};
  float predicted[2] = {0, 0};
  bool valid[2] = {false, false};
  for (int e = 0; e < 2; ++e) {
    if (!std::isfinite(n1[e])) continue;
    predicted[e] = (n1[e] - thrust.previous_n1[e]) * 90.0f + n1[e];
    thrust.previous_n1[e] = n1[e];
    valid[e] = std::isfinite(predicted[e]) && flyable(targets[e]);
  }
  // Engine 1's error sets the gain of both engines.
  const bool soft = gentle == 1 && valid[0] && std::fabs(targets[0] - predicted[0]) >= 1.0f;
  const float gain = soft ? 0.25f : 1.0f;
  for (int e = 0; e < 2; ++e) {
    if (!valid[e] || predicted[e] == targets[e]) continue;
    const float d = std::fabs(targets[e] - predicted[e]);
    const float step = gain * (d >= 10.0f ? 100.0f : d >= 4.0f ? 50.0f : 10.0f);
    float& lever = thrust.throttle_lever[e];
    // The event carries the lever before this step's move.
    sim_key(kThrottleEvents[e], static_cast<std::int32_t>(lever));
    if (predicted[e] < targets[e])
      lever = lever + step > kLeverMax ? kLeverMax : lever + step;
    else
      lever = lever - step < 0.0f ? 0.0f : lever - step;
  }
  if (const auto panel = block_view<BlockId::Panel>()) {
    panel->set(pnl::n1_1, std::isfinite(target1) ? target1 : 0.0f);
    panel->set(pnl::n1_2, std::isfinite(target2) ? target2 : 0.0f);
    fmc_mark_changed(BlockId::Panel, ChangeKind::Reread);
  }
}

float n1_target(float temperature, float oat, float sel, float eng_rating, float clbtype, float tr_alt) {
  const float altitude = sim_sample.sim_altitude;
  if (!std::isfinite(sim_sample.sim_height_agl)) return NAN;
  if (sim_sample.sim_height_agl <= tr_alt) {
    // The FMC's TAKEOFF REF figure: an assumed temperature (one above the
    // outside air) reduces the thrust and never raises it; one at or below
    // the outside air is none.
    const float full = takeoff_n1(oat, altitude, eng_rating);
    if (sel == 999.0f || !(sel > oat)) return full;
    return std::min(assumed_temperature_n1(oat, sel, altitude, eng_rating), full);
  }
  return climb_n1(temperature, altitude, clbtype);
}

void thrust_step() {
  const SimSample& s = sim_sample;
  if (s.sim_value_123 != 1) return;
  const auto panel = block_view<BlockId::Panel>();
  const auto perf = block_view<BlockId::Performance>();
  if (!panel || !perf) return;

  ThrustInputs in{};
  in.vnav = panel->get(pnl::vnav);
  in.n1_hold = panel->get(pnl::N1_hold);
  in.lvl_change = panel->get(pnl::lvl_change);
  in.n1_request = panel->get(pnl::n1_request);
  in.man_n1[0] = panel->get(pnl::Man_n1_1);
  in.man_n1[1] = panel->get(pnl::Man_n1_2);
  in.max_ga[0] = panel->get(pnl::max_ga_1);
  in.max_ga[1] = panel->get(pnl::max_ga_2);
  in.clbtype = static_cast<float>(perf->get(prf::clbtype));
  in.tr_alt = static_cast<float>(perf->get(prf::tr_alt));
  in.eng_rating = static_cast<float>(perf->get(prf::eng_rating));
  in.mcp_altitude = perf->get(prf::mcp_altitude);
  in.oat = static_cast<float>(perf->get(prf::oat));
  in.sel = static_cast<float>(perf->get(prf::sel));

  const bool engaged = fmc_link.fmc_fs2002 == 1 || s.sim_autopilot_on == 1;

  if (engaged && in.vnav == 1) {
    take_over(thrust.vnav_active);
    if (vnav_state == 0) {
      const float n = computed_n1(in);
      throttle_to_n1(n, n, 1);
    } else if (vnav_state == 2) {
      throttle_to_n1_descent(in, *perf);
    }
    thrust.vnav_active = true;
  } else if (in.vnav != 1) {
    thrust.vnav_active = false;
  }

  if (engaged && in.n1_hold != 0) {
    take_over(thrust.n1_hold_active);
    if (in.n1_hold == 1) {
      throttle_to_n1(in.man_n1[0], in.man_n1[1], 1);
    } else if (in.n1_hold == 2) {
      const float n = computed_n1(in);
      throttle_to_n1(n, n, 0);
    }
    vnav_state = 0;
    thrust.n1_hold_active = true;
  } else if (in.n1_hold == 0) {
    thrust.n1_hold_active = false;
  }

  if (engaged && in.lvl_change != 0) {
    take_over(thrust.lvl_change_active);
    if (s.sim_altitude <= in.mcp_altitude) {
      const float n = computed_n1(in);
      throttle_to_n1(n, n, 1);
    } else if (s.sim_altitude > in.mcp_altitude) {
      const float n = descent_n1(s.sim_altitude);
      throttle_to_n1(n, n, 0);
    }
    thrust.lvl_change_active = true;
  } else if (in.lvl_change == 0) {
    thrust.lvl_change_active = false;
  }

  if (in.n1_request != 0) {
    take_over(thrust.n1_request_active);
    if (in.n1_request == 1) {
      const float n = computed_n1(in);
      throttle_to_n1(n, n, 0);
      vnav_state = 0;
    } else if (in.n1_request == 2) {
      if (s.sim_height_agl <= in.tr_alt) {
        throttle_to_n1(in.max_ga[0], in.max_ga[1], 0);
      } else {
        const float n = computed_n1(in);
        throttle_to_n1(n, n, 1);
      }
      vnav_state = 7;
    }
    thrust.n1_request_active = true;
  } else {
    thrust.n1_request_active = false;
  }
}

}  // namespace gp
