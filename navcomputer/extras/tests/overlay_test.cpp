// The overlay panel over a CDU-sized view: centred at any view size, its
// picture and labels, mouse reports by control name, cursors, and closing
// back into its hidden form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <filesystem>

#include "navcomputer/extras/overlay.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"

namespace nc::extras {
namespace {

// A view that counts the mouse presses that reach it.
struct Face : QWidget {
  // Stays 0 as long as the panel, a child of this view while shown, lets no press through to its
  // parent.
  int presses = 0;
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// SetUp fixes what the geometry and picture checks rest on: 96 dpi, the test program folder and
// the ATR image set. TearDown clears only the folder, so a test that changes ImageFolder relies on
// the next SetUp to put it back.
struct Overlay : ::testing::Test {
  void SetUp() override {
    if (!QApplication::instance()) {
      // QApplication keeps references to argc and argv for as long as it lives, which is past the
      // end of SetUp, so they must be static. The object is never deleted, and later tests find it
      // through instance().
      static int argc = 1;
      static char name[] = "overlay_test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
    // At 96 dpi a pixel is 15 twips, and the expected pixel values below count on that.
    dpi_source() = [] { return 96; };
    set_extras_program_folder(test::cdu_program_folder());
    g_settings.ImageFolder = " ATR ";
  }
  void TearDown() override { set_extras_program_folder({}); }

  static std::vector<OverlayLabel> labels() {
    return {{"Label1", "Question?", 180, 1065, 4485, 990, kOverlayBlack, 14.25, true},
            {"Label2", "Question?", 158, 1035, 4485, 990, kOverlayWhite, 14.25, true},
            {"lbl_yes", "YES", 912, 2280, 1170, 435, kOverlayCyan, 18, true}};
  }
  // Positions are local to the widget and need not lie inside it. sendEvent returns after the
  // handlers have run, so callers can check the results at once.
  static void send(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
};

TEST_F(Overlay, CentredOnTheViewAtAnySizeWithItsPicture) {
  // One panel serves two views in turn. It outlives both, so it has to be closed before a view is
  // destroyed: Qt deletes a widget's children along with it.
  OverlayPanel panel("ExitForm", labels());
  for (const QSize size : {QSize(508, 768), QSize(1016, 1536)}) {
    QWidget view;
    view.resize(size);
    view.setStyleSheet("background: rgb(200, 0, 0);");
    panel.show_over(&view);
    ASSERT_TRUE(panel.is_shown());
    // For the 508 by 768 view this gives 254 - 160 = 94 and 384 - 100 = 284 as the top left
    // corner.
    EXPECT_EQ(panel.bg()->geometry(), QRect(size.width() / 2 - 160, size.height() / 2 - 100, 320, 200));
    const QImage shot = view.grab().toImage();
    const QPoint tl = panel.bg()->pos();
    // The bezel at the panel's edge, the view's red just outside it, the
    // dark glass in the middle and the labels where they were laid out.
    EXPECT_EQ(shot.pixelColor(tl + QPoint(-1, 100)), QColor(200, 0, 0));
    EXPECT_GT(qGray(shot.pixel(tl + QPoint(4, 100))), 40);
    EXPECT_LT(qGray(shot.pixel(tl + QPoint(160, 100))), 40);
    // From twips at 15 to the pixel: 912 gives 60.8, rounded to 61, then 2280 gives 152, 1170
    // gives 78 and 435 gives 29.
    EXPECT_EQ(panel.label("lbl_yes")->geometry(), QRect(61, 152, 78, 29));
    if (size.width() == 508) {
      QDir().mkpath(EXTRAS_PNG_DIR);
      shot.save(QString(EXTRAS_PNG_DIR) + "/overlay_panel.png");
    }
    panel.close();
    EXPECT_FALSE(panel.is_shown());
    EXPECT_EQ(panel.bg()->parentWidget()->objectName(), "ExitForm");
  }
}

TEST_F(Overlay, ReportsMovesAndClicksByControlAndKeepsThemFromTheFace) {
  Face view;
  view.resize(508, 768);
  OverlayPanel panel("ExitForm", labels());
  panel.show_over(&view);
  std::vector<std::string> moves, clicks;
  panel.on_move = [&](const std::string& n) { moves.push_back(n); };
  panel.on_click = [&](const std::string& n) { clicks.push_back(n); };
  QLabel* yes = panel.label("lbl_yes");
  send(yes, QEvent::MouseMove, {5, 5});
  send(panel.bg(), QEvent::MouseMove, {5, 5});
  send(yes, QEvent::MouseButtonPress, {5, 5});
  send(yes, QEvent::MouseButtonRelease, {5, 5});
  // Released outside the label: no click.
  send(yes, QEvent::MouseButtonPress, {5, 5});
  // The label is 78 pixels wide, so x = 500 is well outside it.
  send(yes, QEvent::MouseButtonRelease, {500, 5});
  EXPECT_EQ(moves, (std::vector<std::string>{"lbl_yes", "BG"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"lbl_yes"}));
  // Qt hands an ignored mouse press on to the parent widget, so a count of 0 in the view shows
  // that the panel accepts presses on its background too.
  send(panel.bg(), QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(view.presses, 0);

  panel.set_colour("lbl_yes", kOverlayYellow);
  EXPECT_EQ(panel.colour("lbl_yes"), kOverlayYellow);
  panel.show_hand_cursor();
  // A bitmap cursor means the hand came from the image set; without a usable set the shape is the
  // standard pointing hand, as the last test checks.
  EXPECT_EQ(panel.bg()->cursor().shape(), Qt::BitmapCursor);
  panel.show_default_cursor();
  EXPECT_EQ(panel.bg()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Overlay, AnUnsafeOrMissingImageSetGivesAPlainPanelAndTheStandardHand) {
  for (const char* set : {"../ATR", "NoSuchSet"}) {
    g_settings.ImageFolder = set;
    if (std::string(set) == "../ATR") {
      EXPECT_TRUE(image_set_file("fmcexit.bmp").empty());
    }
    QWidget view;
    view.resize(508, 768);
    OverlayPanel panel("tut_form", {});
    panel.show_over(&view);
    const QImage shot = panel.bg()->grab().toImage();
    // A pixel near the corner equal to one in the middle tells a plain panel from the picture,
    // whose bezel and glass differ in brightness.
    EXPECT_EQ(shot.pixelColor(3, 3), shot.pixelColor(160, 100)) << set;
    panel.show_hand_cursor();
    EXPECT_EQ(panel.bg()->cursor().shape(), Qt::PointingHandCursor) << set;
  }
}

}  // namespace
}  // namespace nc::extras
