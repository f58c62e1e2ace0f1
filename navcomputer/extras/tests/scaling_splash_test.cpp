// The overlays' rescaling for the screen's dpi, the version text and the
// splash as drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "navcomputer/extras/screen_scaling.h"
#include "navcomputer/extras/splash.h"

namespace nc::extras {
namespace {

// Widgets need a QApplication, made before any test asks for a GUI.
QApplication* const widget_app = [] {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "nc_extras_tests";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}();

class Scaling : public ::testing::Test {
 protected:
  void TearDown() override {
    dpi_source() = [] { return 96; };
    is_small_fonts();
  }
  void use_dpi(std::int32_t dpi) {
    dpi_source() = [dpi] { return dpi; };
  }
  static FormLayout form() {
    FormLayout f;
    f.width = 4800;
    f.height = 3000;
    f.controls = {
        {"Label", ControlKind::other, 1200.0, 300.0, 150.0, 600.0, {}, {}, 12.0, {}},
        {"Picture", ControlKind::picture_box, 2400.0, 1500.0, 0.0, 0.0, 1500.0, 2400.0, 8.0, {}},
        {"List", ControlKind::list_box, 1200.0, 900.0, 30.0, 60.0, {}, {}, 9.0, true},
        {"Timer", ControlKind::other, {}, {}, {}, {}, {}, {}, {}, {}},  // no size, no font
    };
    return f;
  }
};

TEST_F(Scaling, At120DpiFormsKeepTheirPixelSize) {
  use_dpi(120);
  FormLayout f = form();
  fix_form_fonts(f);
  EXPECT_EQ(screen_dpi, 120);
  EXPECT_FLOAT_EQ(dpi_ratio, 0.8f);
  EXPECT_NEAR(f.width, 3840, 1e-3);
  EXPECT_NEAR(f.height, 2400, 1e-3);
  EXPECT_NEAR(*f.controls[0].font_size, 9.6, 1e-5);
  EXPECT_NEAR(*f.controls[0].left, 480, 1e-3);
  EXPECT_NEAR(*f.controls[1].scale_width, 1920, 1e-3);
  EXPECT_NEAR(*f.controls[1].scale_height, 1200, 1e-3);
  EXPECT_EQ(f.controls[2].integral_height, false);
  EXPECT_NEAR(*f.controls[2].height, 720, 1e-3);
  EXPECT_FALSE(f.controls[3].width || f.controls[3].font_size);
  // 4800 twips were 320 pixels at 96 dpi and are 320 here.
  EXPECT_EQ(twips_to_screen_pixels(f.width), 320);
}

TEST_F(Scaling, At96DpiNothingChanges) {
  use_dpi(96);
  EXPECT_TRUE(is_small_fonts());
  FormLayout f = form();
  fix_form_fonts(f);
  EXPECT_FLOAT_EQ(dpi_ratio, 1.0f);
  EXPECT_EQ(f.width, 4800);
  EXPECT_EQ(*f.controls[0].font_size, 12);
  EXPECT_EQ(*f.controls[1].scale_width, 2400);
  EXPECT_EQ(twips_to_screen_pixels(4800), 320);
  use_dpi(144);
  EXPECT_FALSE(is_small_fonts());
}

TEST(SplashVersion, RevisionHasFourDigits) {
  EXPECT_EQ(version_text(1, 0, 12), "Version - 1.0.0012");
  EXPECT_EQ(version_text(2, 3, 4), "Version - 2.3.0004");
  EXPECT_EQ(version_text(2, 13, 12345), "Version - 2.13.12345");
  EXPECT_EQ(program_version_text().rfind("Version - ", 0), 0u);
}

TEST(Splash, DrawnWithItsTextsAndCaption) {
  ASSERT_NE(widget_app, nullptr);
  dpi_source() = [] { return 96; };
  const QImage img = render_splash();
  ASSERT_EQ(img.width(), 320);
  ASSERT_EQ(img.height(), 200);
  QDir().mkpath(EXTRAS_PNG_DIR);
  img.save(QString(EXTRAS_PNG_DIR) + "/splash.png");
  // The labels' light text lies in the lower band, over the dark ground.
  int light = 0;
  for (int y = 140; y < 200; ++y)
    for (int x = 40; x < 280; ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++light;
    }
  EXPECT_GT(light, 40);
  load_splash();
  ASSERT_NE(splash_window(), nullptr);
  EXPECT_FALSE(splash_window()->isVisible());  // loaded hidden: the start-up decides where it shows
  EXPECT_EQ(splash_window()->windowTitle(), "737-400 FMC");
  QStringList texts;
  for (const QLabel* l : splash_window()->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("Loading, Standby...")) << texts.join("|").toStdString();
  EXPECT_TRUE(texts.contains(QString::fromStdString(program_version_text())));
  unload_splash();
  EXPECT_EQ(splash_window(), nullptr);
}

// A docked start lays the splash, without a frame, over the pop-up that was
// sized to it; otherwise it has its own window.
TEST(Splash, ShownInThePopupOrInItsOwnWindow) {
  ASSERT_NE(widget_app, nullptr);
  dpi_source() = [] { return 96; };
  int w = 0, h = 0;
  splash_size(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  load_splash();
  show_splash_at(140, 90, w, h);
  ASSERT_NE(splash_window(), nullptr);
  EXPECT_TRUE(splash_window()->isVisible());
  EXPECT_TRUE(splash_window()->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(splash_window()->geometry(), QRect(140, 90, 320, 200));
  unload_splash();
  load_splash();
  show_splash();
  EXPECT_TRUE(splash_window()->isVisible());
  EXPECT_EQ(splash_window()->size(), QSize(320, 200));
  unload_splash();
}

}  // namespace
}  // namespace nc::extras
