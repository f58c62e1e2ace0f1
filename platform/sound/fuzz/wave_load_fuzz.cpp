// Loads arbitrary bytes as a wave file the way the programs do: written to a
// file, read back through the wave reader, then a buffer made of the format
// and filled with the samples, played, moved and read out.  Beyond memory
// safety, nothing may divide by zero or overflow on a format that claims no
// channels, no bytes per frame or absurd rates.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sound/recording_device.h"
#include "platform/sound/wave_file.h"

namespace {

// The wave file of this run, removed when the run ends.
const std::filesystem::path& wave_path() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("wave_load_fuzz_" + std::to_string(::getpid()) + ".wav");
  // Registered after the path exists, so it runs before the path goes.
  static const bool removed_at_exit = (std::atexit([] {
    std::error_code ec;
    std::filesystem::remove(wave_path(), ec);
  }), true);
  (void)removed_at_exit;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& file = wave_path();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::optional<snd::WaveFile> wave = snd::read_wave_file(file);
  if (!wave) return 0;
  snd::RecordingDevice device;
  std::unique_ptr<snd::Buffer> buffer;
  if (device.create_filled(wave->format, wave->data, 0, buffer) != snd::Result::ok || !buffer) return 0;
  (void)buffer->play(false);
  device.advance_ms(50);
  std::uint32_t status = 0;
  (void)buffer->status(status);
  (void)buffer->set_position(static_cast<std::uint32_t>(wave->data.size() / 2));
  (void)buffer->play(true);
  device.advance_ms(1000);
  (void)buffer->status(status);
  std::unique_ptr<snd::Buffer> copy;
  (void)device.duplicate(*buffer, copy);
  return 0;
}
