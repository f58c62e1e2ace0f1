/*
 * Turns a drag or resize on the CDU's face into window moves. Floating, a posted non-client
 * message reaches start_system_move_or_size, which asks the window manager and falls back to
 * following the mouse; docked, the simulator's pop-up is found by title and moved with the mouse
 * directly. A resize first brings the window to shape, fits it to the screen, saves and redraws.
 * One application-wide follower serves both cases, so form_drag and form_resize do nothing while
 * it is active.
 */
#include "navcomputer/input/window_moves.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <optional>
#include <utility>

#include "navcomputer/core/running_program.h"
#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/desktop/docking.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/settings/startup.h"
#include "navcomputer/desktop/window_placement.h"
#include "platform/winsys/windows.h"

namespace nc {
namespace {

// Borrowed, not owned: the target must outlive its use here. Null means the running program's
// files.
const ConfigFiles* g_files = nullptr;
std::int32_t g_screen_w = 0, g_screen_h = 0;

// May still be null, so each caller checks before saving.
const ConfigFiles* files() { return g_files ? g_files : program_config_files(); }

// Under the default rounding mode halves go to the even side: 2.5 gives 2 and 3.5 gives 4.
std::int32_t round_even(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// What both resizes end with: scale, fonts, records, the saved size, a
// full frame and the default pointer.
void after_resize(std::int32_t picture_height_px, std::int32_t width_twips, std::int32_t height_twips) {
  // Scale 1 is a picture 768 pixels high, so 605 gives about 0.79. It is set before the fonts are
  // scaled and the frame is drawn.
  g_settings.window_scale = static_cast<float>(picture_height_px / 768.0);
  // Without loaded images there is nothing to draw with; the size is still saved.
  if (active_cdu_images()) {
    cdu_text().scale_fonts();
    cdu_text().clear_records();
  }
  g_settings.Width = width_twips;
  g_settings.Height = height_twips;
  // Written after both sides are set, so the file gets the new size.
  if (const ConfigFiles* f = files()) write_config(*f, g_settings);
  g_frame.face_drawn = false;
  if (active_cdu_images()) render_cdu(true);
  g_input.mouse_pointer = 0;
}

// An event filter on the whole application, so moves are seen whichever widget they go to. It
// returns false throughout and so takes no event away from its receiver.
class MouseFollower : public QObject {
 public:
  int hit = 0;
  QRect start;
  QPoint origin;
  std::function<void(const QRect&)> apply;
  std::function<void()> done;  // at the release
  bool active = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (!active) return false;
    if (e->type() == QEvent::MouseMove) {
      // Global coordinates are needed because the window moves under the pointer. Each rectangle
      // is worked out from the start, not from the last one, so rounding and clamping don't add up
      // over a drag.
      const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
      if (apply) apply(followed_rect(hit, start, at.x() - origin.x(), at.y() - origin.y()));
      return false;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      // Made inactive before the callback, which may then start a new follow. The exchange empties
      // the member first, so the callback runs once and can't be overwritten while it runs.
      active = false;
      if (done) std::exchange(done, {})();
    }
    return false;
  }
};

MouseFollower* follower() {
  static MouseFollower* f = [] {
    // Made at the first call and kept for all later ones. Mouse events reach it only if the
    // application object exists by then.
    auto* m = new MouseFollower;
    if (QCoreApplication::instance()) {
      m->setParent(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(m);
    }
    return m;
  }();
  return f;
}

}  // namespace

QRect followed_rect(int hit, const QRect& s, int dx, int dy) {
  QRect r = s;
  switch (hit) {
    case 2:
      r.translate(dx, dy);
      break;
    case 10:
      // QRect's right() is the last pixel inside, so a left edge stopped there leaves a width of
      // 1. With 100 to 499, a dx of 450 gives 499, not 550.
      r.setLeft(std::min(s.left() + dx, s.right()));
      break;
    case 11:
      r.setWidth(std::max(1, s.width() + dx));
      break;
    case 12:
      r.setTop(std::min(s.top() + dy, s.bottom()));
      break;
    case 15:
      r.setHeight(std::max(1, s.height() + dy));
      break;
    // An unknown hit code gives the start rectangle back unchanged.
    default:
      break;
  }
  return r;
}

void follow_mouse(int hit, const QRect& start, std::function<void(const QRect&)> apply, std::function<void()> done,
                  std::optional<QPoint> origin) {
  MouseFollower* f = follower();
  if (f->active) return;
  f->hit = hit;
  f->start = start;
  // A given origin makes up for movement before the call: with origin (40, 50) and the pointer
  // already at (46, 50), the next move event shifts the window by 6. QCursor needs a GUI
  // application, so without one the origin is 0,0.
  f->origin = origin ? *origin : QGuiApplication::instance() ? QCursor::pos() : QPoint();
  f->apply = std::move(apply);
  f->done = std::move(done);
  // Set last, when the rectangle and both callbacks are in place.
  f->active = true;
}

bool following_mouse() { return follower()->active; }
// Ends the follow without calling done, so a docked position is not saved this way.
void stop_following_mouse() { follower()->active = false; }

void shape_pixels(std::int32_t& w, std::int32_t& h, int axis) {
  // Only the side named by the axis is kept: 400 wide gives 604.7 and so 605 high. Any axis other
  // than 0 keeps the height.
  if (axis == 0) h = round_even(static_cast<double>(w * 768) / 508.0);
  else w = round_even(static_cast<double>(h * 508) / 768.0);
}

void shape_twips(float& w, float& h, int axis) {
  // Not rounded here; form_resize rounds when it fills the window box. 5080 wide gives exactly
  // 7680.
  if (axis == 0) h = w * 768.0f / 508.0f;
  else w = h * 508.0f / 768.0f;
}

void screen_pixels(std::int32_t& w, std::int32_t& h) {
  w = 1024;
  h = 768;
  // The set size counts only when both sides are positive; otherwise the real screen is asked.
  if (g_screen_w > 0 && g_screen_h > 0) {
    w = g_screen_w;
    h = g_screen_h;
    return;
  }
  if (!QGuiApplication::instance()) return;
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    w = s->geometry().width();
    h = s->geometry().height();
  }
}

namespace {

// The CDU form: the program's top-level widget captioned "<ident> FMC".
QWidget* form_widget() {
  // The list of top-level widgets needs a full QApplication, so a program with a lesser
  // application object, or none, gets null.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle().endsWith(" FMC") && !w->parentWidget()) return w;
  return nullptr;
}

Qt::Edges edges_of(ws::WPARAM hit) {
  switch (hit) {
    case ws::HTLEFT: return Qt::LeftEdge;
    case ws::HTRIGHT: return Qt::RightEdge;
    case ws::HTTOP: return Qt::TopEdge;
    case ws::HTBOTTOM: return Qt::BottomEdge;
    // The caption has no edge of its own and is handled as a move by the caller.
    default: return {};
  }
}

// The own window's caption or border grabbed: the window manager's move or
// size, else ours from the mouse.
void start_system_move_or_size(ws::HWND hwnd, ws::WPARAM hit, ws::LPARAM) {
  // The docked paths post the same message to the pop-up; it is ignored here because
  // follow_popup_with_mouse moves that window.
  if (hwnd != g_frame.cdu_form_window) return;
  QWidget* form = form_widget();
  if (!form || !form->isVisible()) return;
  QWindow* window = form->windowHandle();
  bool started = false;
  // A form that has no native window yet, or a window system that refuses, leaves started false
  // and leads to the follower below.
  if (window) started = hit == ws::HTCAPTION ? window->startSystemMove() : window->startSystemResize(edges_of(hit));
  if (started) return;
  // The form may be destroyed during the drag; the guarded pointer then turns null and the move is
  // dropped.
  QPointer<QWidget> target(form);
  follow_mouse(static_cast<int>(hit), form->geometry(), [target](const QRect& q) {
    if (target) target->setGeometry(q);
  });
}

// The docked pop-up follows the mouse from `origin` (the press, for a
// drag: the face stays under the hand from where it was taken); where the
// hand lets it go is kept for the next dock.
void follow_popup_with_mouse(int hit, ws::HWND popup, const ws::RECT& r, std::optional<QPoint> origin = {}) {
  // Without a GUI application no mouse events come and the follow would never end.
  if (!QGuiApplication::instance()) return;
  follow_mouse(
      hit, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top),
      [popup](const QRect& q) { ws::SetWindowPos(popup, 0, q.left(), q.top(), q.width(), q.height(), 0); },
      [popup] {
        // The window is asked where it really ended up. If it has gone in the meantime, the last
        // saved position stays.
        ws::RECT now;
        if (!ws::GetWindowRect(popup, &now)) return;
        if (const ConfigFiles* f = files()) save_position(*f, now.left, now.top);
      },
      origin);
}
}  // namespace

