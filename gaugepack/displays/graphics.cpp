// The drawing library's start and stop at connect and disconnect.  Our
// drawing needs only the process's GUI application, which belongs to the
// host: the start takes the host's and fails (token 0) when it has none.
#include "gaugepack/core/steps.h"
#include "platform/gfx/gui_app.h"

namespace gp {

namespace {
constexpr std::uintptr_t kGraphicsToken = 1;
}

std::uintptr_t graphics_startup() { return gfx::gui_app() != nullptr ? kGraphicsToken : 0; }

// The application object belongs to the host and outlives the module.
void graphics_shutdown(std::uintptr_t) {}

}  // namespace gp
