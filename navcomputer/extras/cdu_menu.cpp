/*
 * Builds and runs the CDU's pop-up menu: a panel of text labels that lies in a hidden form while
 * closed and becomes a child of the CDU picture while open. prepare sets which items act, and
 * open_at only places and shows the panel, so prepare has to run first for the items to be
 * current. Each label passes hovers and clicks to the panel, which ignores them for items whose
 * tag is off. install_cdu_menu ties this to the mouse services, the close hook and the script
 * commands.
 */
#include "navcomputer/extras/cdu_menu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <cmath>
#include <filesystem>

#include "navcomputer/extras/exit_overlay.h"
#include "navcomputer/extras/help.h"
#include "navcomputer/extras/help_box.h"
#include "navcomputer/extras/overlay.h"
#include "navcomputer/extras/screen_scaling.h"
#include "navcomputer/app/app.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/app/cdu_window.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/desktop/docking.h"
#include "navcomputer/core/extras_standins.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/input/pc_keyboard.h"
#include "navcomputer/core/script_commands.h"
#include "navcomputer/settings/startup.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/windows.h"

namespace nc {

namespace {

using extras::ControlKind;
using extras::FormControl;
using extras::FormLayout;

constexpr double kTwipsPerPixel = 15;
constexpr std::int16_t kSettingsPage = 9999;

// The panel is control 0 and the items follow in kMenuItems order. The constructor relies on this
// when it takes control i + 1 for item i.
FormLayout menu_layout() {
  FormLayout f;
  f.width = kMenuWidth * kTwipsPerPixel;
  f.height = kMenuHeight * kTwipsPerPixel;
  f.controls.push_back(
      {"menuBG", ControlKind::picture_box, f.width, f.height, 0.0, 0.0, f.height, f.width, 8.25, {}});
  for (const MenuItemSpec& i : kMenuItems)
    f.controls.push_back({std::string(i.control), ControlKind::other, double(kMenuItemWidth), double(kMenuItemHeight),
                          double(i.top), double(kMenuItemLeft), {}, {}, 8.25, {}});
  return f;
}

// Turns a control's twips into a pixel rectangle; a missing position or size counts as 0.
QRect rect_of(const FormControl& c) {
  using extras::twips_to_screen_pixels;
  return {twips_to_screen_pixels(c.left.value_or(0)), twips_to_screen_pixels(c.top.value_or(0)),
          twips_to_screen_pixels(c.width.value_or(0)), twips_to_screen_pixels(c.height.value_or(0))};
}

// The panel's background: near black inside a thin bevelled frame.
QImage menu_background(int w, int h) {
  // An image of zero width or height would be null and could not be painted on, so each side is at
  // least 1.
  QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
  img.fill(QColor(16, 16, 16));
  QPainter p(&img);
  const int r = img.width() - 1, b = img.height() - 1;
  p.setPen(QColor(120, 120, 124));  // outer light edge, top and left
  p.drawLine(0, 0, r, 0);
  p.drawLine(0, 0, 0, b);
  // Drawn after the light edge, so the two corners they share, top right and bottom left, come out
  // dark.
  p.setPen(QColor(4, 4, 4));  // outer dark edge, bottom and right
  p.drawLine(0, b, r, b);
  p.drawLine(r, 0, r, b);
  p.setPen(QColor(72, 72, 76));  // inner light edge
  p.drawLine(1, 1, r - 1, 1);
  p.drawLine(1, 1, 1, b - 1);
  p.setPen(QColor(30, 30, 32));  // inner dark edge
  p.drawLine(1, b - 1, r - 1, b - 1);
  p.drawLine(r - 1, 1, r - 1, b - 1);
  return img;
}

void full_frame() { render_cdu(true); }

}  // namespace

// One item: a transparent label whose tag says whether it acts.
class CduMenuItem : public QLabel {
 public:
  CduMenuItem(CduMenu& menu, MenuItem item, const QString& caption, QWidget* parent)
      : QLabel(caption, parent), menu_(menu), item_(item) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // light the item.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  // "1" when the item acts, "0" when it does not. It is kept apart from the colour, which hovering
  // changes.
  QString tag = "0";
  QColor colour;

