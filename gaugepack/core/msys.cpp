/*
 * Turns the simulator's service calls and a window timer into the order in which the aircraft's
 * systems run. Connect opens the links and prepares the state; post-install then settles what
 * depends on the model and starts the timer. After that, pre-update runs the guidance and callout
 * steps while msys_timer_proc steps the systems, both working on the shared state. Pre-kill stops
 * the timer and saves, and disconnect shuts down graphics and the FSUIPC link.
 */
#include "gaugepack/core/msys.h"

#include <cmath>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/connect_sync.h"
#include "gaugepack/core/model_options.h"
#include "gaugepack/core/persistence.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"

namespace gp {

MsysGlobals msys;

namespace {

constexpr int kVarTick = 1;
constexpr int kVarFuelWeightPerGallon = 306;

void on_connect() {
  msys.connected = true;
  fsuipc_link_open();
  // No parameter string arrives here, so the VSI key follows the model already in state;
  // post-install reads the file again once the model is known.
  read_options_file();
  sync_state_with_simulator();
  fmc_link_connect();
  if (state.opt_cold_dark) cold_dark_reset();
  state_save();
  msys.gdiplus_token = graphics_startup();
  msys.levers_pending = true;
}

void on_post_install(std::uintptr_t extra, const char* parameter) {
  msys.sim_main_window = windowing().find_window(kSimMainWindowClass);
  msys.resource_module = extra;
  state_restore();
  // Must precede the weight and the options, whose file path and VSI key are chosen by the model.
  read_model_id(parameter);
  state.ATR_MSYS_ZFW = read_zero_fuel_weight();
  read_options_file();
  load_performance_record();
  state.ATR_CSTD_PL_AVAIL = state.ATR_MSYS_MODEL != kModel42300;
  state.ATR_CSTD_CL_AVAIL = state.ATR_MSYS_MODEL == kModel42500 || state.ATR_MSYS_MODEL == kModel72500;
  msys.fuel_weight_per_unit_kg = sim_var(kVarFuelWeightPerGallon) * kSimWeightToKg;
  // The flag is raised at connect and cleared here, so a repeated post-install does not move the
  // levers again.
  if (!state.opt_cold_dark && msys.levers_pending) {
    set_initial_condition_levers();
    msys.levers_pending = false;
  }
  windowing().set_timer(msys.sim_main_window, kSystemsTimerId, kSystemsTimerPeriodMs, msys_timer_proc);
}

// The GPWS step with its pause; the pause counts frames in which variable 1
// has risen, not ticks.
void gpws_with_pause() {
  if (msys.gpws_pause_active) {
    const double v = sim_var(kVarTick);
    if (msys.gpws_pause_count == 0) {
      msys.gpws_pause_tick = sim_trunc<std::uint32_t>(v);
      msys.gpws_pause_count = 1;
    }
    // With a length of 3 and readings 100, 101, 102, the count goes 1, 2, 3 and the pause ends; a
    // repeated reading adds nothing. Callouts resume at the next pre-update.
    if (static_cast<double>(msys.gpws_pause_tick) < v) {
      msys.gpws_pause_tick = sim_trunc<std::uint32_t>(v);
      ++msys.gpws_pause_count;
      if (msys.gpws_pause_count >= msys.gpws_pause_length) {
        msys.gpws_pause_count = 0;
        msys.gpws_pause_active = false;
      }
    }
  } else if (msys.gpws_pause_count == 0) {
    gpws_callouts_step();
  }
}

void on_pre_update(const char* parameter) {
  read_model_id(parameter);
  lnav_coupling_step();
  gpws_with_pause();
  power_management_step();
  takeoff_callouts_step();
}

void on_pre_kill() {
  // Needs the same window and id the timer was started with.
  windowing().kill_timer(msys.sim_main_window, kSystemsTimerId);
  state_save();
}

void on_disconnect() {
  graphics_shutdown(msys.gdiplus_token);
  fsuipc_link_mark_closed();
}

}  // namespace

void gpws_pause_start() {
  // The count is left alone, so a call during a running pause does not start it over.
  msys.gpws_pause_active = true;
  msys.gpws_pause_length = kGpwsPauseFrames;
}

void msys_service(std::int32_t service, std::uintptr_t extra, const char* parameter) {
  if (service == kServiceConnect) {
    on_connect();
    return;
  }
  if (!msys.connected) return;
  switch (service) {
    case kServicePostInstall: on_post_install(extra, parameter); break;
    case kServicePreUpdate: on_pre_update(parameter); break;
    case kServicePreKill: on_pre_kill(); break;
    case kServiceDisconnect: on_disconnect(); break;
    default: break;
  }
}

void msys_timer_proc(WindowHandle, std::uint32_t, std::uintptr_t, std::uint32_t) {
  battery_step();
  external_power_step();
  generators_step();
  buses_step();
  fuel_step();
  engine_start_step();
  hydraulics_step();
  bleed_step();
  state.ATR_MSYS_LIGHTTEST = state.ATR_MSYS_ELEC_DC_BUS_1 && state.ATR_ABLD_ANN_LT == 2;
  fire_bottles_step();
  speed_limits_step();
  autopilot_mode_step();
  panel_lighting_step();
  low_torque_flag_step();
  mixture_hold_step();
  pushback_step();
  cat2_monitor_step();
}

}  // namespace gp
