#include "gaugepack/core/sound_requests.h"

namespace gp {

std::array<std::uint32_t, kSoundSlotCount> sound_requests{};

}  // namespace gp
