// The route map window "Map View": a plan view of the flight plan with its
// list of points, from the FMC's own route or, refreshed every second, from
// the flight plan as exported to the gauge.  Nothing in the program opens
// it; code that wants it calls open_map_window().
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "navcomputer/extras/map_canvas.h"
#include "navcomputer/extras/map_view.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace nc {

// Layout in twips (15 to the pixel).
inline constexpr int kMapFormWidthTwips = 9600, kMapFormHeightTwips = 7095;
inline constexpr int kMapPictureLeftTwips = 60, kMapPictureTopTwips = 270, kMapPictureSizeTwips = 6375;
inline constexpr int kMapTimerMs = 1000;
// The picture's sunken border, pixels on each side; the map fills the rest.
inline constexpr int kMapPictureBorder = 2;

// The picture box: shows the map and takes the zoom drag.
class MapPicture : public QWidget {
 public:
  MapPicture(ImageMapCanvas& canvas, QWidget* parent);
  std::function<void(double x, double y)> on_press, on_drag, on_release;  // map units

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QPointF inner(const QMouseEvent* e) const;  // inside the border
  ImageMapCanvas& canvas_;
  bool dragging_ = false;
};

class MapForm : public QWidget {
 public:
  explicit MapForm(MapLink link = program_map_link(), QWidget* parent = nullptr);
  ~MapForm() override;

  // The window's operations, as the events call them.
  void form_activate();      // fit, rebuild the list, draw by the mode
  void command1_click();     // "Reset Map View"
  void list1_click();        // also the options' clicks: draw by the mode
  void timer1_timer();       // the live view's refresh
  void map_mouse_down(double x, double y);
  void map_mouse_move(double x, double y);
  void map_mouse_up(double x, double y);

  MapMode mode() const;
  void set_mode(MapMode mode);  // selects the option button and runs its click
  bool timer_running() const { return timer_.isActive(); }
  MapView& view() { return view_; }
  ImageMapCanvas& canvas() { return canvas_; }
  QListWidget* list() const { return list_; }
  MapPicture* picture() const { return picture_; }
  QRadioButton* route_option() const { return option1_; }
  QRadioButton* live_option() const { return option2_; }
  QPushButton* reset_button() const { return command1_; }

 protected:
  bool event(QEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void draw_by_mode();
  void rebuild_list();

  ImageMapCanvas canvas_;
  MapView view_;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  MapPicture* picture_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* command1_ = nullptr;
  QRadioButton* option1_ = nullptr;
  QRadioButton* option2_ = nullptr;
  QTimer timer_;
  // The zoom rectangle, map units.
  bool zooming_ = false;
  double start_x_ = 0, start_y_ = 0, end_x_ = 0, end_y_ = 0;
  // The message box took the focus: its closing activates the window again,
  // which is no new request.
  bool in_message_ = false;
  bool box_took_focus_ = false;
};

// Creates the window on first use (centred on the screen) and shows it.
MapForm* open_map_window();
// The window if it was ever opened, else null.
MapForm* map_window();
// Closes and destroys it.
void close_map_window();

}  // namespace nc
