// Checks that both sound backends apply in the same way.
#pragma once

#include "platform/sound/sound.h"

namespace snd::detail {

// Any size of at least one byte is taken; a trailing part frame plays as silence.
inline Result check_create(const WaveFormat& f, std::uint32_t size) {
  if (!f.playable()) return Result::bad_format;
  return size == 0 ? Result::invalid_param : Result::ok;
}

inline Result check_write(std::uint32_t buffer_size, std::size_t data_size, std::uint32_t offset) {
  if (offset > buffer_size || data_size > buffer_size - offset) return Result::invalid_param;
  return Result::ok;
}

inline Result check_volume(std::uint32_t caps, std::int32_t v) {
  if (!(caps & caps_ctrl_volume)) return Result::unsupported;
  return v < volume_min || v > volume_max ? Result::invalid_param : Result::ok;
}

inline Result check_pan(std::uint32_t caps, std::int32_t p) {
  if (!(caps & caps_ctrl_pan)) return Result::unsupported;
  return p < pan_left || p > pan_right ? Result::invalid_param : Result::ok;
}

inline Result check_frequency(std::uint32_t caps, std::uint32_t hz) {
  if (!(caps & caps_ctrl_frequency)) return Result::unsupported;
  if (hz == frequency_original) return Result::ok;
  return hz < frequency_min || hz > frequency_max ? Result::invalid_param : Result::ok;
}

}  // namespace snd::detail
