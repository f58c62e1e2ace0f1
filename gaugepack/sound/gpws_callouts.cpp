#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/model_options.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/sound/callouts.h"
#include "platform/panel/variables.h"

namespace gp {

GpwsLatches gpws_latches;

namespace {

namespace v = panel::var;

constexpr int kNoMode = 0;
constexpr double kGearDown = 16380.0;
constexpr double kLandingFlapsMode3 = 11000.0;

// A comparison with a value that is not a number is false.
bool nonzero(double x) { return x == x && x != 0.0; }

std::int32_t t(double x) { return saturate_i32(x); }

struct Run {
  int mode = kNoMode;

  void request(int slot) const {
    if (state.ATR_MSYS_GPWS && state.ATR_MSYS_CALLOUTS) request_sound(slot);
  }
  void fire(int m) {
    mode = m;
    gpws_pause_start();
  }
};

double landing_flaps() {
  return state.ATR_MSYS_MODEL == kModel42300 || state.ATR_MSYS_MODEL == kModel42500 ? 10000.0 : 16380.0;
}

}  // namespace

std::int32_t gpws_height_ft(double altitude_m, double ground_256ths_m) {
  return saturate_i32((altitude_m - ground_256ths_m * 0.00390625) * 3.280839895013123);
}

void gpws_callouts_step() {
  GpwsLatches& g = gpws_latches;
  if (nonzero(sim_var(v::kOnGround))) {
    g.takeoff_armed = true;
    g.low_alerts_armed = false;
    g.minimums_armed = false;
    return;
  }
  if (msys.gpws_pause_count != 0) return;

  const double alt = sim_var(v::kAltitudeMetres);
  const double ground = sim_var(v::kGroundElevation);
  const double vs = sim_var(v::kVerticalSpeed);
  const double speed = sim_var(v::kAirspeed);
  const double flaps = sim_var(v::kFlapsPosition);
  const double gear = sim_var(v::kGearLeft);
  const double n1_1 = sim_var(v::kEngine1N1);
  const double n1_2 = sim_var(v::kEngine2N1);
  const double gs_dev = sim_var(v::kGlideSlopeDeviation);
  const double gs_received = sim_var(v::kNav1Localizer);
  const std::int32_t h = gpws_height_ft(alt, ground);
  Run run;

  if (!g.takeoff_armed && h <= 200 && (n1_1 >= 90.0 || n1_2 >= 90.0)) g.takeoff_armed = true;

  if (h > 1333) {
    g.takeoff_armed = false;
    g.dont_sink_latched = false;
  } else {
    if (g.dont_sink_latched) {
      if (vs > 0.0) {
        g.dont_sink_latched = false;
        g.takeoff_armed = false;
      } else {
        if (h > 20) run.request(kSndDontSink);
        run.fire(4);
      }
    }
    if (g.takeoff_armed && h > 700 && h < 710) g.low_alerts_armed = true;
  }

  // Mode 1: excessive descent rate.
  if (run.mode == kNoMode && h >= 30 && h <= 2450) {
    if (h > 284) {
      if (vs < -1000.0 - t(1.65 * h)) {
        run.request(kSndSinkRate);
        run.fire(1);
      }
    } else if (vs < -1482.0 - 44.0 * ((h - 30) / 50)) {
      run.request(kSndPullUp);
      run.fire(1);
    }
  }

  // Mode 2: closing on terrain.
  if (run.mode == kNoMode && h > 30 && h < 2450 && flaps < 11000.0) {
    std::int32_t upper = 30;
    if (speed > 176.0 && speed < 225.0) upper = 1650 - t((speed - 220.0) * -8.89);
    if (speed >= 225.0) upper = 2450;
    bool applies = true;
    double outer = 0.0;
    if (h > 1219 && h < upper) {
      outer = -(3400.0 + t(5.25 * h));
    } else if (h <= 1219) {
      outer = -(2000.0 + t(1.177 * h));
    } else {
      applies = false;
    }
    if (applies) {
      const double inner = outer - 100.0;
      if (vs < inner) {
        run.request(kSndPullUp);
        run.fire(2);
      } else if (inner < vs && vs < outer) {
        run.request(kSndTerrain);
        run.fire(2);
      }
    }
  }

  // Mode 3: descent with landing flaps.
  if (run.mode == kNoMode && h > 200 && h < 789 && flaps >= kLandingFlapsMode3) {
    if (vs < -(2000.0 + t(1.177 * h))) {
      run.request(h > 600 ? kSndTerrain : kSndPullUp);
      run.fire(3);
    }
  }

  // Mode 4: sinking after takeoff.
  if (run.mode == kNoMode && g.takeoff_armed && h <= 1333) {
    if (vs < t(-0.09209799226376865 * (h - 30))) {
      if (h > 20) run.request(kSndDontSink);
      run.fire(4);
      g.dont_sink_latched = true;
    }
  }

  // Mode 5: gear not down.
  if (run.mode == kNoMode && g.low_alerts_armed && gear < kGearDown) {
    if (h <= 500) {
      run.request(kSndTooLowGear);
      run.fire(5);
    } else if (h <= 1000 && h < 500 - t((speed - 165.0) * -8.3333)) {
      run.request(kSndTooLowTerrain);
      run.fire(5);
    }
  }

  // Mode 6: flaps not in landing position.
  if (run.mode == kNoMode && g.low_alerts_armed && gear > kGearDown && flaps < landing_flaps()) {
    if (h <= 245) {
      run.request(kSndTooLowFlaps);
      run.fire(6);
    } else if (h < 245 - t((speed - 134.0) * -8.2967)) {
      run.request(kSndTooLowTerrain);
      run.fire(6);
    }
  }

  // Mode 7: below the glide slope.
  if (nonzero(gs_received)) {
    const bool below = (h > 150 && h <= 1000 && gs_dev < -64.0) ||
                       (h >= 30 && h < 150 && gs_dev < -64.0 - t(h * 0.3333333333333333));
    if (below) {
      if (run.mode != kNoMode) return;
      run.request(kSndGlideSlope);
      run.fire(7);
      return;
    }
  }

  // The minimums call.
  if (run.mode == kNoMode) {
    const std::int64_t dh = state.ATR_MSYS_DH;
    if (!g.minimums_armed && h > dh + 50) g.minimums_armed = true;
    if (h <= dh && g.minimums_armed && gear > kGearDown) {
      run.request(kSndMinimums);
      gpws_pause_start();
      g.minimums_armed = false;
    }
  }
}

}  // namespace gp
