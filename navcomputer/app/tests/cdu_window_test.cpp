// The CDU view inside the program's form: it appears with the first frame,
// shows the face, a resize keeps the face's shape and rescales, and the
// face takes the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QImage>
#include <QWidget>
#include <sys/stat.h>
#include <fstream>
#include <functional>
#include <filesystem>
#include <string>

#include "content/cdu/cdu_face_art.h"
#include "navcomputer/app/cdu_window.h"
#include "content/cdu/cdu_face_layout.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/cdu/cdu_images.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "sharedblocks/panel.h"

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

  // The window system's clicks on the face: a press types, a double click
  // repeats, and over a key the hand cursor shows.
  ASSERT_TRUE(decode_cdu_keys(cdu_face::encode_key_table(cdu_face::key_table()), nav_database().cdu_keys));
  g_read.panel.set(blocks::panel::fmc_power_a, 1);
  init_key_map();
  const QPointF a(223 * 1.5, 503 * 1.5);  // the A key's centre
  auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
    QMouseEvent e(type, a, view->mapToGlobal(a), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
  };
  send(QEvent::MouseMove, Qt::NoButton);
  EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_EQ(g_cdu.pressed_key.state, 1);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_EQ(g_frame.scratchpad, "AA");
  EXPECT_EQ(g_cdu.pressed_key.state, 0);

  std::filesystem::remove_all(folder / "Images.ATR");
  std::filesystem::remove_all(folder / "Data");
}

// What may lie where a picture of the image set should (the exit panel's,
// the hand cursor): each gives no picture and is named with the reason, and
// none holds the program (a FIFO without a writer would).
TEST(CduWindow, HostilePictureFilesAreRefusedByName) {
  int argc = 1;
  char name[] = "cdu_window_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("nc-pictures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  QImage sound(40, 20, QImage::Format_RGB32);
  sound.fill(Qt::darkCyan);
  ASSERT_TRUE(sound.save(QString::fromStdString((dir / "sound.bmp").string()), "BMP"));
  std::string good;
  {
    std::ifstream in(dir / "sound.bmp", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string noise(50000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  const auto write = [](std::string bytes) {
    return [bytes](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << bytes; };
  };
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;  // "" a picture
  };
  const Case cases[] = {
      {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }, "is a folder"},
      {"FIFO", [](const std::filesystem::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file"},
      {"link to /dev/zero", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
       "is not a regular file"},
      {"empty", write(""), "holds no picture"},
      {"truncated", write(good.substr(0, 40)), "holds no picture"},
      {"random", write(noise), "holds no picture"},
      {"oversized", write(good + std::string(kPictureFileLimit, '\0')), "is too large ("},
      {"sound", write(good), ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = dir / ("case" + std::to_string(++n) + ".bmp");
    c.make(file);
    ::testing::internal::CaptureStderr();
    const QPixmap picture = picture_from_file(file);
    const std::optional<QCursor> cursor = cursor_from_file(file);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(picture.isNull(), *c.why != '\0');
    EXPECT_EQ(cursor.has_value(), *c.why == '\0');
    if (*c.why == '\0') {
      EXPECT_EQ(picture.size(), QSize(40, 20));
      EXPECT_EQ(told, "");
    } else {
      EXPECT_NE(told.find(file.filename().string()), std::string::npos) << told;
      EXPECT_NE(told.find(c.why), std::string::npos) << told;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nc
