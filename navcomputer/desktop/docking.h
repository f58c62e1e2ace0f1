// Docking the CDU picture into the gauge's pop-up window: where the pop-up
// goes (by the StartPos setting on the first dock of a run, at the saved
// offset later), the re-parenting, and the report to the gauge.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "navcomputer/settings/config.h"
#include "navcomputer/settings/startup.h"
#include "navcomputer/desktop/window_placement.h"
#include "platform/winsys/windows.h"

namespace nc {

// The pop-up's top-left corner for a CDU of sw x sh pixels on the panel
// window `panel`: mode 0 places by `start_pos` (0 centred, 1 top left,
// 2 top right, 3 bottom left, 4 bottom right, 5 at the saved offset; other
// codes centre), mode 1 at the saved offset (fs_left, fs_top).  Each value
// rounded half to even; nothing for another mode.
std::optional<Corner> popup_corner(std::int16_t mode, std::int16_t start_pos, std::int16_t fs_left,
                                   std::int16_t fs_top, const ws::RECT& panel, int sw, int sh);

// The docked CDU on a main panel window drawn at another size than the one
// the place was saved at (`fs_width` x `fs_height`; 0 for either: the same
// size): the saved offsets scaled across and down by the panel's width and
// height over the saved ones, and the CDU's size by the smaller of the two,
// at the face's shape (its height from its width).  At the saved size the
// offsets and the size are the saved ones.
struct DockScale {
  double x = 1, y = 1;
  std::int16_t left(std::int16_t fs_left) const;
  std::int16_t top(std::int16_t fs_top) const;
  // The CDU's size for one of sw x sh pixels at the saved size.
  std::pair<int, int> size(int sw, int sh) const;
};
DockScale dock_scale(std::int16_t fs_width, std::int16_t fs_height, const ws::RECT& panel);

// The simulator's main panel window: the "FS98CHILD" child titled "Main
// Panel" of the "FS98MAIN" window, or that window itself when it has no
// such child.
ws::HWND find_main_panel_window();

// attach_to_sim_window: re-reads FMC_POSITION, places and sizes the pop-up
// for the CDU picture (sw x sh pixels at the panel size the place was saved
// at, scaled with the panel by dock_scale), parents `picture` into it and,
// when that succeeded, saves the position, marks the pop-up placed and
// queues fmc_visible 1 with panel_change 2.  Returns the pop-up when docked
// (the picture to be given the pop-up's size), 0 otherwise (the picture
// then stays where it was).
ws::HWND attach_to_sim_window(std::int16_t mode, const ConfigFiles& files, ws::HWND picture, int sw, int sh);

// What update_Panel_Commands does with the gauge's fmc_visible: hide (8)
// when docked and shown, show (9) when docked and hidden, dock (6) when not
// docked; anything else only redraws.
enum class PanelCommand { None, Hide, Show, Dock };
PanelCommand panel_command(bool docked, bool hidden, std::int32_t fmc_visible);

// Queues fmc_visible `value` with panel_change 2 for the gauge.
void send_fmc_visible(std::int32_t value);

// The pop-up was placed once in this run: later docks use the saved offset.
bool popup_placed();

// save_position: the pop-up's screen corner as offsets from the main panel
// window's corner, with the panel window's size, written to Navcomputer.cfg.
void save_position(const ConfigFiles& files, std::int32_t left, std::int32_t top);

// The dock request of the CDU menu: the simulator's main window ("FS98MAIN")
// looked up again into sim_main_window; when it is there, fmc_visible 5 with
// panel_change 2 is queued (again at every request) and true returned, else
// nothing changes.  The CDU stays in its own window until the gauge answers.
bool request_dock();

// The docked pop-up's moves and sizes go to `callback` until the undock or
// the next follow, and so do the main panel window's (the callback tells
// them by the window); the pop-up may be another program's window.
void follow_popup_window(ws::HWND popup, ws::WatchCallback callback);
void stop_following_popup();

// The docked pop-up placed again on the main panel window as it is drawn
// now (after the panel changed its size): at the saved offset with the CDU's
// size (sw x sh at the saved panel size), both in the panel's scale
// (dock_scale).  True when it moved; false when it stands there already (the
// panel at the saved size: a drag's moves stay) or a window is not there.
bool place_docked_popup(ws::HWND popup, int sw, int sh);

// The undock, in its order: the next frame draws the whole face; the CDU
// picture back into the own window; the pop-up looked up again and no longer
// followed; the own window at the picture's size, shown by `show_own` (size
// in pixels); cdu_docked false; the menu closed; fmc_visible 4 with
// panel_change 2 queued.  The gauge destroys the pop-up when it hears 4.
struct UndockSteps {
  ws::HWND own = 0, picture = 0;
  std::function<void(int width, int height)> show_own;
  std::function<void()> close_menu;
};
void undock_cdu(const UndockSteps& steps);

// The default size: 7620 x 11520 twips, 508 x 768 pixels at 96 dpi.
inline constexpr std::int32_t kDefaultWidthTwips = 7620, kDefaultHeightTwips = 11520;
inline constexpr int kDefaultWidthPixels = 508, kDefaultHeightPixels = 768;
// The docked pop-up at the default size: its corner kept, 508 x 768 pixels
// (no screen check on this path).
WindowBox default_popup_box(const ws::RECT& popup);

}  // namespace nc
