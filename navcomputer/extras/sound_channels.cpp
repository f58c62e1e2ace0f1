#include "navcomputer/extras/sound_channels.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/runtime/errors.h"
#include "platform/runtime/fixed_text.h"
#include "platform/sound/wave_file.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/services.h"
#include "platform/winsys/timers.h"

namespace nc::extras {

namespace {

// A device failure passed on to the caller.
[[noreturn]] void raise_failure(snd::Result r) { throw rt::RuntimeError(rt::err_invalid_call, snd::to_string(r)); }

void check(snd::Result r) {
  if (r != snd::Result::ok) raise_failure(r);
}

// Waits `ms` from `from` on the program clock, letting window events and
// timers run between the polls.
void wait_with_events(std::uint32_t from, std::uint32_t ms) {
  while (ws::GetTickCount() - from < ms) {
    ws::pump_events();
    if (ws::virtualClock()) {
      ws::AdvanceClock(1);
    } else {
      ws::AdvanceClock(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

DS_Engine::DeviceFactory& factory_slot() {
  static DS_Engine::DeviceFactory f;
  return f;
}

std::unique_ptr<DS_Engine>& engine_slot() {
  static std::unique_ptr<DS_Engine> e;
  return e;
}

}  // namespace

DS_Engine::DS_Engine(DeviceFactory factory) : factory_(std::move(factory)) {}

DS_Engine::~DS_Engine() {
  try {
    Terminate_Engine();
  } catch (...) {
  }
}

DS_Engine::SoundChannel* DS_Engine::slot(std::int16_t channel, bool raise) {
  if (channel >= 1 && channel <= kChannels) return &channels_[static_cast<std::size_t>(channel - 1)];
  if (raise) rt::raise_subscript();
  return nullptr;
}

DS_Engine::SoundChannel* DS_Engine::loaded_slot(std::int16_t channel, bool raise) {
  // Above 9 the channel guard already turns the call away; below 1 only an
  // operation that raises reports the bad number.
  SoundChannel* c = slot(channel, raise && channel < 1);
  return c && c->buffer ? c : nullptr;
}

snd::Device& DS_Engine::live_device() {
  if (!device_) throw rt::RuntimeError(91, "no sound device");
  return *device_;
}

void DS_Engine::Initialize_Engine(std::uintptr_t window) {
  if (!device_) {
    device_ = factory_ ? factory_() : nullptr;
    if (!device_) raise_failure(snd::Result::no_driver);
  }
  check(device_->set_cooperative_level(window, snd::coop_priority));
}

void DS_Engine::Terminate_Engine() {
  for (SoundChannel& c : channels_) {
    c.buffer.reset();
    for (auto& e : c.echoes) e.reset();
  }
  device_.reset();
}

void DS_Engine::LoadWavToChannel(std::int16_t channel, const std::string& path) {
  SoundChannel& c = *slot(channel, true);
  c.buffer.reset();
  if (!device_) return;
  std::string why;
  const std::optional<snd::WaveFile> wave = snd::read_wave_file(path, &why);
  if (!wave) {
    // A file that is there but no wave is named once; the channel stays silent.
    static std::set<std::string> told;
    if (why != "no such file" && told.insert(path).second)
      std::fprintf(stderr, "Navcomputer: sound not loaded: %s\n", ws::file_failure(path, why).c_str());
    return;
  }
  std::unique_ptr<snd::Buffer> b;
  if (device_->create_filled(wave->format, wave->data, kBufferCaps, b) != snd::Result::ok || !b) return;
  b->set_label(std::filesystem::path(path).stem().string());
  c.buffer = std::move(b);
}

void DS_Engine::ClearBuffer(std::int16_t channel) {
  if (SoundChannel* c = loaded_slot(channel, true)) c->buffer.reset();
}

void DS_Engine::PlayDXSound(std::int16_t channel, bool looping) {
  SoundChannel* c = slot(channel, true);
  if (!c->buffer) return;
  std::uint32_t status = 0;
  (void)c->buffer->status(status);
  (void)c->buffer->set_position(0);
  (void)c->buffer->play(looping);
}

void DS_Engine::StopDXSound(std::int16_t channel) {
  if (SoundChannel* c = loaded_slot(channel, true)) check(c->buffer->stop());
}

void DS_Engine::PlayEcho(std::int16_t channel, std::int16_t& echoes, std::int16_t& delay_ms) {
  SoundChannel* c = loaded_slot(channel, false);
  if (!c || !device_) return;
  if (echoes > 3) echoes = 3;
  if (delay_ms == 0) delay_ms = 50;
  for (int e = 1; e <= echoes; ++e) {
    auto& copy = c->echoes[static_cast<std::size_t>(e - 1)];
    copy.reset();
    if (device_->duplicate(*c->buffer, copy) != snd::Result::ok || !copy) return;
    if (copy->play(false) != snd::Result::ok) return;
    const std::uint32_t noted = ws::GetTickCount();
    wait_with_events(noted, static_cast<std::uint32_t>(e * std::max<int>(delay_ms, 0)));
    // An event handler that ran meanwhile may have cleared the channel.
    if (!c->buffer || !device_) return;
  }
}

void DS_Engine::SetFrequency(std::int16_t channel, std::int32_t hz) {
  if (SoundChannel* c = loaded_slot(channel, false)) (void)c->buffer->set_frequency(static_cast<std::uint32_t>(hz));
}

std::int32_t DS_Engine::GetFrequency(std::int16_t channel) {
  std::uint32_t hz = 0;
  if (SoundChannel* c = loaded_slot(channel, false))
    if (c->buffer->frequency(hz) != snd::Result::ok) hz = 0;
  return static_cast<std::int32_t>(hz);
}

void DS_Engine::SetVolume(std::int16_t channel, std::int32_t volume) {
  if (SoundChannel* c = loaded_slot(channel, false)) (void)c->buffer->set_volume(volume);
}

std::int32_t DS_Engine::GetVolume(std::int16_t channel) {
  std::int32_t v = 0;
  if (SoundChannel* c = loaded_slot(channel, true)) check(c->buffer->volume(v));
  return v;
}

void DS_Engine::SetPan(std::int16_t channel, std::int32_t pan) {
  if (SoundChannel* c = loaded_slot(channel, true)) check(c->buffer->set_pan(pan));
}

std::int32_t DS_Engine::GetPan(std::int16_t channel) {
  std::int32_t p = 0;
  if (SoundChannel* c = loaded_slot(channel, true)) check(c->buffer->pan(p));
  return p;
}

void DS_Engine::ChangeVolume(std::int16_t channel, std::int16_t volume) {
  SoundChannel* c = slot(channel, false);
  if (c && c->buffer) (void)c->buffer->set_volume(volume);
}

void DS_Engine::SetSpeakerConfig(std::string_view word) {
  const std::string w = rt::to_lower(word);
  std::uint32_t config = snd::speaker_stereo;
  if (w == "headphone") config = snd::speaker_headphone;
  else if (w == "mono") config = snd::speaker_mono;
  else if (w == "surround") config = snd::speaker_surround;
  else if (w == "quad") config = snd::speaker_quad;
  check(live_device().set_speaker_config(config));
}

std::string DS_Engine::GetSpeakerConfig() {
  switch (live_device().speaker_config()) {
    case snd::speaker_headphone: return "Speakers are set to: [Headphone]";
    case snd::speaker_mono: return "Speakers are set to: [Mono]";
    case snd::speaker_quad: return "Speakers are set to: [Quadraphonic]";
    case snd::speaker_stereo: return "Speakers are set to: [Stereo]";
    case snd::speaker_surround: return "Speakers are set to: [Surround]";
    default: return "";
  }
}

std::string DS_Engine::GetReadableVolume(std::int32_t volume) {
  static constexpr std::int32_t kThresholds[] = {-10000, -3000, -2000, -1750, -1500,
                                                 -1250,  -1000, -750,  -500,  -250};
  if (volume >= 0) return "10";
  std::string level;
  for (int i = 0; i < 10; ++i)
    if (volume >= kThresholds[i]) level = std::to_string(i);
  return level;
}

void DS_Engine::Pause(std::int32_t ms) {
  if (ms > 0) ws::Sleep(static_cast<std::uint32_t>(ms));
}

bool DS_Engine::loaded(std::int16_t channel) const { return buffer(channel) != nullptr; }

const snd::Buffer* DS_Engine::buffer(std::int16_t channel) const {
  if (channel < 1 || channel > kChannels) return nullptr;
  return channels_[static_cast<std::size_t>(channel - 1)].buffer.get();
}

DS_Engine& sound_engine() {
  if (!engine_slot()) {
    DS_Engine::DeviceFactory f = factory_slot() ? factory_slot() : DS_Engine::DeviceFactory(snd::open_default_device);
    engine_slot() = std::make_unique<DS_Engine>(std::move(f));
  }
  return *engine_slot();
}

void set_sound_device_factory(DS_Engine::DeviceFactory factory) { factory_slot() = std::move(factory); }

void release_sound_engine() { engine_slot().reset(); }

}  // namespace nc::extras
