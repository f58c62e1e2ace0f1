#pragma once
// A sound folder of small waves (every resource id and every file the
// player loads), a recording device handed out through the device source,
// recorded boxes and the fake simulator, for one test.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gaugepack/core/tests/fakes.h"
#include "platform/sound/recording_device.h"
#include "platform/winsys/services.h"

namespace gp::test {

class SoundRig {
 public:
  SoundRig();
  ~SoundRig();
  SoundRig(const SoundRig&) = delete;
  SoundRig& operator=(const SoundRig&) = delete;

  // Options and DC ESS on: every gate open.
  void open_all_gates();
  // Loads the sounds as the MSND post-install does.
  void init();
  // One post-update.
  void step();
  // Moves the device clock on.
  void advance_ms(std::uint32_t ms) { device.advance_ms(ms); }

  // Writes a wave of `frames` 16-bit mono frames at 10000 Hz (1 ms = 10 frames).
  void write_wave(const std::filesystem::path& relative, std::uint32_t frames = 1000);
  void remove(const std::filesystem::path& relative);
  // Starts of the buffers labelled so since the last clear.
  int starts(const std::string& label) const { return device.starts(label); }
  std::vector<std::string> box_texts() const;

  Rig rig;
  snd::RecordingDevice device;
  bool device_fails = false;
  std::filesystem::path root;
  ws::ScopedRecordingServices boxes;

 private:
  snd::DeviceSource previous_;
};

}  // namespace gp::test
