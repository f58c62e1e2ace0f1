// The map window headless: its layout, the list click, the zoom drag with
// its exclusive-or rectangle, the live view's timer and message, and the
// pictures of both views with pixel probes.
#include "navcomputer/extras/map_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "navcomputer/extras/tests/map_fixture.h"
#include "navcomputer/extras/tests/map_pictures.h"
#include "platform/winsys/services.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/holds.h"
#include "sharedblocks/flight_plan.h"

namespace nc::test {
namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "map_window_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!a) a = new QApplication(argc, argv);
  return *a;
}

// Pixels of one colour within `radius` pixels of a point.
int pixels_near(const QImage& img, double x, double y, int radius, QRgb colour) {
  int count = 0;
  for (int py = static_cast<int>(y) - radius; py <= static_cast<int>(y) + radius; ++py)
    for (int px = static_cast<int>(x) - radius; px <= static_cast<int>(x) + radius; ++px)
      if (img.valid(px, py) && (img.pixel(px, py) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) ++count;
  return count;
}

int pixels_of(const QImage& img, QRgb colour) { return pixels_near(img, img.width() / 2.0, img.height() / 2.0, std::max(img.width(), img.height()), colour); }

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class MapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { app(); }
  void TearDown() override { clear_map_fixture(); }
  MapRoute route;
  FakeMapLink gauge;
  ws::ScopedRecordingServices boxes;
};

TEST_F(MapWindowTest, LoadsWithItsLayoutRouteViewAndTimerOff) {
  build_map_fixture(route, {.waypoints = 0, .holds = 0, .fix_rows = 0, .runways = false, .abeam = false});
  MapForm form(gauge.link());
  EXPECT_EQ(form.windowTitle(), "Map View");
  EXPECT_EQ(form.size(), QSize(640, 473));
  EXPECT_EQ(form.picture()->geometry(), QRect(4, 18, 425, 425));
  EXPECT_EQ(form.list()->geometry(), QRect(433, 18, 203, 388));
  EXPECT_EQ(form.reset_button()->text(), "Reset Map View");
  EXPECT_TRUE(form.route_option()->isChecked());
  EXPECT_FALSE(form.timer_running());
  form.form_activate();
  ASSERT_EQ(form.list()->count(), 2);
  EXPECT_EQ(form.list()->item(0)->text(), "EDDF  - 364");
  EXPECT_EQ(form.list()->item(1)->text(), "EDDM  - 1487");
  const QImage& img = form.canvas().image();
  ImageMapCanvas& c = form.canvas();
  EXPECT_GT(pixels_near(img, c.px(route.from.lon), c.py(route.from.lat), 8, qRgb(0, 0, 0)), 10);
  EXPECT_GT(pixels_near(img, c.px(route.to.lon), c.py(route.to.lat), 8, qRgb(0, 0, 0)), 10);
  EXPECT_GT(pixels_near(img, (c.px(route.from.lon) + c.px(route.to.lon)) / 2,
                        (c.py(route.from.lat) + c.py(route.to.lat)) / 2, 3, qRgb(255, 0, 255)), 0);

  // A list click: the destination teal with its text.
  EXPECT_EQ(pixels_of(img, qRgb(0, 128, 128)), 0);
  form.list()->setCurrentRow(1);
  EXPECT_GT(pixels_near(form.canvas().image(), c.px(route.to.lon), c.py(route.to.lat), 8, qRgb(0, 128, 128)), 10);
  EXPECT_EQ(pixels_near(form.canvas().image(), c.px(route.to.lon), c.py(route.to.lat), 8, qRgb(0, 0, 0)), 0);

  // Activation again: the list is rebuilt and nothing is selected.
  form.form_activate();
  EXPECT_EQ(form.list()->currentRow(), -1);
  EXPECT_EQ(pixels_of(form.canvas().image(), qRgb(0, 128, 128)), 0);
}

