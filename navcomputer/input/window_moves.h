// Dragging and resizing the CDU by its face, floating or docked: the start
// of the window system's move or size, and the window brought at once to
// the face's 508:768 shape, saved and drawn anew.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QRect>

namespace nc {

struct ConfigFiles;

// The other side of a resized window: axis 0 the height follows the width,
// axis 1 the width follows the height (pixels; halves to even).
void shape_pixels(std::int32_t& w, std::int32_t& h, int axis);
// The same for the own window's twips.
void shape_twips(float& w, float& h, int axis);

// The mouse calls: a drag of the face, a resize from a border (edge 10
// left, 11 right, 12 top, 15 bottom).
void form_drag(float x, float y);
void form_resize(int axis, int edge);

// The screen's size in pixels (the primary screen; 1024 x 768 without one).
void screen_pixels(std::int32_t& w, std::int32_t& h);

// Moves (hit 2) or sizes (10 left, 11 right, 12 top, 15 bottom) a window
// from the mouse until the left button is released, where no window
// manager runs the system's move or size: `apply` gets each new rectangle
// (screen pixels) from `start` for the mouse moved from `origin` (where the
// pointer is now when none is given), and `done` is called at the release.
// Calls while one runs are ignored.
void follow_mouse(int hit, const QRect& start, std::function<void(const QRect&)> apply,
                  std::function<void()> done = {}, std::optional<QPoint> origin = {});
bool following_mouse();
void stop_following_mouse();
// The new rectangle for a mouse moved by (dx, dy) from the start.
QRect followed_rect(int hit, const QRect& start, int dx, int dy);

// Lets a WM_NCLBUTTONDOWN on the CDU form start the window's move or size.
void install_window_moves();

// Where the resize saves (default: the running program's files), and the
// screen size to use in place of the real one (0 x 0: the real one).
void set_window_moves_target(const ConfigFiles* files, std::int32_t screen_w = 0, std::int32_t screen_h = 0);

}  // namespace nc
