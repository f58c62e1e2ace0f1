/*
 * Runs the map window: a picture, the waypoint list, a reset button and the choice between route
 * and live view. Mouse events on the picture are turned into map units and passed to the form,
 * which changes the view's scale and has the view draw into the canvas; the canvas then reports
 * the change and the picture repaints. Activating the window fits the view and fills the list
 * anew, while list clicks and option clicks just redraw. In live mode a timer repeats the drawing.
 */
#include "navcomputer/extras/map_window.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <qdrawutil.h>

namespace nc {

namespace {

constexpr int kMapTwipsPerPixel = 15;
// Whole pixels, with the rest cut off: 3465 twips give 231.
constexpr int px(int twips) { return twips / kMapTwipsPerPixel; }

QRect twips_rect(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }

MapForm* g_map_form = nullptr;

}  // namespace

MapPicture::MapPicture(ImageMapCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
  // The border and the image together cover the whole widget, so Qt need not erase it before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  qDrawWinPanel(&p, rect(), palette(), true);
  p.drawImage(kMapPictureBorder, kMapPictureBorder, canvas_.image());
}

QPointF MapPicture::inner(const QMouseEvent* e) const {
  // Takes off the border, so that (0, 0) is the image's first pixel. During a drag outside the
  // widget the result can be negative or past the image.
  return e->position() - QPointF(kMapPictureBorder, kMapPictureBorder);
}

void MapPicture::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = true;
  const QPointF at = inner(e);
  if (on_press) on_press(canvas_.map_x(at.x()), canvas_.map_y(at.y()));
}

void MapPicture::mouseMoveEvent(QMouseEvent* e) {
  // Moves count after a left press on this widget and while that button is still held.
  if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
  const QPointF at = inner(e);
  if (on_drag) on_drag(canvas_.map_x(at.x()), canvas_.map_y(at.y()));
}

void MapPicture::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  const QPointF at = inner(e);
  if (on_release) on_release(canvas_.map_x(at.x()), canvas_.map_y(at.y()));
}

