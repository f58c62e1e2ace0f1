// DS_Engine: the program's sound object.  Nine numbered channels (1 to 9),
// each holding one wave file ready to play, over the platform's sound
// device.  The tutorial's voice uses channel 9.
//
// Failures follow three rules: "ignored" operations swallow a device failure
// and return normally, "raised" ones throw rt::RuntimeError, and the loader
// and the echo end quietly.  No operation reaches outside channels 1 to 9:
// a channel number out of range raises run-time error 9 where the operation
// raises, and does nothing elsewhere.  A channel counts as loaded while it
// holds a buffer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sound/sound.h"

namespace nc::extras {

class DS_Engine {
 public:
  using DeviceFactory = std::function<std::unique_ptr<snd::Device>()>;
  static constexpr int kChannels = 9;
  // Static buffer with frequency, pan and volume control (226).
  static constexpr std::uint32_t kBufferCaps =
      snd::caps_static | snd::caps_ctrl_frequency | snd::caps_ctrl_pan | snd::caps_ctrl_volume;

  explicit DS_Engine(DeviceFactory factory = snd::open_default_device);
  ~DS_Engine();
  DS_Engine(const DS_Engine&) = delete;
  DS_Engine& operator=(const DS_Engine&) = delete;

  // The device on first use (raised when none opens); every call sets the
  // priority cooperative level for the window.
  void Initialize_Engine(std::uintptr_t window);
  // Releases every buffer, then the device.
  void Terminate_Engine();

  // Replaces the channel's sound by the wave file, in the file's own format;
  // a file that is missing or unreadable leaves the channel empty.
  void LoadWavToChannel(std::int16_t channel, const std::string& path);
  void ClearBuffer(std::int16_t channel);
  void PlayDXSound(std::int16_t channel, bool looping);
  void StopDXSound(std::int16_t channel);
  // Up to three delayed copies; `echoes` capped at 3 and a `delay_ms` of 0
  // taken as 50, both written back.  The waits let window events run.
  void PlayEcho(std::int16_t channel, std::int16_t& echoes, std::int16_t& delay_ms);

  void SetFrequency(std::int16_t channel, std::int32_t hz);
  std::int32_t GetFrequency(std::int16_t channel);
  void SetVolume(std::int16_t channel, std::int32_t volume);
  std::int32_t GetVolume(std::int16_t channel);
  void SetPan(std::int16_t channel, std::int32_t pan);
  std::int32_t GetPan(std::int16_t channel);
  // SetVolume without the loaded check (an empty channel still does nothing).
  void ChangeVolume(std::int16_t channel, std::int16_t volume);

  // "headphone", "stereo", "mono", "surround", "quad" in any case; any
  // other word is stereo.
  void SetSpeakerConfig(std::string_view word);
  // "Speakers are set to: [Stereo]" and the like; empty for an unknown value.
  std::string GetSpeakerConfig();

  // "0" to "10": the highest level whose threshold the volume reaches; empty
  // below -10000.
  static std::string GetReadableVolume(std::int32_t volume);
  // Blocks for the time (on the program clock).
  static void Pause(std::int32_t ms);

  // Inspection.
  bool loaded(std::int16_t channel) const;
  const snd::Buffer* buffer(std::int16_t channel) const;
  snd::Device* device() const { return device_.get(); }

 private:
  struct SoundChannel {
    std::unique_ptr<snd::Buffer> buffer;
    std::array<std::unique_ptr<snd::Buffer>, 3> echoes;
  };
  // The channel's entry, or null when out of 1 to 9 (raising 9 first when
  // `raise` is set).
  SoundChannel* slot(std::int16_t channel, bool raise);
  SoundChannel* loaded_slot(std::int16_t channel, bool raise);
  snd::Device& live_device();

  DeviceFactory factory_;
  std::unique_ptr<snd::Device> device_;
  std::array<SoundChannel, kChannels> channels_;
};

// The program's one engine, made on first use with the device factory in
// force then (the default output unless a test set another).
DS_Engine& sound_engine();
void set_sound_device_factory(DS_Engine::DeviceFactory factory);
// Terminates and forgets the engine (program end, and between tests).
void release_sound_engine();

}  // namespace nc::extras
