#include "navcomputer/desktop/docking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/codes.h"

namespace nc {

namespace {

bool g_popup_placed = false;
std::uint32_t g_popup_watch = 0, g_panel_watch = 0;  // the pop-up's and the main panel's

int round_even(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

std::optional<Corner> popup_corner(std::int16_t mode, std::int16_t start_pos, std::int16_t fs_left,
                                   std::int16_t fs_top, const ws::RECT& panel, int sw, int sh) {
  const double l = panel.left, t = panel.top, r = panel.right, b = panel.bottom;
  const Corner saved{round_even(l + fs_left), round_even(t + fs_top)};
  if (mode == 1) return saved;
  if (mode != 0) return std::nullopt;
  switch (start_pos) {
    case 1: return Corner{round_even(l), round_even(t)};
    case 2: return Corner{round_even(r - sw), round_even(t)};
    case 3: return Corner{round_even(l), round_even(b - sh)};
    case 4: return Corner{round_even(r - sw), round_even(b - sh)};
    case 5: return saved;
    default: return Corner{round_even(l + (r - l) / 2 - sw / 2.0), round_even(t + (b - t) / 2 - sh / 2.0)};
  }
}

std::int16_t DockScale::left(std::int16_t fs_left) const {
  return static_cast<std::int16_t>(std::clamp<double>(std::nearbyint(fs_left * x), INT16_MIN, INT16_MAX));
}
std::int16_t DockScale::top(std::int16_t fs_top) const {
  return static_cast<std::int16_t>(std::clamp<double>(std::nearbyint(fs_top * y), INT16_MIN, INT16_MAX));
}
std::pair<int, int> DockScale::size(int sw, int sh) const {
  const double s = std::min(x, y);
  if (s == 1.0) return {sw, sh};
  const int w = std::max(1, round_even(sw * s));
  return {w, std::max(1, round_even(w * 768.0 / 508.0))};
}

DockScale dock_scale(std::int16_t fs_width, std::int16_t fs_height, const ws::RECT& panel) {
  DockScale k;
  const int w = panel.right - panel.left, h = panel.bottom - panel.top;
  if (fs_width <= 0 || fs_height <= 0 || w <= 0 || h <= 0) return k;
  k.x = static_cast<double>(w) / fs_width;
  k.y = static_cast<double>(h) / fs_height;
  return k;
}

ws::HWND find_main_panel_window() {
  const ws::HWND sim = ws::FindWindow(kSimMainClass, std::nullopt);
  if (sim == 0) return 0;
  const ws::HWND panel = ws::FindWindowEx(sim, 0, "FS98CHILD", "Main Panel");
  return panel != 0 ? panel : sim;
}

void save_position(const ConfigFiles& files, std::int32_t left, std::int32_t top) {
  ws::RECT panel;
  const ws::HWND w = find_main_panel_window();
  if (w == 0 || !ws::GetWindowRect(w, &panel)) panel = {};
  g_frame.popup_window = ws::FindWindow(std::nullopt, kPopupTitle);
  // Offsets that do not fit the setting's 16 bits are refused by the writer.
  const auto offset = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  write_position(files, g_settings, offset(std::int64_t{left} - panel.left), offset(std::int64_t{top} - panel.top),
                 panel.right - panel.left, panel.bottom - panel.top);
}

ws::HWND attach_to_sim_window(std::int16_t mode, const ConfigFiles& files, ws::HWND picture, int sw, int sh) {
  if (mode != 0 && mode != 1) return 0;
  read_position(files, g_settings);
  const ws::HWND panel_window = find_main_panel_window();
  g_frame.popup_window = ws::FindWindow(std::nullopt, kPopupTitle);
  ws::RECT panel;
  if (panel_window == 0 || !ws::GetWindowRect(panel_window, &panel)) panel = {};
  // The place and the size as they were saved, on the panel as it is drawn now.
  const DockScale k = dock_scale(g_settings.FSWidth, g_settings.FSHeight, panel);
  const auto [w, h] = k.size(sw, sh);
  const auto corner =
      popup_corner(mode, g_settings.StartPos, k.left(g_settings.FSLeft), k.top(g_settings.FSTop), panel, w, h);
  if (!corner || g_frame.popup_window == 0) return 0;
  ws::SetWindowPos(g_frame.popup_window, 0, corner->left, corner->top, w, h, 0);
  if (w != sw || h != sh) {
    // The size in the same panel's scale as the place saved below.
    g_settings.Width = pixels_to_twips(w);
    g_settings.Height = pixels_to_twips(h);
  }
  if (ws::SetParent(picture, g_frame.popup_window) == 0) return 0;
  save_position(files, corner->left, corner->top);
  g_popup_placed = true;
  send_fmc_visible(blocks::fmc_visible::kShown);
  return g_frame.popup_window;
}

PanelCommand panel_command(bool docked, bool hidden, std::int32_t fmc_visible) {
  namespace fv = blocks::fmc_visible;
  if (docked && !hidden && fmc_visible == fv::kHide) return PanelCommand::Hide;
  if (docked && hidden && fmc_visible == fv::kShow) return PanelCommand::Show;
  if (!docked && fmc_visible == fv::kPopupCreated) return PanelCommand::Dock;
  return PanelCommand::None;
}

void send_fmc_visible(std::int32_t value) {
  g_panel_export.set(blocks::panel::fmc_visible, value);
  g_change_export.set(blocks::change::panel_change, blocks::change_code::kByNavcomputer);
  add_change("PANL", "fmc_visible");
  add_change("CHNG", "panel_change");
}

bool popup_placed() { return g_popup_placed; }

bool request_dock() {
  g_frame.sim_main_window = ws::FindWindow(kSimMainClass, std::nullopt);
  if (g_frame.sim_main_window == 0) return false;
  send_fmc_visible(blocks::fmc_visible::kDockRequest);
  return true;
}

void follow_popup_window(ws::HWND popup, ws::WatchCallback callback) {
  stop_following_popup();
  if (popup == 0) return;
  g_popup_watch = ws::WatchWindow(popup, callback);
  const ws::HWND panel = find_main_panel_window();
  if (panel != 0 && panel != popup) g_panel_watch = ws::WatchWindow(panel, std::move(callback));
}

void stop_following_popup() {
  if (g_popup_watch != 0) ws::UnwatchWindow(g_popup_watch);
  if (g_panel_watch != 0) ws::UnwatchWindow(g_panel_watch);
  g_popup_watch = g_panel_watch = 0;
}

bool place_docked_popup(ws::HWND popup, int sw, int sh) {
  ws::RECT panel, now;
  const ws::HWND panel_window = find_main_panel_window();
  if (popup == 0 || panel_window == 0 || !ws::GetWindowRect(panel_window, &panel) || !ws::GetWindowRect(popup, &now))
    return false;
  const DockScale k = dock_scale(g_settings.FSWidth, g_settings.FSHeight, panel);
  if (k.x == 1.0 && k.y == 1.0) return false;  // where it was saved on this panel, or dragged since
  const auto [w, h] = k.size(sw, sh);
  const auto corner = popup_corner(1, g_settings.StartPos, k.left(g_settings.FSLeft), k.top(g_settings.FSTop), panel, w, h);
  if (!corner) return false;
  if (corner->left == now.left && corner->top == now.top && w == now.right - now.left && h == now.bottom - now.top)
    return false;
  ws::SetWindowPos(popup, 0, corner->left, corner->top, w, h, 0);
  return true;
}

void undock_cdu(const UndockSteps& steps) {
  g_frame.face_drawn = false;
  ws::SetParent(steps.picture, steps.own);
  g_frame.popup_window = ws::FindWindow(std::nullopt, kPopupTitle);
  stop_following_popup();
  ws::RECT picture, own;
  if (!ws::GetWindowRect(steps.picture, &picture)) picture = {};
  if (!ws::GetWindowRect(steps.own, &own)) own = {};
  const int w = picture.right - picture.left, h = picture.bottom - picture.top;
  ws::SetWindowPos(steps.own, 0, own.left, own.top, w, h, ws::SWP_SHOWWINDOW);
  ws::SetWindowPos(steps.picture, 0, 0, 0, w, h, 0);
  if (steps.show_own) steps.show_own(w, h);
  g_frame.cdu_docked = false;
  if (steps.close_menu) steps.close_menu();
  send_fmc_visible(blocks::fmc_visible::kUndocked);
}

WindowBox default_popup_box(const ws::RECT& popup) {
  return {popup.left, popup.top, kDefaultWidthPixels, kDefaultHeightPixels};
}

}  // namespace nc
