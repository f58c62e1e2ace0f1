#include "platform/gfx/gui_app.h"

#include <QGuiApplication>
#include <cstdlib>

#include "platform/gfx/font_map.h"

namespace gfx {

void ensure_gui_app() {
  if (QCoreApplication::instance() == nullptr) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "avionics";
    static char* argv[] = {name, nullptr};
    // Lives for the rest of the process, as a program's application object would.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
  }
  load_mapped_fonts();
}

QGuiApplication* gui_app() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app != nullptr) load_mapped_fonts();
  return app;
}

}  // namespace gfx