  void set_colour(const QColor& c) {
    colour = c;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
  }

 protected:
  // The base handler is not called, so the event stays accepted and does not go on to the panel,
  // whose own move handler would take the highlight off again.
  void mouseMoveEvent(QMouseEvent*) override { menu_.item_hover(item_); }
  void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A click needs the left button pressed on this label and released inside it; dragging off
    // before the release cancels it.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click) menu_.item_click(item_);
  }

 private:
  CduMenu& menu_;
  MenuItem item_;
  bool pressed_ = false;
};

namespace {

// While open, the panel is a child of the picture and is deleted with it. The QPointer then turns
// null and cdu_menu builds a new panel.
QPointer<CduMenu> g_menu;

int index_of(MenuItem i) { return static_cast<int>(i); }

}  // namespace

CduMenu::CduMenu() : QWidget(nullptr), form_(new QWidget(nullptr)) {
  FormLayout layout = menu_layout();
  // Has to run before the labels are made, since their font sizes are read from the layout it
  // works on.
  extras::fix_form_fonts(layout);
  setParent(form_);
  setObjectName("menuBG");
  setMouseTracking(true);
  setGeometry(rect_of(layout.controls.front()));
  // Painted at the size setGeometry has just given, so it must come after it.
  background_ = menu_background(width(), height());
  for (int i = 0; i < kMenuItemCount; ++i) {
    const FormControl& c = layout.controls[static_cast<std::size_t>(i) + 1];
    // Data and length are passed together, so the caption needs no terminating null.
    auto* item = new CduMenuItem(*this, static_cast<MenuItem>(i), QString::fromLatin1(kMenuItems[i].caption.data(),
                                 static_cast<qsizetype>(kMenuItems[i].caption.size())), this);
    item->setObjectName(QString::fromLatin1(kMenuItems[i].control.data(),
                                            static_cast<qsizetype>(kMenuItems[i].control.size())));
    QFont font("Arial");
    font.setPointSizeF(c.font_size.value_or(8.25));
    font.setBold(true);
    item->setFont(font);
    item->setGeometry(rect_of(c));
    items_[static_cast<std::size_t>(i)] = item;
    // Matches the starting tag "0": an item looks and acts disabled until prepare enables it.
    item->set_colour(kMenuDimmed);
  }
}

CduMenu::~CduMenu() {
  // The hidden form goes with the panel, which leaves it first.
  QWidget* form = form_;
  form_ = nullptr;
  // Deleting the form deletes its children. If the panel were still one of them, it would be
  // destroyed a second time from inside its own destructor.
  if (parentWidget() == form) setParent(nullptr);
  delete form;
}

void CduMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), background_);
}

void CduMenu::mouseMoveEvent(QMouseEvent*) { background_hover(); }

void CduMenu::set_enabled(MenuItem item, bool on) {
  CduMenuItem* i = items_[static_cast<std::size_t>(index_of(item))];
  i->tag = on ? "1" : "0";
  i->set_colour(on ? kMenuEnabled : kMenuDimmed);
}

void CduMenu::set_colour(MenuItem item, const QColor& c) { items_[static_cast<std::size_t>(index_of(item))]->set_colour(c); }

bool CduMenu::enabled(MenuItem item) const { return items_[static_cast<std::size_t>(index_of(item))]->tag.toInt() == 1; }

QColor CduMenu::colour(MenuItem item) const { return items_[static_cast<std::size_t>(index_of(item))]->colour; }

QLabel* CduMenu::label(MenuItem item) const { return items_[static_cast<std::size_t>(index_of(item))]; }

