// The program's CDU form in a real window takes typed keys into the
// scratchpad while Scroll Lock is on (the window hands its key events to the
// CDU view, and the keyboard path takes them once); a size started from
// the face follows the side it leads with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <string>

#include "content/cdu/cdu_face_art.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/extras_standins.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/locale_settings.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"

namespace nc {
namespace {

TEST(PcKeyboardWindow, FormTakesTypedLettersIntoTheScratchpad) {
  int argc = 1;
  char name[] = "pc_keyboard_window_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);  // installs the CDU's hooks
  // The program subscribes to the desktop keyboard at its start-up; here in
  // a namespace of the test's own.
  ws::setNamespace("pckeywindow" + std::to_string(::getpid()));
  hooks().subscribe_keyboard();
  const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
  std::string error;
  ASSERT_TRUE(cdu_face::write_cdu_content(folder, "ATR", error)) << error;
  g_settings.ImageFolder = "ATR";
  g_settings.cdu_intensity = 255;
  g_settings.window_scale = 1.0f;
  g_decimal_separator = '.';
  init_key_map();

  QWidget form;
  form.setWindowTitle("ATR FMC");
  form.resize(508, 768);
  form.show();
  hooks().render_cdu();
  QApplication::processEvents();
  ASSERT_NE(form.windowHandle(), nullptr);
  QWidget* view = form.findChild<QWidget*>();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  QApplication::processEvents();

  auto type = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(form.windowHandle(), &press);
    QCoreApplication::sendEvent(form.windowHandle(), &release);
    QApplication::processEvents();
  };
  type(Qt::Key_H);  // Scroll Lock off: the CDU takes nothing
  EXPECT_EQ(g_frame.scratchpad, "");
  set_scroll_lock(true);
  type(Qt::Key_K);
  type(Qt::Key_L);
  type(Qt::Key_X);
  type(Qt::Key_3);
  EXPECT_EQ(g_frame.scratchpad, "KLX3");
  type(Qt::Key_Backspace);
  EXPECT_EQ(g_frame.scratchpad, "KLX");
  set_scroll_lock(false);

  // A size the face's border started: the width follows the new height.
  g_input.resize_axis = 1;
  g_input.resize_pending = true;
  form.resize(300, 500);
  QApplication::processEvents();
  EXPECT_EQ(form.size(), QSize(331, 500));  // 500 x 508 / 768 = 330.7
  EXPECT_FALSE(g_input.resize_pending);
  EXPECT_EQ(g_settings.Width, 331 * 15);
  EXPECT_EQ(g_settings.Height, 500 * 15);
  ws::ShutdownWindows();
  std::error_code ec;
  std::filesystem::remove_all(ws::runtimeFolder(), ec);
}

}  // namespace
}  // namespace nc
