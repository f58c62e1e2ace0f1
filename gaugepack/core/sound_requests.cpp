#include "gaugepack/core/sound_requests.h"

namespace gp {

std::array<std::uint32_t, kSoundSlots> sound_requests{};

}  // namespace gp
