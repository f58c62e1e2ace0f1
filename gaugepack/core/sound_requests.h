#pragma once
// SoundRequests: one play-request counter per sound slot.  Anything in the
// module asks for a sound by adding 1 to its slot (request_sound); only the
// sound player lowers the counters.

#include <array>
#include <cstdint>

namespace gp {

inline constexpr int kSoundSlots = 37;

enum SoundSlot : int {
  kSoundClickQuiet = 0,
  kSoundClick = 1,
  kSoundClickLoud = 2,
  kSoundDing = 3,
  kSoundCaution = 4,
  kSoundAltAlert = 8,
};

extern std::array<std::uint32_t, kSoundSlots> sound_requests;

inline void request_sound(int slot) {
  if (slot >= 0 && slot < kSoundSlots) ++sound_requests[static_cast<std::size_t>(slot)];
}

}  // namespace gp