void install_window_moves() {
  static bool installed = false;
  // The handler is set once per process; further calls have no effect.
  if (installed) return;
  installed = true;
  ws::SetNonClientHandler(start_system_move_or_size);
}

void set_window_moves_target(const ConfigFiles* f, std::int32_t screen_w, std::int32_t screen_h) {
  // The pointer is kept, not copied. Passing null and leaving out the sizes brings back the
  // program's files and the real screen.
  g_files = f;
  g_screen_w = screen_w;
  g_screen_h = screen_h;
}

void form_drag(float, float) {
  // The arguments are unused: the pressed point comes from g_input, recorded when the button went
  // down.
  if (following_mouse()) return;
  focus_return().focus_armed = false;
  if (!g_frame.cdu_docked) {
    // The move starts when this message is handled, which needs install_window_moves to have been
    // called.
    ws::PostMessage(g_frame.cdu_form_window, ws::WM_NCLBUTTONDOWN, ws::HTCAPTION, 0);
    return;
  }
  set_priority_normal();
  const ws::HWND popup = ws::FindWindow(std::nullopt, kPopupTitle);
  g_frame.popup_window = popup;
  // Cleared before the pop-up is checked, so a missing pop-up also ends the dragging state.
  g_input.dragging = false;
  ws::RECT r;
  if (popup == 0 || !ws::GetWindowRect(popup, &r)) return;
  ws::PostMessage(popup, ws::WM_NCLBUTTONDOWN, ws::HTCAPTION, 0);
  // The pop-up stands in for the simulator's window: it moves with the mouse
  // and the docked CDU follows it, the point of the face pressed under the
  // pointer (the drag began some pixels from the press).
  follow_popup_with_mouse(2, popup, r,
                          QPoint(r.left + static_cast<int>(std::lround(g_input.mouse_down_x)),
                                 r.top + static_cast<int>(std::lround(g_input.mouse_down_y))));
}

