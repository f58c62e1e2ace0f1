// The drawing library's start and stop at connect and disconnect.  Our
// drawing needs only the process's GUI application, which the start makes
// when the host has none, so that headless hosts draw text too.
#include "gaugepack/core/steps.h"
#include "platform/gfx/gui_app.h"

namespace gp {

namespace {
constexpr std::uintptr_t kGraphicsToken = 1;
}

std::uintptr_t graphics_startup() {
  gfx::ensure_gui_app();
  return kGraphicsToken;
}

// The application object belongs to the process and outlives the module.
void graphics_shutdown(std::uintptr_t) {}

}  // namespace gp
