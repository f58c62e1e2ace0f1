#include <cstddef>
#include <cstdint>

#include "platform/sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size);
  if (auto w = snd::parse_wave(image)) {
    volatile std::size_t sum = 0;
    for (std::byte b : w->data) sum = sum + static_cast<std::size_t>(b);
  }
  return 0;
}