MapForm::MapForm(MapLink link, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      canvas_(px(kMapPictureSizeTwips) - 2 * kMapPictureBorder, px(kMapPictureSizeTwips) - 2 * kMapPictureBorder,
              QApplication::palette().color(QPalette::Window)),
      view_(canvas_, std::move(link)) {
  setWindowTitle(QStringLiteral("Map View"));
  setFixedSize(px(kMapFormWidthTwips), px(kMapFormHeightTwips));
  QFont form_font(QStringLiteral("Arial"));
  form_font.setPointSizeF(9.75);
  setFont(form_font);

  label1_ = new QLabel(QStringLiteral("Map Overview of Flight Plan"), this);
  label1_->setGeometry(twips_rect(60, 0, 3465, 300));
  picture_ = new MapPicture(canvas_, this);
  picture_->setGeometry(twips_rect(kMapPictureLeftTwips, kMapPictureTopTwips, kMapPictureSizeTwips,
                                   kMapPictureSizeTwips));
  label2_ = new QLabel(QStringLiteral("Waypoint List"), this);
  label2_->setGeometry(twips_rect(6525, 0, 2610, 300));
  list_ = new QListWidget(this);
  list_->setGeometry(twips_rect(6495, 270, 3045, 5820));
  command1_ = new QPushButton(QStringLiteral("Reset Map View"), this);
  command1_->setGeometry(twips_rect(6495, 6195, 3045, 420));
  option1_ = new QRadioButton(QStringLiteral("View with Internal FMC Values"), this);
  option1_->setGeometry(twips_rect(60, 6720, 3105, 300));
  option2_ = new QRadioButton(QStringLiteral("View with File Map Values"), this);
  option2_->setGeometry(twips_rect(3285, 6720, 3105, 300));
  // Set before the signals are connected. The two buttons share a parent, so Qt unchecks one when
  // the other is checked.
  option1_->setChecked(true);
  timer_.setInterval(kMapTimerMs);

  // Asks for a repaint rather than painting at once, so several changes in a row can end in one
  // paint.
  canvas_.on_change = [this] { picture_->update(); };
  picture_->on_press = [this](double x, double y) { map_mouse_down(x, y); };
  picture_->on_drag = [this](double x, double y) { map_mouse_move(x, y); };
  picture_->on_release = [this](double x, double y) { map_mouse_up(x, y); };
  connect(command1_, &QPushButton::clicked, this, [this] { command1_click(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int) { list1_click(); });
  connect(option1_, &QRadioButton::clicked, this, [this] { list1_click(); });
  connect(option2_, &QRadioButton::clicked, this, [this] { list1_click(); });
  connect(&timer_, &QTimer::timeout, this, [this] { timer1_timer(); });

  // Centred on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

MapForm::~MapForm() {
  timer_.stop();
  // Clears the pointer for the shared window alone; a form made elsewhere leaves it as it is.
  if (g_map_form == this) g_map_form = nullptr;
}

MapMode MapForm::mode() const { return option1_->isChecked() ? MapMode::Route : MapMode::Live; }

void MapForm::set_mode(MapMode mode) {
  (mode == MapMode::Route ? option1_ : option2_)->setChecked(true);
  // setChecked() does not emit clicked(), so the redraw has to be started here.
  list1_click();
}

void MapForm::rebuild_list() {
  // Without the blocker, clearing and filling the list could emit currentRowChanged and start a
  // drawing halfway through.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const std::string& item : view_.route_items()) list_->addItem(QString::fromLatin1(item.c_str()));
  list_->setCurrentRow(-1);
  list_->clearSelection();
  view_.set_selected(std::nullopt);
}

void MapForm::draw_by_mode() {
  const QListWidgetItem* item = list_->currentRow() >= 0 ? list_->currentItem() : nullptr;
  // A list can have a current row that is not selected, so both are tested before a point is
  // highlighted.
  if (item && item->isSelected()) {
    view_.set_selected(item->text().toLatin1().toStdString());
  } else {
    view_.set_selected(std::nullopt);
  }
  const MapMode m = mode();
  // An unlinked live drawing opens a message box inside draw(). The flag lets event() tell the
  // focus changes that causes from the pilot's own.
  in_message_ = true;
  view_.draw(m, true);
  in_message_ = false;
  if (m == MapMode::Route) {
    timer_.stop();
  } else {
    // Started even when nothing could be drawn, so the live view appears by itself once the blocks
    // are linked.
    timer_.start();
  }
}

// The list is rebuilt before the drawing because that also drops the selection, and no point is
// then highlighted.
void MapForm::form_activate() {
  view_.fit_view();
  rebuild_list();
  draw_by_mode();
}

void MapForm::command1_click() { form_activate(); }

void MapForm::list1_click() { draw_by_mode(); }

void MapForm::timer1_timer() {
  if (zooming_) return;  // a redraw would leave the rectangle's erasure behind
  view_.map_draw_live(false);
}

void MapForm::map_mouse_down(double x, double y) {
  start_x_ = end_x_ = x;
  start_y_ = end_y_ = y;
  zooming_ = true;
}

void MapForm::map_mouse_move(double x, double y) {
  if (!zooming_) return;
  canvas_.xor_rectangle(start_x_, start_y_, end_x_, end_y_, kMapRed);
  canvas_.xor_rectangle(start_x_, start_y_, x, y, kMapRed);
  // The corner is kept because the next move must draw exactly this rectangle again to remove it.
  end_x_ = x;
  end_y_ = y;
}

void MapForm::map_mouse_up(double x, double y) {
  if (!zooming_) return;
  // Cleared before drawing, so that timer ticks are no longer held back. A click without a drag
  // has no width or height; zoom() refuses it and the scale stays.
  zooming_ = false;
  view_.zoom(start_x_, start_y_, x, y);
  draw_by_mode();
}

bool MapForm::event(QEvent* e) {
  // The window's activation after the box closes may arrive when in_message_ is already false, so
  // the loss of focus is remembered. That one activation is then used up without form_activate(),
  // which would otherwise refit the view and, while unlinked, bring the box up again.
  if (e->type() == QEvent::WindowDeactivate && in_message_) {
    box_took_focus_ = true;
  } else if (e->type() == QEvent::WindowActivate) {
    if (box_took_focus_ || in_message_) {
      box_took_focus_ = false;
    } else {
      form_activate();
    }
  }
  return QWidget::event(e);
}

// Stops live drawing for a hidden window and drops a drag in progress. The next activation starts
// the timer again if live mode is chosen.
void MapForm::hideEvent(QHideEvent* e) {
  timer_.stop();
  zooming_ = false;
  QWidget::hideEvent(e);
}

MapForm* open_map_window() {
  if (!g_map_form) {
    g_map_form = new MapForm();
    // Closing the window deletes it and the destructor resets g_map_form, so callers should not
    // keep the returned pointer past that.
    g_map_form->setAttribute(Qt::WA_DeleteOnClose);
  }
  g_map_form->show();
  g_map_form->raise();
  g_map_form->activateWindow();
  return g_map_form;
}

MapForm* map_window() { return g_map_form; }

void close_map_window() {
  if (g_map_form) g_map_form->close();
}

}  // namespace nc