TEST_F(MapWindowTest, DragFromLowerRightToUpperLeftMirrorsTheMap) {
  build_map_fixture(route);
  MapForm form(gauge.link());
  form.form_activate();
  const MapScale fitted = form.view().scale();
  QWidget* pic = form.picture();
  ASSERT_EQ(form.canvas().image().size(), QSize(421, 421));  // inside the sunken border
  const QRgb before = form.canvas().image().pixel(298, 198);
  mouse(pic, QEvent::MouseButtonPress, {400, 400}, Qt::LeftButton, Qt::LeftButton);
  mouse(pic, QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::LeftButton);
  const QImage& drawn = form.canvas().image();
  EXPECT_EQ(drawn.pixel(298, 198) & 0xFFFFFFu, (before ^ 0xFF0000u) & 0xFFFFFFu);  // the rectangle's top edge
  mouse(pic, QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(form.canvas().image().pixel(298, 198), before);  // the old rectangle is gone
  // A right-button drag does nothing.
  mouse(pic, QEvent::MouseButtonRelease, {20, 20}, Qt::LeftButton, Qt::NoButton);
  const MapScale z = form.view().scale();
  EXPECT_GT(z.left, z.right);
  EXPECT_LT(z.top, z.bottom);
  EXPECT_NEAR(z.left, fitted.left + 398.0 / 421 * (fitted.right - fitted.left), 1e-6);
  ImageMapCanvas& c = form.canvas();
  EXPECT_GT(c.px(route.from.lon), c.px(route.to.lon));  // west is on the right now
  EXPECT_GT(c.py(route.from.lat), c.py(route.to.lat));  // and north at the bottom
  mouse(pic, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
  mouse(pic, QEvent::MouseButtonRelease, {300, 300}, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(form.view().scale(), z);
  // A click without a drag keeps the scale.
  mouse(pic, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
  mouse(pic, QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(form.view().scale(), z);
  // "Reset Map View" fits the whole route again.
  form.reset_button()->click();
  EXPECT_EQ(form.view().scale(), fitted);
}

TEST_F(MapWindowTest, UnlinkedLiveViewShowsOneMessagePerRequestNoneForTicks) {
  build_map_fixture(route);
  gauge.linked = false;
  MapForm form(gauge.link());
  form.form_activate();
  const QImage route_view = form.canvas().image().copy();
  form.live_option()->click();
  EXPECT_TRUE(form.timer_running());
  ASSERT_EQ(boxes->boxes().size(), 1u);
  EXPECT_EQ(boxes->boxes()[0].text, "FMC not connected to Aircraft!");
  for (int k = 0; k < 3; ++k) form.timer1_timer();
  EXPECT_EQ(boxes->boxes().size(), 1u);
  EXPECT_EQ(form.canvas().image(), route_view);  // the picture keeps what it showed
  form.list()->setCurrentRow(0);
  EXPECT_EQ(boxes->boxes().size(), 2u);
  form.form_activate();
  EXPECT_EQ(boxes->boxes().size(), 3u);
  // Linked again: the tick draws the aircraft.
  gauge.linked = true;
  form.timer1_timer();
  EXPECT_EQ(gauge.refreshes, 1);
  EXPECT_GT(pixels_of(form.canvas().image(), qRgb(0, 0, 128)), 10);
  form.route_option()->click();
  EXPECT_FALSE(form.timer_running());
  EXPECT_EQ(boxes->boxes().size(), 3u);
}

// A message box that takes the focus from the window while it is open, as a
// real one does; its closing gives the focus back.
struct FocusTakingBox : ws::RecordingServices {
  QWidget* window = nullptr;
  ws::MsgAnswer message_box(const ws::MessageBoxRequest& r) override {
    QEvent away(QEvent::WindowDeactivate);
    QApplication::sendEvent(window, &away);
    return ws::RecordingServices::message_box(r);
  }
};

TEST_F(MapWindowTest, ActivationIsARequestButComingBackFromTheMessageIsNot) {
  build_map_fixture(route);
  gauge.linked = false;
  MapForm form(gauge.link());
  FocusTakingBox box;
  box.window = &form;
  ws::Services* before = ws::install_services(&box);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);  // the pilot comes to the window
  EXPECT_EQ(form.list()->count(), 5);
  form.live_option()->click();
  ASSERT_EQ(box.boxes().size(), 1u);
  QApplication::sendEvent(&form, &activate);  // back from the box: no new request
  EXPECT_EQ(box.boxes().size(), 1u);
  QEvent away(QEvent::WindowDeactivate);
  QApplication::sendEvent(&form, &away);      // to the CDU and back again
  QApplication::sendEvent(&form, &activate);
  EXPECT_EQ(box.boxes().size(), 2u);
  ws::install_services(before);
}

TEST_F(MapWindowTest, OpenedByCodeOnlyAndActivationFitsTheView) {
  build_map_fixture(route);
  EXPECT_EQ(map_window(), nullptr);
  MapForm* form = open_map_window();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(map_window(), form);
  EXPECT_TRUE(form->isVisible());
  form->form_activate();
  EXPECT_EQ(form->list()->count(), 5);
  close_map_window();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(map_window(), nullptr);
}

TEST_F(MapWindowTest, PicturesOfBothViews) {
  const MapPictures p = write_map_pictures(MAP_PNG_DIR);
  ASSERT_TRUE(p.saved);
  for (const QImage* img : {&p.route, &p.live}) {
    EXPECT_GT(pixels_of(*img, qRgb(255, 0, 255)), 100);  // legs and waypoints
    EXPECT_GT(pixels_of(*img, qRgb(0, 128, 0)), 100);    // tops, holds, FIX INFO
    EXPECT_GT(pixels_of(*img, qRgb(196, 0, 0)), 5);      // the abeam point
    EXPECT_GT(pixels_of(*img, qRgb(0, 0, 0)), 50);       // ends and runways (and text)
  }
  EXPECT_GT(pixels_of(p.route, qRgb(0, 128, 128)), 20);  // the picked point
  EXPECT_EQ(pixels_of(p.route, qRgb(0, 0, 128)), 0);
  EXPECT_GT(pixels_of(p.live, qRgb(0, 0, 128)), 10);     // the aircraft
}

}  // namespace
}  // namespace nc::test

namespace nc::test {
namespace {

// Values a broken or foreign block may hold, and a zoom far into the map:
// the picture is drawn without fault and in good time.
TEST_F(MapWindowTest, ExtremeValuesAndDeepZoomDrawSafely) {
  build_map_fixture(route, {.waypoints = 20, .holds = 5, .fix_rows = 3});
  namespace fp = blocks::flight_plan;
  auto& b = g_read.flight_plan;
  b.set(fp::wpt(3).lat, NAN);
  b.set(fp::wpt(4).lon, INFINITY);
  b.set(fp::wpt(5).lat, 1e30f);
  b.set(fp::fix_info.distance[1], 50000.0f);  // a ring of 833 degrees
  b.set(fp::vpt[0], -1e38f);
  g_holds[1].entry_last = 1e30f;
  g_holds[2].c1_lon = NAN;
  MapForm form(gauge.link());
  form.form_activate();
  for (double size : {1e-3, 1e-6}) {
    const double x = g_fix_info.lon, y = g_fix_info.lat;
    ASSERT_TRUE(form.view().zoom(x - size, y + size, x + size, y - size));
    form.view().map_draw_route();
    form.set_mode(MapMode::Live);
    form.set_mode(MapMode::Route);
  }
  EXPECT_GT(pixels_of(form.canvas().image(), qRgb(0, 128, 0)), 0);  // the fix fills the picture
}

}  // namespace
}  // namespace nc::test
