/*
 * Builds a temporary tree of small generated waves from the player's own slot table, then points
 * the player's folders and the device source at it. The player, folders, device source and request
 * counters are shared by the whole process, so the constructor redirects them and the destructor
 * puts them back. Tests set options and change files between construction and init, which loads
 * the sounds.
 */
#include "gaugepack/sound/tests/sound_fixture.h"

#include <unistd.h>

#include <fstream>

#include "gaugepack/core/sound_requests.h"
#include "gaugepack/sound/callouts.h"
#include "gaugepack/sound/sound_player.h"
#include "platform/sound/wave_file.h"

namespace gp::test {

namespace fs = std::filesystem;

SoundRig::SoundRig() {
  static int counter = 0;
  // The process id and the counter keep parallel runs and several rigs in one test apart.
  root = fs::temp_directory_path() / ("gp_sound_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::remove_all(root);
  for (const SoundSlotInfo& s : kSoundTable) {
    if (s.source == SoundSource::resource) write_wave("res/WAVE/" + std::to_string(s.resource_id) + ".wav");
    // Drops the 12 characters of "Sound\Zelta\", leaving the bare file name for a path with the
    // host's separators.
    if (s.source == SoundSource::file) write_wave(fs::path("sim/Sound/Zelta") / (std::string(s.path).substr(12)));
  }
  for (const char* accent : {"dt_", "us_", "uk_", ""})
    for (int slot = kSndFlapsUp; slot < kSoundSlotCount; ++slot)
      write_wave(fs::path("sim/Sound/Zelta") / (std::string("ZELTA_") + accent + kSoundTable[slot].path));
  set_sound_folders({root / "res", root / "sim"});
  previous_ = snd::set_device_source([this]() -> std::unique_ptr<snd::Device> {
    // Read at each request for a device, so a test can set the flag after construction.
    if (device_fails) return nullptr;
    return std::make_unique<snd::ForwardingDevice>(device);
  });
  sound_requests.fill(0);
  gpws_latches = GpwsLatches{};
}

SoundRig::~SoundRig() {
  // The player lets go of its sounds first, while the recording device they play on still exists.
  sound_release();
  snd::set_device_source(std::move(previous_));
  set_sound_folders({});
  sound_requests.fill(0);
  gpws_latches = GpwsLatches{};
  fs::remove_all(root);
}

void SoundRig::open_all_gates() {
  state.opt_cockpit_sounds = state.opt_gpws = state.opt_tcas = state.opt_altitude_callouts = true;
  state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
}

void SoundRig::init() { sound_init(0x77, 0x1000); }
void SoundRig::step() { sound_player_step(); }

void SoundRig::write_wave(const fs::path& relative, std::uint32_t frames) {
  const fs::path path = root / relative;
  fs::create_directories(path.parent_path());
  // Two bytes for each 16-bit mono frame.
  std::vector<std::byte> pcm(frames * 2);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::byte>(i * 7);
  const auto image = snd::make_wave(snd::WaveFormat::pcm(1, 10000, 16), pcm);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                              static_cast<std::streamsize>(image.size()));
}

void SoundRig::remove(const fs::path& relative) { fs::remove(root / relative); }

std::vector<std::string> SoundRig::box_texts() const {
  std::vector<std::string> out;
  for (const auto& b : const_cast<ws::ScopedRecordingServices&>(boxes)->boxes()) out.push_back(b.text);
  return out;
}

}  // namespace gp::test
