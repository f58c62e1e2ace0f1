#include "gaugepack/core/sound_requests.h"

namespace gp {

std::array<std::uint32_t, kSoundSlots> sound_requests{};

void request_sound(int slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < kSoundSlots) ++sound_requests[static_cast<std::size_t>(slot)];
}

}  // namespace gp
