// Checks that both sound backends apply in the same way, and the buffer
// controls they keep alike.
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

// The volume, pan and frequency controls of a backend's buffer: a new value
// is checked against the buffer's caps and range, handed to the backend's
// hook, and then kept to be read back.  The hook runs before the value is
// kept, so playback_hz() still gives the rate played so far.
class ControlledBuffer : public Buffer {
 public:
  Result set_volume(std::int32_t v) final {
    if (Result r = check_volume(caps(), v); r != Result::ok) return r;
    apply_volume(v);
    volume_ = v;
    return Result::ok;
  }
  Result volume(std::int32_t& v) const final {
    if (!(caps() & caps_ctrl_volume)) return Result::unsupported;
    v = volume_;
    return Result::ok;
  }
  Result set_pan(std::int32_t p) final {
    if (Result r = check_pan(caps(), p); r != Result::ok) return r;
    apply_pan(p);
    pan_ = p;
    return Result::ok;
  }
  Result pan(std::int32_t& p) const final {
    if (!(caps() & caps_ctrl_pan)) return Result::unsupported;
    p = pan_;
    return Result::ok;
  }
  // frequency_original plays at the wave's own rate again.
  Result set_frequency(std::uint32_t hz) final {
    if (Result r = check_frequency(caps(), hz); r != Result::ok) return r;
    const std::uint32_t playback = hz == frequency_original ? format().samples_per_sec : hz;
    apply_frequency(hz, playback);
    frequency_ = playback;
    return Result::ok;
  }
  Result frequency(std::uint32_t& hz) const final {
    if (!(caps() & caps_ctrl_frequency)) return Result::unsupported;
    hz = frequency_;
    return Result::ok;
  }

 protected:
  using Buffer::Buffer;

  virtual void apply_volume(std::int32_t hundredths_db) = 0;
  virtual void apply_pan(std::int32_t pan) = 0;
  // `requested` as given to set_frequency, `playback` the rate it stands for.
  virtual void apply_frequency(std::uint32_t requested, std::uint32_t playback) = 0;

  // The sample rate the buffer plays at.
  std::uint32_t playback_hz() const { return frequency_; }

 private:
  std::int32_t volume_ = 0;
  std::int32_t pan_ = 0;
  std::uint32_t frequency_ = format().samples_per_sec;
};

}  // namespace snd::detail
