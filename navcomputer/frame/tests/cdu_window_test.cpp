// The CDU view inside the program's form: it appears with the first frame,
// shows the face, and a resize keeps the face's shape and rescales.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <filesystem>
#include <string>

#include "content/cdu/cdu_face_art.h"
#include "navcomputer/frame/cdu_frame.h"
#include "navcomputer/frame/cdu_images.h"
#include "navcomputer/frame/cdu_state.h"
#include "navcomputer/frame/config.h"
#include "navcomputer/frame/frame_globals.h"
#include "navcomputer/frame/frame_hooks.h"

namespace nc {
namespace {

TEST(CduWindow, ViewFillsTheFormAndKeepsTheFaceShape) {
  int argc = 1;
  char name[] = "cdu_window_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);  // installs the CDU's hooks
  ASSERT_TRUE(hooks().render_cdu);
  const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
  std::string error;
  ASSERT_TRUE(cdu_face::write_cdu_content(folder, "ATR", error)) << error;
  g_settings.ImageFolder = "ATR";
  g_settings.cdu_intensity = 255;
  g_settings.window_scale = 1.0f;

  QWidget form;
  form.setWindowTitle("ATR FMC");
  form.resize(508, 768);
  form.show();
  hooks().render_cdu();
  QApplication::processEvents();
  ASSERT_NE(active_cdu_images(), nullptr);
  QWidget* view = form.findChild<QWidget*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), QSize(508, 768));
  EXPECT_TRUE(active_cdu_images()->missing().empty());

  form.resize(600, 1152);
  QApplication::processEvents();
  EXPECT_EQ(form.size(), QSize(762, 1152));
  EXPECT_EQ(view->size(), QSize(762, 1152));
  EXPECT_FLOAT_EQ(g_settings.window_scale, 1.5f);
  EXPECT_EQ(active_cdu_images()->back_rect, (gfx::Rect{0, 0, 762, 1152}));
  // The view shows the picture: the screen's background at its middle.
  const QImage shown = view->grab().toImage();
  EXPECT_EQ(shown.pixel(380, 280), qRgb(13, 13, 13));

  std::filesystem::remove_all(folder / "Images.ATR");
  std::filesystem::remove_all(folder / "Data");
}

}  // namespace
}  // namespace nc
