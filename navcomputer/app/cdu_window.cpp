// The CDU in the program's window: a view that fills the CDU form and shows
// the picture the frames copy to, the start-up hooks that make the main
// cycle draw the CDU, and the window's shape kept at 508:768.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "navcomputer/cdu/cdu_cycle.h"
#include "platform/winsys/paths.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/input/mouse_event_qt.h"
#include "navcomputer/app/cdu_window.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/settings/startup.h"
#include "navcomputer/input/window_moves.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "platform/gfx/font_map.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/windows.h"

namespace nc {

namespace {

// The hot spot of a cursor file (its first directory entry), else the
// top-left corner.
QPoint cursor_hot_spot(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ws::read_file_head(file, 14, nullptr);
  if (!bytes || bytes->size() < 14) return {0, 0};
  const auto head = [&](std::size_t i) { return static_cast<unsigned char>((*bytes)[i]); };
  if (head(2) != 2) return {0, 0};
  return {head(10) | head(11) << 8, head(12) | head(13) << 8};
}

class CduView;

// The picture of the view: what a frame copies is shown at once.
class ViewPicture : public ImagePicture {
 public:
  ViewPicture(QWidget& view, int w, int h) : ImagePicture(w, h), view_(view) {}
  void copy(const gfx::Surface& back, const gfx::Rect& r) override {
    ImagePicture::copy(back, r);
    copies.clear();  // the window keeps no history
    view_.update(QRect(r.left, r.top, r.width(), r.height()));
  }

 private:
  QWidget& view_;
};

class CduView : public QWidget {
 public:
  explicit CduView(QWidget* form)
      : QWidget(form),
        picture_(*this, std::max(1, form->width()), std::max(1, form->height())),
        images_(ws::started_program_folder()),
        renderer_(images_, text_, picture_) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(form->rect());
    text_.setup_fonts();
    text_.init_line_positions();
    set_cdu_text(&text_);
    take_size(form->width(), form->height());
    images_.init(picture_.inner_width(), picture_.inner_height());
    form->installEventFilter(this);
    set_active_cdu(&images_, &text_, &renderer_);
    setMouseTracking(true);
    mouse_.set_image_folder(images_.image_folder());
    mouse_.set_picture_size(width(), height());
    active_mouse() = &mouse_;
    if (!mouse_services().set_focus) mouse_services().set_focus = [this] { setFocus(Qt::MouseFocusReason); };
    if (!mouse_services().set_cursor)
      mouse_services().set_cursor = [this](int pointer, const std::filesystem::path& file) { take_cursor(pointer, file); };
    take_window_mouse();
    show();
  }
  ~CduView() override {
    if (active_mouse() == &mouse_) active_mouse() = nullptr;
    set_active_cdu(nullptr, nullptr, nullptr);
  }

  void render(bool redraw) { renderer_.render_cdu(redraw); }
  const QImage& image() const { return picture_.image(); }

 protected:
  // The window system's mouse events as the face takes them: a press, a
  // release followed by a click, and for a double click the double click
  // and a release without a click.
  void mousePressEvent(QMouseEvent* e) override { mouse_.mouse_down(mouse_event_of(e, e->button())); }
  void mouseMoveEvent(QMouseEvent* e) override { mouse_.mouse_move(mouse_event_of(e, e->buttons())); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    mouse_.mouse_up(mouse_event_of(e, e->button()));
    if (after_dblclick_) after_dblclick_ = false;
    else mouse_.click();
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    after_dblclick_ = true;
    mouse_.dblclick();
  }

  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.drawImage(e->rect().topLeft(), picture_.image(), e->rect());
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    QWidget* form = parentWidget();
    if (watched != form) return false;
    if (e->type() == QEvent::Resize && g_input.resize_pending && !form->isMaximized() && !form->isFullScreen()) {
      // The size of a resize started from the face: the other side follows
      // the dragged one, the window stays on the screen, the size is saved.
      g_input.resize_pending = false;
      std::int32_t w = form->width(), h = form->height();
      shape_pixels(w, h, g_input.resize_axis);
      std::int32_t sw = 0, sh = 0;
      screen_pixels(sw, sh);
      WindowBox window{pixels_to_twips(form->x()), pixels_to_twips(form->y()), pixels_to_twips(w), pixels_to_twips(h)};
      WindowBox picture{0, 0, window.width, window.height};
      place_own_window(window, picture, pixels_to_twips(sw), pixels_to_twips(sh));
      g_settings.Width = window.width;
      g_settings.Height = window.height;
      if (key_services().write_config) key_services().write_config();
      const QRect want(twips_to_pixels(window.left), twips_to_pixels(window.top), twips_to_pixels(window.width),
                       twips_to_pixels(window.height));
      if (want != form->geometry()) {
        form->setGeometry(want);
        return false;
      }
    }
    if (e->type() == QEvent::Resize) {
      // Keep the face's shape: the width follows the height.
      const int h = form->height();
      const int w = static_cast<int>(std::lround(h * 508.0 / 768.0));
      if (std::abs(form->width() - w) > 1 && !form->isMaximized() && !form->isFullScreen()) {
        form->resize(w, h);
        return false;
      }
      setGeometry(form->rect());
      take_size(form->width(), form->height());
      render(true);
    } else if (e->type() == QEvent::Show) {
      g_frame.face_drawn = false;
      render(true);
    }
    return false;
  }

