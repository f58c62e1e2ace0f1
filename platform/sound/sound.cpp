#include "platform/sound/sound.h"

#include <cmath>

namespace snd {

const char* to_string(Result r) {
  switch (r) {
    case Result::ok: return "ok";
    case Result::invalid_param: return "invalid parameter";
    case Result::bad_format: return "bad format";
    case Result::no_driver: return "no driver";
    case Result::buffer_lost: return "buffer lost";
    case Result::out_of_memory: return "out of memory";
    case Result::unsupported: return "control not available";
  }
  return "?";
}

WaveFormat WaveFormat::pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  WaveFormat f;
  f.format_tag = 1;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.bits_per_sample = bits;
  f.block_align = static_cast<std::uint16_t>(channels * (bits / 8));
  f.avg_bytes_per_sec = rate * f.block_align;
  return f;
}

std::uint32_t WaveFormat::frame_bytes() const { return std::uint32_t{channels} * (bits_per_sample / 8u); }

bool WaveFormat::playable() const {
  return format_tag == 1 && (channels == 1 || channels == 2) && (bits_per_sample == 8 || bits_per_sample == 16) &&
         samples_per_sec >= frequency_min && samples_per_sec <= frequency_max;
}

Result Device::set_cooperative_level(std::uintptr_t, int level) {
  if (level < coop_normal || level > 3) return Result::invalid_param;
  coop_level_ = level;
  return Result::ok;
}

Result Device::set_speaker_config(std::uint32_t config) {
  if (config < speaker_headphone || config > 6) return Result::invalid_param;
  speaker_config_ = config;
  return Result::ok;
}

Result Device::create_filled(const WaveFormat& format, std::span<const std::byte> pcm, std::uint32_t caps,
                             std::unique_ptr<Buffer>& out) {
  std::unique_ptr<Buffer> b;
  if (pcm.size() > 0xFFFFFFFFu) return Result::invalid_param;
  Result r = create_buffer(format, static_cast<std::uint32_t>(pcm.size()), caps, b);
  if (r != Result::ok) return r;
  r = b->write(pcm, 0);
  if (r != Result::ok) return r;
  out = std::move(b);
  return Result::ok;
}

double volume_to_gain(std::int32_t hundredths_db) {
  if (hundredths_db <= volume_min) return 0.0;
  if (hundredths_db >= volume_max) return 1.0;
  return std::pow(10.0, hundredths_db / 2000.0);
}

}  // namespace snd
