// The services of other parts of the program that the frame calls: the
// route record's current point, the periodic status updates, the docking
// commands and the VNAV targets.  Each part installs its function when it
// starts; an empty hook does nothing.
#pragma once

#include <cstdint>
#include <functional>

namespace nc {

struct FrameHooks {
  // The route record's active leg (plan_current_point); without a route
  // model the frame keeps its own copy.
  std::function<std::int16_t()> get_plan_current_point;
  std::function<void(std::int16_t)> set_plan_current_point;
  // The derived values the resync recomputes: LNAV/VNAV enabling, V2 + 20
  // and the Vref values.
  std::function<void()> recompute_derived;
  // Climb and descent target altitudes for a route point (queue the target
  // when the second argument is true).
  std::function<void(std::int16_t, bool)> calc_climb_target_altitude;
  std::function<void(std::int16_t, bool)> calc_descent_target_altitude;
  // The aircraft has passed the route's top of descent along the route
  // (before its cruise altitude, the descent's targets are due there).
  std::function<bool()> top_of_descent_passed;
  std::function<void()> recompute_etas;
  // The cycle's first step: gives the keyboard focus back to the simulator
  // when it is due.
  std::function<void()> focus_return;
  // Arms that return (FocusTime seconds from now).
  std::function<void()> arm_focus_return;
  // The docking's reaction to fmc_visible (after each FM_Panel re-read).
  std::function<void()> update_panel_commands;
  // The periodic status updates of the linked cycle, in their order.
  std::function<void()> status_updates_after_read;   // climb/cruise/descent status, Vref, lighting, gross weight
  std::function<void()> status_updates_after_check;  // hold checks, current point, route export, LNAV/VNAV
  std::function<void()> status_updates_running;      // ETAs, predictions, holds, TOD warning
  std::function<void()> message_flag_update;         // after the panel re-send
  std::function<void()> optimum_altitude_update;
  // Subscribes to the desktop's keyboard hook (start-up, once the CDU form
  // exists).
  std::function<void()> subscribe_keyboard;
  // Hides or shows the docked CDU (Tab; the gauge's requests make the same moves).
  std::function<void()> toggle_docked_hidden;
  // The side a resize from the face leads with (0 width, 1 height); ends the
  // pending resize.  Empty: 0.
  std::function<int()> take_resize_axis;
  // Draws the CDU frame.
  std::function<void()> render_cdu;
  // Start values of other parts (hold count, FIX INFO ident, ECON speeds).
  std::function<void()> init_part_globals;
  // The start-up's readers of the navigation database and the key table.
  std::function<void()> load_databases;
  // FSUIPC: open at start-up, close at the end.
  std::function<void()> fsuipc_open;
  std::function<void()> fsuipc_close;
  // Releases drawing, keyboard and sound objects at the end.
  std::function<void()> release_resources;
  // The CDU menu's window items: the undock and the default size (the
  // program's windows), and the menu closed by the undock.
  std::function<void()> undock_cdu;
  std::function<void()> default_cdu_size;
  std::function<void()> close_cdu_menu;
  // The menu's EXIT FMC: the exit question over the CDU, or the end where
  // the settings ask none.  The window manager's close of the CDU window
  // takes it.
  std::function<void()> exit_fmc;
};

FrameHooks& hooks();

std::int16_t plan_current_point();
void set_plan_current_point(std::int16_t point);

}  // namespace nc
