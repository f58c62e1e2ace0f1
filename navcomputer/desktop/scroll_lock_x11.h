// The Scroll Lock indicator of the X11 display the program runs on.
#pragma once

#include <optional>

namespace nc {

// On, off, or nothing when the program is not on an X11 display or the
// keyboard has no such indicator.
std::optional<bool> read_x11_scroll_lock();

}  // namespace nc