 private:
  // A new window size: the scale, fonts and records follow, and the next
  // frame draws the whole face.
  void take_cursor(int pointer, const std::filesystem::path& file) {
    if (pointer == kPointerSizeWE) return setCursor(Qt::SizeHorCursor);
    if (pointer == kPointerSizeNS) return setCursor(Qt::SizeVerCursor);
    if (pointer == kPointerCustom) {
      if (const auto c = cursor_from_file(file)) return setCursor(*c);
    }
    unsetCursor();
  }

  // The CDU picture's window takes the window system's mouse messages too
  // (another program can post them, as to any window).
  void take_window_mouse() {
    if (g_frame.cdu_picture_window == 0) return;
    ws::SetWindowProc(g_frame.cdu_picture_window, [this](ws::HWND h, ws::UINT msg, ws::WPARAM wp, ws::LPARAM lp) {
      struct Map {
        ws::UINT msg;
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
      };
      static constexpr Map kMap[] = {
          {ws::WM_MOUSEMOVE, QEvent::MouseMove, Qt::NoButton, Qt::NoButton},
          {ws::WM_LBUTTONDOWN, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton},
          {ws::WM_LBUTTONUP, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton},
          {ws::WM_RBUTTONDOWN, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton},
          {ws::WM_RBUTTONUP, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton},
      };
      for (const Map& m : kMap)
        if (m.msg == msg) {
          send_view_mouse(this, m.type, QPointF(ws::LOWORD_S(lp), ws::HIWORD_S(lp)), m.button, m.held);
          return ws::LRESULT{0};
        }
      return ws::DefWindowProc(h, msg, wp, lp);
    });
  }

  void take_size(int w, int h) {
    mouse_.set_picture_size(w, h);
    picture_.resize(w, h);
    if (h > 0) g_settings.window_scale = static_cast<float>(h / 768.0);
    text_.clear_records();
    text_.scale_fonts();
    g_frame.face_drawn = false;
  }

  ViewPicture picture_;
  CduImages images_;
  CduText text_;
  CduRenderer renderer_;
  CduMouse mouse_;
  bool after_dblclick_ = false;
};

// Cleared when its form goes, so a view made early is made again.
QPointer<CduView> g_view;

// The CDU form is the program's one top-level widget (caption "<ident> FMC");
// the start-up splash has a caption of that form too and is passed over.
QWidget* find_form() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle().endsWith(" FMC") && !dynamic_cast<CduView*>(w) && w->windowType() != Qt::SplashScreen)
      return w;
  return nullptr;
}

CduView* view() {
  if (!g_view) {
    QWidget* form = find_form();
    if (!form) return nullptr;
    g_view = new CduView(form);
  }
  return g_view;
}

}  // namespace

QWidget* cdu_view_widget() { return view(); }

QPixmap picture_from_file(const std::filesystem::path& file) {
  std::string why;
  const std::optional<std::string> bytes = ws::read_regular_file(file, &why, kPictureFileLimit);
  QPixmap pix;
  if (bytes) {
    // The name's suffix says the kind ("bmp", "cur"), as a load by name would take it.
    std::string suffix = file.extension().string();
    if (!suffix.empty()) suffix.erase(0, 1);
    const std::string kind = rt::to_lower(suffix);
    if (!pix.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size()),
                          kind.empty() ? nullptr : kind.c_str()))
      why = "holds no picture";
  }
  if (!why.empty() && why != "no such file") {
    static std::set<std::string> told;
    if (told.insert(file.string()).second)
      std::fprintf(stderr, "Navcomputer: %s\n", ws::file_failure(file, "refused: " + why).c_str());
  }
  return pix;
}

std::optional<QCursor> cursor_from_file(const std::filesystem::path& file) {
  const QPixmap pix = picture_from_file(file);
  if (pix.isNull()) return std::nullopt;
  const QPoint hot = cursor_hot_spot(file);
  return QCursor(pix, hot.x(), hot.y());
}

void send_view_mouse(QWidget* view, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
  if (!view) return;
  QWidget* target = view->childAt(at.toPoint());
  if (!target || !target->isVisible()) target = view;
  const QPointF local = target == view ? at : QPointF(target->mapFrom(view, at.toPoint())) + (at - at.toPoint());
  QMouseEvent e(type, local, view->mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}
const QImage* cdu_view_picture() {
  CduView* v = view();
  return v ? &v->image() : nullptr;
}

namespace {

// The first frame as soon as the form exists: events processed early in the
// start-up (while the splash shows) can come before the form is made, so a
// missing form is looked for again a few times.
void first_frame(int tries_left) {
  if (CduView* v = view()) {
    g_frame.face_drawn = false;
    v->render(true);
  } else if (tries_left > 0) {
    QTimer::singleShot(0, [tries_left] { first_frame(tries_left - 1); });
  }
}

void install_cdu_hooks() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  gfx::load_mapped_fonts();
  install_cycle_updates();
  if (!cdu_services().all_blocks_linked) cdu_services().all_blocks_linked = [] { return linked_in_last_cycle(); };
  hooks().render_cdu = [] {
    end_of_cycle();
    if (CduView* v = view()) v->render(true);
  };
  // The first frame as soon as the window exists, before the first cycle.
  QTimer::singleShot(0, [] { first_frame(50); });
}

}  // namespace

}  // namespace nc

namespace {
void install_cdu_window() { nc::install_cdu_hooks(); }
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_cdu_window)