void form_resize(int axis, int edge) {
  if (following_mouse()) return;
  focus_return().focus_armed = false;
  std::int32_t sw = 0, sh = 0;
  screen_pixels(sw, sh);
  if (g_frame.cdu_docked) {
    const ws::HWND popup = ws::FindWindow(std::nullopt, kPopupTitle);
    g_frame.popup_window = popup;
    ws::RECT r;
    if (popup == 0 || !ws::GetWindowRect(popup, &r)) return;  // no pop-up: nothing to size
    ws::PostMessage(popup, ws::WM_NCLBUTTONDOWN, static_cast<ws::WPARAM>(edge), 0);
    std::int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Shape first, then fit: 1000 wide becomes 1512 high, and on a screen of 1024 the placement
    // brings it to 677 x 1024.
    shape_pixels(w, h, axis);
    ws::SetWindowPos(popup, 0, r.left, r.top, w, h, 0);
    const WindowBox placed = place_popup_window({r.left, r.top, w, h}, sw, sh);
    ws::SetWindowPos(popup, 0, placed.left, placed.top, placed.width, placed.height, 0);
    // Read back, so that what is saved, drawn and followed is the size the window really has.
    if (!ws::GetWindowRect(popup, &r)) return;
    if (const ConfigFiles* f = files()) save_position(*f, r.left, r.top);
    w = r.right - r.left;
    h = r.bottom - r.top;
    // The picture fills the pop-up from its corner, so it takes the same size before the frame is
    // drawn anew.
    ws::SetWindowPos(g_frame.cdu_picture_window, 0, 0, 0, w, h, 0);
    after_resize(h, pixels_to_twips(w), pixels_to_twips(h));
    // Started last, so the follow begins from the settled rectangle and not from the one before
    // shaping.
    follow_popup_with_mouse(edge, popup, r);
    return;
  }
  ws::PostMessage(g_frame.cdu_form_window, ws::WM_NCLBUTTONDOWN, static_cast<ws::WPARAM>(edge), 0);
  ws::RECT r{};
  ws::GetWindowRect(g_frame.cdu_form_window, &r);
  // Where the Qt form exists its position takes precedence over the window layer's. Only left and
  // top of this rectangle are used.
  if (const QWidget* form = form_widget()) r = {form->x(), form->y(), form->x() + form->width(), form->y() + form->height()};
  // The size comes from the settings in twips, so they must hold the window's current size when
  // the resize begins.
  float w = static_cast<float>(g_settings.Width), h = static_cast<float>(g_settings.Height);
  shape_twips(w, h, axis);
  WindowBox window{pixels_to_twips(r.left), pixels_to_twips(r.top), round_even(w), round_even(h)};
  WindowBox picture{0, 0, window.width, window.height};
  place_own_window(window, picture, pixels_to_twips(sw), pixels_to_twips(sh));
  ws::SetWindowPos(g_frame.cdu_form_window, 0, twips_to_pixels(window.left), twips_to_pixels(window.top),
                   twips_to_pixels(window.width), twips_to_pixels(window.height), 0);
  // The form is given the same rectangle as its window handle, so the two don't drift apart.
  if (QWidget* form = form_widget())
    form->setGeometry(twips_to_pixels(window.left), twips_to_pixels(window.top), twips_to_pixels(window.width),
                      twips_to_pixels(window.height));
  after_resize(twips_to_pixels(window.height), window.width, window.height);
}

}  // namespace nc
