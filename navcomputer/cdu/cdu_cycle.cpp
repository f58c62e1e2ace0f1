/*
 * Keeps a table of named procedures and runs them from the frame's hooks, which
 * install_cycle_updates fills. The hook that runs after the link check also marks the cycle as
 * linked; end_of_cycle moves that mark to a second flag, so linked_in_last_cycle gives one steady
 * answer until the next cycle ends. The focus return and the tutorial timer each keep their state
 * in a function-local object and work in two stages: armed first, then acting on a matching clock
 * second or on a later tick.
 */
#include "navcomputer/cdu/cdu_cycle.h"

#include <array>
#include <map>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/timers.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/performance.h"

namespace nc {

namespace {

// Built on first use, so a registration made during static initialisation still finds the table.
// std::less<> lets find take a string_view without building a string.
std::map<std::string, std::function<void()>, std::less<>>& procedures() {
  static std::map<std::string, std::function<void()>, std::less<>> p;
  return p;
}

constexpr std::array<std::string_view, 7> kAfterRead = {
    "update_ClimbStatus", "update_CruiseStatus", "update_DescentStatus", "update_Vref",
    "get_v2_plus_20",     "update_check_lighting", "update_Gross_Weight"};
constexpr std::array<std::string_view, 4> kAfterCheck = {"update_Hold_Checks", "update_CurrentPoint_Change",
                                                          "update_Export_FlightPlan", "update_Enable_LNAV_and_VNAV"};

void run_all(std::span<const std::string_view> names) {
  for (std::string_view n : names) run_update(n);
}

int clock_second() { return ws::GetLocalTime().second; }

}  // namespace

void register_update(std::string_view name, std::function<void()> procedure) {
  // A second registration under the same name replaces the first. Empty functions are kept out of
  // the table, which is why run_update can call what it finds without testing it.
  if (procedure) procedures()[std::string(name)] = std::move(procedure);
  else if (auto it = procedures().find(name); it != procedures().end()) procedures().erase(it);
}

bool run_update(std::string_view name) {
  auto it = procedures().find(name);
  if (it == procedures().end()) return false;
  // Copied: a procedure may register others while it runs.
  const std::function<void()> f = it->second;
  f();
  return true;
}

std::span<const std::string_view> updates_after_read() { return kAfterRead; }
std::span<const std::string_view> updates_after_check() { return kAfterCheck; }

void run_updates_while_running() {
  run_update("update_eta");
  // Strictly above: at equal altitudes the climb figures are left alone.
  if (g_read.performance.get(blocks::performance::tgt_altitude) > g_read.fs2k.get(blocks::fs2k::sim_altitude))
    run_update("dist_time_climb");
  if (g_frame.current_page == 1200) run_update("update_fix_intersections");
  else if (g_frame.current_page >= 1000 && g_frame.current_page <= 1099) run_update("distance_time_crz");
  run_update("update_find_if_hold");
  run_update("update_check_for_tod_warning");
}

void run_focus_return() {
  const FocusReturn& f = focus_return();
  const int second = clock_second();
  // These tests stand before the window searches, so the searches run only in cycles that fall
  // within the armed second.
  if (!g_frame.cdu_docked || !f.focus_armed || second != f.focus_second) return;
  g_frame.sim_main_window = ws::FindWindow("FS98MAIN", std::nullopt);
  const ws::HWND own[] = {g_frame.cdu_form_window, g_frame.cdu_picture_window,
                          ws::FindWindow(std::nullopt, "Skyrail 737 FMC Pop"), g_frame.sim_main_window};
  // Docking was tested above, hence the fixed true. The callback skips a zero handle, because the
  // simulator window may not have been found.
  f.step(second, true, ws::GetFocus(), own, g_frame.sim_main_window, [](ws::HWND w) {
    if (w != 0) ws::SetFocus(w);
  });
}

namespace {
bool g_linked_this_cycle = false;
bool g_linked_last_cycle = false;
}  // namespace

void end_of_cycle() {
  // Copy before clearing: a cycle that doesn't reach the linked step leaves false here, and the
  // lamps go out one call later.
  g_linked_last_cycle = g_linked_this_cycle;
  g_linked_this_cycle = false;
}

bool linked_in_last_cycle() { return g_linked_last_cycle; }

void install_cycle_updates() {
  FrameHooks& h = hooks();
  if (!h.status_updates_after_read) h.status_updates_after_read = [] { run_all(kAfterRead); };
  // This step runs only in a cycle that found all five blocks linked.
  h.status_updates_after_check = [inner = std::move(h.status_updates_after_check)] {
    // The mark is set before the inner hook runs. A hook installed earlier is kept and takes the
    // place of the default list rather than running beside it.
    g_linked_this_cycle = true;
    if (inner) inner();
    else run_all(kAfterCheck);
  };
  if (!h.status_updates_running) h.status_updates_running = [] { run_updates_while_running(); };
  if (!h.message_flag_update) h.message_flag_update = [] { run_update("update_Message_Flag"); };
  if (!h.focus_return) h.focus_return = [] { run_focus_return(); };
  if (!h.arm_focus_return) h.arm_focus_return = [] { arm_focus_return(); };
  if (!h.optimum_altitude_update) h.optimum_altitude_update = [] { run_update(kOptimumAltitudeUpdate); };
}

void FocusReturn::arm(int now_second, int focus_time) {
  int s = now_second + focus_time;
  // One subtraction is enough: second 59 plus the longest delay of 30 gives 89, which becomes 29.
  // Armed at second 50 with a delay of 15, the focus returns at second 5.
  if (s >= 60) s -= 60;
  focus_second = static_cast<std::int16_t>(s);
  focus_armed = true;
}

void FocusReturn::step(int now_second, bool docked, ws::HWND focus, std::span<const ws::HWND> own,
                       ws::HWND sim_window, const std::function<void(ws::HWND)>& set_focus) const {
  if (!docked || !focus_armed || now_second != focus_second || focus == 0) return;
  // Zero entries stand for windows that weren't found. The loop leaves at the first match, so the
  // focus is set at most once per call.
  for (ws::HWND w : own)
    if (w != 0 && w == focus) {
      if (set_focus) set_focus(sim_window);
      return;
    }
}

FocusReturn& focus_return() {
  static FocusReturn f;
  return f;
}

void arm_focus_return() { focus_return().arm(clock_second(), g_settings.FocusTime); }

void TutorialTimer::tick(const std::function<void()>& show_end_overlay) {
  if (!enabled_) return;
  // Only a running lesson is asked about: a timer left over stops here.
  if (!g_cdu.tutorial_active) {
    stop();
    armed_ = false;
    return;
  }
  // A fresh lesson therefore ends at the second tick, about 90 s after the start. If the timer is
  // restarted while armed, the next tick ends it, after about 45 s.
  if (!armed_) {
    armed_ = true;
    return;
  }
  // The timer is stopped and the flags cleared before the overlay is shown, so a callback that
  // starts the timer again leaves it running.
  stop();
  armed_ = false;
  g_cdu.tutorial_active = false;
  if (show_end_overlay) show_end_overlay();
}

void TutorialTimer::start(std::function<void()> show_end_overlay) {
  start();
  // The old timer goes first: its id is about to be overwritten, and stop could no longer end it.
  // The new callback holds this, so the object must stay in place while the timer lives.
  if (timer_id_ != 0) ws::KillTimer(0, timer_id_);
  timer_id_ = ws::SetTimer(0, 0, kIntervalMs, [this, show = std::move(show_end_overlay)](ws::HWND, ws::UINT, ws::UINT_PTR,
                                                                                         std::uint32_t) { tick(show); });
}

void TutorialTimer::stop() {
  // armed_ is left as it is; tick clears it itself. A stop from elsewhere followed by a start thus
  // goes on with the time-out already armed.
  enabled_ = false;
  if (timer_id_ != 0) ws::KillTimer(0, timer_id_);
  timer_id_ = 0;
}

TutorialTimer& tutorial_timer() {
  static TutorialTimer t;
  return t;
}

}  // namespace nc