// Refreshes the tags from the present state and stores the simulator's window handle in g_frame
// for others to use. Dock and undock both need that window and exclude each other: with it found
// and the CDU docked, dock is "0" and undock "1"; without it both are "0".
void CduMenu::prepare() {
  g_frame.sim_main_window = ws::FindWindow(kSimMainClass, std::nullopt);
  set_enabled(MenuItem::close, true);
  set_enabled(MenuItem::resize, true);
  const bool sim = g_frame.sim_main_window != 0;
  set_enabled(MenuItem::dock, sim && !g_frame.cdu_docked);
  set_enabled(MenuItem::undock, sim && g_frame.cdu_docked);
  set_enabled(MenuItem::settings, true);
  set_enabled(MenuItem::help, true);
  set_enabled(MenuItem::help_general, true);
  set_enabled(MenuItem::tutorial, list_tutorials());
  set_enabled(MenuItem::exit, true);
}

// x and y are in the picture's own coordinates, as is the place worked out from them. Does nothing
// without a picture.
void CduMenu::open_at(QWidget* picture, float x, float y) {
  if (!picture) return;
  const auto w = static_cast<float>(width()), h = static_cast<float>(height());
  MenuPlace at = place_menu(x, y, w, h, PictureSize{picture->width(), picture->height()});
  // The CDU window may reach past the screen's edge: the menu then stays
  // on the part of the picture that shows.
  if (const QScreen* s = picture->screen()) {
    const QRect area = s->availableGeometry();
    // The screen's free area is moved into picture coordinates and cut to the picture. If a 508
    // wide picture has the screen's right edge at its x 400, the part seen runs from 0 to 400.
    const QRect seen = picture->rect().intersected(QRect(picture->mapFromGlobal(area.topLeft()), area.size()));
    // A picture wholly in view needs no correction, and one wholly out of view leaves no area to
    // keep the menu in.
    if (seen != picture->rect() && !seen.isEmpty()) {
      at = keep_on_screen(at, w, h,
                          ScreenArea{static_cast<float>(seen.left()), static_cast<float>(seen.top()),
                                     static_cast<float>(seen.left() + seen.width()),
                                     static_cast<float>(seen.top() + seen.height())});
    }
  }
  // setParent hides the widget and puts it at 0, 0 of the new parent, so move and show must follow
  // it.
  if (parentWidget() != picture) setParent(picture);
  move(static_cast<int>(std::floor(at.left)), static_cast<int>(std::floor(at.top)));
  show();
  raise();
}

// Being a child of form_ is what marks the menu as closed, so a second call returns at once. Back
// in the form, the panel also no longer depends on the picture's lifetime.
void CduMenu::close_menu() {
  if (parentWidget() == form_) return;
  hide();
  setParent(form_);
}

bool CduMenu::is_open() const { return parentWidget() != form_ && isVisible(); }

// The highlight stays until the mouse next moves over the bare panel, where background_hover
// resets all items.
void CduMenu::item_hover(MenuItem item) {
  if (!enabled(item)) return;
  setCursor(extras::hand_cursor());
  label(item)->setCursor(cursor());
  set_colour(item, kMenuHighlight);
}

void CduMenu::background_hover() {
  unsetCursor();
  for (int i = 0; i < kMenuItemCount; ++i) {
    CduMenuItem* item = items_[static_cast<std::size_t>(i)];
    item->unsetCursor();
    // The tag still holds the state from before the hover, so it tells which colour to go back to.
    item->set_colour(item->tag == "1" ? kMenuEnabled : kMenuDimmed);
  }
}

