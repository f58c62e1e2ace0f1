#pragma once
// Clicks on the panels' switches, each with its click sound: a two-position
// switch flips; a three-position selector or wiper steps toward one end and
// stops there without a sound.
#include <cstdint>

#include "gaugepack/core/sound_requests.h"

namespace gp::switches {

inline void flip(bool& field, int sound) {
  request_sound(sound);
  field = !field;
}

inline void step_three(std::int32_t& v, bool up, int sound) {
  if (up && v < 2) {
    request_sound(sound);
    ++v;
  } else if (!up && v > 0) {
    request_sound(sound);
    --v;
  }
}

}  // namespace gp::switches
