// Connects the CDU's input to the program's start-up: the key map is filled
// with the other parts' start values (after the locale was read), and the
// keys reach the program's configuration, link and cycle.
#include <QCoreApplication>

#include "navcomputer/core/running_program.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/input/chart_view.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/link/link.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/input/pc_keyboard.h"
#include "navcomputer/input/window_moves.h"

namespace {

void install_cdu_input() {
  nc::install_key_map_hook();
  nc::install_chart_view();
  nc::install_window_moves();
  if (!nc::hooks().subscribe_keyboard) nc::hooks().subscribe_keyboard = [] { nc::install_pc_key_filter(); };
  if (!nc::hooks().take_resize_axis) nc::hooks().take_resize_axis = [] {
    nc::g_input.resize_pending = false;
    return static_cast<int>(nc::g_input.resize_axis);
  };
  nc::KeyServices& k = nc::key_services();
  if (!k.write_config) k.write_config = [] {
    if (const nc::ConfigFiles* files = nc::program_config_files()) nc::write_config(*files, nc::g_settings);
  };
  if (!k.refresh_performance) k.refresh_performance = [] {
    nc::GaugeLink* link = nc::program_link();
    if (link && link->all_linked()) link->map_shared_block(nc::BlockMode::Refresh, blocks::BlockId::Performance);
  };
  if (!k.press_pc_key) k.press_pc_key = [](const std::string& key, bool shift) {
    return nc::press_pc_key_named(key, shift);
  };
  nc::MouseServices& m = nc::mouse_services();
  if (!m.form_resize) m.form_resize = [](int axis, int edge) { nc::form_resize(axis, edge); };
  if (!m.form_drag) m.form_drag = [](float x, float y) { nc::form_drag(x, y); };
  if (!m.set_priority) m.set_priority = [](bool high) {
    if (high) nc::set_priority_highest();
    else nc::set_priority_normal();
  };
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_cdu_input)