// In most cases the menu closes before the action, so the frame drawn next no longer has it over
// the face.
void CduMenu::item_click(MenuItem item) {
  if (!enabled(item)) return;
  switch (item) {
    case MenuItem::close:
      close_menu();
      full_frame();
      return;
    case MenuItem::resize: {
      close_menu();
      // The size has to change first: the font scaling, the saved settings and the help box below
      // all follow the new scale.
      if (hooks().default_cdu_size) hooks().default_cdu_size();
      // The picture's new scale: fonts, records, settings and the views
      // over the face follow.
      scale_fonts();
      forget_drawn_page();
      if (key_services().write_config) key_services().write_config();
      if (g_cdu.help_shown) {
        if (HelpBox* box = help_box()) box->place_and_style(g_settings.window_scale, g_settings.cdu_intensity);
      }
      // No frame here: the picture's new size repaints it.
      return;
    }
    case MenuItem::dock:
      // The tag dates from the last prepare, so the docking state is checked again at the click.
      if (g_frame.cdu_docked) return;
      // A refused request leaves the menu open.
      if (request_dock()) close_menu();
      return;
    case MenuItem::undock:
      if (!g_frame.cdu_docked) return;
      if (hooks().undock_cdu) hooks().undock_cdu();
      close_menu();
      return;
    case MenuItem::settings:
      close_menu();
      // Saved before current_page is overwritten; the other way round, the settings page would be
      // recorded as its own predecessor.
      g_page_states.previous_page = g_frame.current_page;
      g_frame.current_page = kSettingsPage;
      full_frame();
      return;
    case MenuItem::help:
      close_menu();
      // Both help items set help_shown; help_general tells page help from the general text. The
      // flags and the cleared face_drawn are set before the bitmaps are loaded and the frame is
      // drawn.
      g_cdu.help_general = false;
      g_cdu.help_shown = true;
      g_frame.face_drawn = false;
      show_page_help();
      load_face_bitmaps();
      full_frame();
      return;
    case MenuItem::help_general:
      close_menu();
      g_frame.face_drawn = false;
      g_cdu.help_shown = true;
      g_cdu.help_general = true;
      show_general_help();
      load_face_bitmaps();
      full_frame();
      return;
    case MenuItem::tutorial:
      close_menu();
      // Drawn once to show the face without the menu before the chooser opens, and again below
      // once the scratchpad has been emptied.
      full_frame();
      // The chooser of the tutorial part, when it is there.
      if (list_tutorials() && key_services().open_tutorial_chooser) key_services().open_tutorial_chooser();
      g_frame.scratchpad.clear();
      full_frame();
      return;
    case MenuItem::exit:
      close_menu();
      full_frame();
      exit_fmc();
      return;
  }
}

// Makes the panel on first use, and again if the earlier one has been deleted.
CduMenu* cdu_menu() {
  if (!g_menu) g_menu = new CduMenu();
  return g_menu.data();
}

void forget_cdu_menu() {
  if (g_menu) delete g_menu.data();
  g_menu = nullptr;
}

namespace {

// Handles "menu state" in upper or lower case: one line per item with its control name, 1 or 0,
// and its colour as #rrggbb, then "menu open" or "menu closed". Other words give unknown. Asking
// builds the panel if there is none yet, with its items still disabled.
ScriptCommandResult menu_command(const std::vector<std::string>& words, std::ostream& out) {
  if (words.empty() || rt::to_lower(words[0]) != "menu") return ScriptCommandResult::unknown;
  CduMenu* m = cdu_menu();
  if (words.size() == 2 && rt::to_lower(words[1]) == "state") {
    for (int i = 0; i < kMenuItemCount; ++i) {
      const auto item = static_cast<MenuItem>(i);
      out << kMenuItems[i].control << " " << (m->enabled(item) ? "1" : "0") << " " << m->colour(item).name().toStdString()
          << "\n";
    }
    out << "menu " << (m->is_open() ? "open" : "closed") << "\n";
    return ScriptCommandResult::done;
  }
  return ScriptCommandResult::unknown;
}

}  // namespace

void install_cdu_menu() {
  MouseServices& m = mouse_services();
  m.prepare_menu = [] { cdu_menu()->prepare(); };
  m.open_cdu_menu = [](float x, float y) { cdu_menu()->open_at(cdu_view_widget(), x, y); };
  // Tests g_menu instead of calling cdu_menu, so that closing does not build a panel just to close
  // it.
  hooks().close_cdu_menu = [] {
    if (g_menu) g_menu->close_menu();
  };
  // Calling this again only sets the same hooks anew; the flag keeps the script command from being
  // registered twice.
  static bool registered = false;
  if (!registered) {
    registered = true;
    register_script_command(menu_command);
  }
}

}  // namespace nc
