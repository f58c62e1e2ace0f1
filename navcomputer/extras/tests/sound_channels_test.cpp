// The sound channels on a recording device: speaker words, the echo's
// timing on the virtual clock, empty and failed channels, one device for
// the run, and the channel guards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "navcomputer/extras/sound_channels.h"
#include "platform/runtime/errors.h"
#include "platform/sound/recording_device.h"
#include "platform/sound/wave_file.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/services.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/tests/special_files.h"

namespace nc::extras {
namespace {

using Op = snd::SoundEvent::Op;

// Gives the engine a device that passes its calls on to a recorder owned by the fixture. The
// recorder is declared before the engine and so is destroyed after it, and its event list stays
// readable even once the engine has dropped its device.
struct SoundChannels : ::testing::Test {
  snd::RecordingDevice device;
  DS_Engine engine{[this] { return std::make_unique<snd::ForwardingDevice>(device); }};
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sound_channels_" + std::to_string(::getpid()));
  std::string wave;

  void SetUp() override {
    // Echo waits then pass in virtual time, which makes the tick counts exact. TearDown must
    // restore the real clock, since the setting outlasts the fixture.
    ws::useVirtualClock();
    std::filesystem::create_directories(dir);
    wave = (dir / "voice.wav").string();
    const std::vector<std::byte> pcm(2205 * 2, std::byte{0});  // 0.1 s at 22050 Hz, 16 bits
    const auto image = snd::make_wave(snd::WaveFormat::pcm(1, 22050, 16), pcm);
    std::ofstream(wave, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    engine.Initialize_Engine(0);
  }
  void TearDown() override {
    // With an error code, a failed removal doesn't throw, and the real clock is still restored.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ws::useRealClock();
  }
  // Gives the number of the runtime error that the call raises, or 0 if it raises none. Exceptions
  // of other types pass through and fail the test.
  static int raised(const std::function<void()>& f) {
    try {
      f();
    } catch (const rt::RuntimeError& e) {
      return e.number();
    }
    return 0;
  }
};

TEST_F(SoundChannels, SpeakerWordsAndTexts) {
  struct Case {
    const char* word;
    std::uint32_t config;
    const char* text;
  } cases[] = {{"STEREO", 4, "Speakers are set to: [Stereo]"}, {"Quad", 3, "Speakers are set to: [Quadraphonic]"},
               {"foo", 4, "Speakers are set to: [Stereo]"}, {"headphone", 1, "Speakers are set to: [Headphone]"},
               {"Surround", 5, "Speakers are set to: [Surround]"}, {"mono", 2, "Speakers are set to: [Mono]"}};
  // Words match in upper, lower or mixed case, and an unknown one selects stereo. "foo" comes
  // after "Quad" on purpose of order: the setting has to go from 3 to 4, so it can't simply have
  // been left alone.
  for (const Case& c : cases) {
    engine.SetSpeakerConfig(c.word);
    EXPECT_EQ(engine.device()->speaker_config(), c.config) << c.word;
    EXPECT_EQ(engine.GetSpeakerConfig(), c.text) << c.word;
  }
  // Set on the device directly, because 6 is outside the 1 to 5 that the words give. The engine
  // has no name for it and returns an empty text.
  ASSERT_EQ(engine.device()->set_speaker_config(6), snd::Result::ok);
  EXPECT_EQ(engine.GetSpeakerConfig(), "");
}

// The copies start at 0, 50 and 150 ms and the call returns at 300, so the waits are 50, 100 and
// 150 ms: the delay times 1, 2 and 3.
TEST_F(SoundChannels, EchoPlaysThreeCopiesAt0And50And150Ms) {
  engine.LoadWavToChannel(3, wave);
  // A window timer notes how many copies played so far:
  // it runs while the echo waits.
  std::vector<std::pair<std::uint32_t, int>> seen;
  const std::uint32_t t0 = ws::GetTickCount();
  const ws::UINT_PTR timer = ws::SetTimer(0, 0, 1, [&](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t) {
    seen.emplace_back(ws::GetTickCount() - t0, device.count(Op::play));
  });
  // Both are passed by reference and come back corrected: 5 echoes become 3, and a delay of 0
  // becomes 50.
  std::int16_t echoes = 5, delay = 0;
  engine.PlayEcho(3, echoes, delay);
  // The callback refers to locals of this test, so the timer must be gone before they are.
  ws::KillTimer(0, timer);
  EXPECT_EQ(echoes, 3);
  EXPECT_EQ(delay, 50);
  EXPECT_EQ(device.count(Op::duplicate), 3);
  EXPECT_EQ(device.count(Op::play), 3);
  // Window timers run at least every 10 ms: the copies played so far at
  // the samples either side of 50 and 150 ms.
  auto plays_at = [&](std::uint32_t t) {
    for (const auto& [when, n] : seen)
      if (when == t) return n;
    // No sample at exactly that tick gives -1, which fails the comparison instead of passing
    // unnoticed.
    return -1;
  };
  EXPECT_EQ(plays_at(10), 1);
  EXPECT_EQ(plays_at(40), 1);
  EXPECT_EQ(plays_at(60), 2);
  EXPECT_EQ(plays_at(140), 2);
  EXPECT_EQ(plays_at(160), 3);
  // The last wait ends 150 ms after the third copy.
  EXPECT_EQ(ws::GetTickCount() - t0, 300u);
  // The channel's own buffer is not played.
  EXPECT_EQ(device.count(Op::play, snd::RecordingDevice::id_of(*engine.buffer(3))), 0);
}

// Whatever lies where a lesson's voice should be, the channel stays empty
// and the file is named once with the reason; nothing blocks or reads on.
TEST_F(SoundChannels, HostileWaveFilesAreNamedAndLeaveTheChannelEmpty) {
  const auto write = [](const std::filesystem::path& f, const std::string& bytes) {
    std::ofstream(f, std::ios::binary) << bytes;
  };
  std::string good;
  {
    std::ifstream in(wave, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string random(4096, '\0');
  // The same bytes in each run. The first is 13, so the data can't begin with the RIFF tag of a
  // wave file.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
  const struct {
    const char* kind;
    std::function<void(const std::filesystem::path&)> plant;
    const char* reason;
  } contents[] = {
      {"empty", [&](const auto& f) { write(f, ""); }, "is no wave file"},
      {"random", [&](const auto& f) { write(f, random); }, "is no wave file"},
      {"cut in its header", [&](const auto& f) { write(f, good.substr(0, 30)); }, "is cut short: its header gives"},
      {"oversized", [&](const auto& f) { write(f, good + std::string(snd::kWaveFileSizeLimit, '\0')); },
       "is too large ("},
  };
  // Indexing the array gives a reference to const; stripping both leaves the plain struct, which a
  // vector can hold.
  std::vector<std::remove_cvref_t<decltype(contents[0])>> cases;
  // The lambda keeps a reference to the table's element, not to a loop copy, so it stays valid
  // when it is called in the later loop.
  for (const auto& c : test_files::kSpecialCases)
    cases.push_back({c.kind, [&c](const auto& f) { ASSERT_TRUE(test_files::plant(c.special, f)); }, c.reason});
  cases.insert(cases.end(), std::begin(contents), std::end(contents));
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto file = dir / ("hostile" + std::to_string(++n) + ".wav");
    c.plant(file);
    // A good sound goes in first, so an empty channel afterwards shows that the failed load
    // cleared it.
    engine.LoadWavToChannel(6, wave);
    ::testing::internal::CaptureStderr();
    engine.LoadWavToChannel(6, file.string());
    // The second load of the same file must add nothing to stderr. The count is kept apart by
    // giving each case its own file name.
    engine.LoadWavToChannel(6, file.string());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(engine.loaded(6));
    EXPECT_NE(said.find(file.filename().string() + "\": " + c.reason), std::string::npos) << said;
    // The first line break is also the last character, so exactly one line was written. On empty
    // output both sides would be equal too, so this check needs the one above it.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // once
  }
}

TEST_F(SoundChannels, EmptyAndFailedChannelsDoNothing) {
  // On a channel that was never loaded these calls must return without reaching the device, hence
  // the empty event list.
  engine.ClearBuffer(4);
  engine.StopDXSound(4);
  engine.PlayDXSound(4, false);
  EXPECT_TRUE(device.events().empty());

  engine.LoadWavToChannel(4, wave);
  ASSERT_TRUE(engine.loaded(4));
  EXPECT_EQ(engine.buffer(4)->format().samples_per_sec, 22050u);  // the file's own format
  // A load that fails doesn't leave the previous sound in place: channel 4 was loaded just before
  // and is now empty.
  engine.LoadWavToChannel(4, (dir / "missing.wav").string());
  EXPECT_FALSE(engine.loaded(4));
  // Here the file is good and the device refuses the buffer. The load still raises nothing and
  // leaves channel 5 empty.
  device.fail_creates(snd::Result::out_of_memory);
  engine.LoadWavToChannel(5, wave);
  EXPECT_FALSE(engine.loaded(5));
  // Drops the events of the loads above, so that the list shows only what the next calls do.
  device.clear_events();
  engine.PlayDXSound(4, false);
  engine.StopDXSound(4);
  engine.ClearBuffer(4);
  EXPECT_EQ(engine.GetVolume(4), 0);
  EXPECT_TRUE(device.events().empty());
}

TEST_F(SoundChannels, OneDeviceForTheRunKeepsItsBuffers) {
  engine.LoadWavToChannel(9, wave);
  const snd::Device* first = engine.device();
  const snd::Buffer* buffer = engine.buffer(9);
  // A second call, even with another argument, keeps the device and the loaded buffers. Only
  // Terminate_Engine below lets them go.
  engine.Initialize_Engine(42);
  EXPECT_EQ(engine.device(), first);
  EXPECT_EQ(engine.buffer(9), buffer);
  EXPECT_EQ(engine.device()->cooperative_level(), snd::coop_priority);
  engine.PlayDXSound(9, true);
  EXPECT_EQ(device.events().back().op, Op::play);
  EXPECT_EQ(device.events().back().value, 1);  // looping
  engine.Terminate_Engine();
  EXPECT_FALSE(engine.loaded(9));
  EXPECT_EQ(engine.device(), nullptr);
}

TEST_F(SoundChannels, ControlsAndChannelGuards) {
  engine.LoadWavToChannel(2, wave);
  engine.SetVolume(2, -500);
  engine.SetPan(2, 1200);
  engine.SetFrequency(2, 11025);
  EXPECT_EQ(engine.GetVolume(2), -500);
  EXPECT_EQ(engine.GetPan(2), 1200);
  EXPECT_EQ(engine.GetFrequency(2), 11025);
  engine.ChangeVolume(2, -700);
  EXPECT_EQ(engine.GetVolume(2), -700);
  engine.SetVolume(2, 5);  // out of range: the failure is swallowed
  EXPECT_EQ(engine.GetVolume(2), -700);
  // Pan treats a bad value differently from volume: it raises an error, where volume keeps its
  // last value of -700 quietly.
  EXPECT_EQ(raised([&] { engine.SetPan(2, 20000); }), rt::err_invalid_call);

  // Loading accepts channels 1 to 9, and 0 and 10 raise a subscript error.
  EXPECT_EQ(raised([&] { engine.LoadWavToChannel(0, wave); }), rt::err_subscript);
  EXPECT_EQ(raised([&] { engine.PlayDXSound(0, false); }), rt::err_subscript);
  EXPECT_EQ(raised([&] { engine.LoadWavToChannel(10, wave); }), rt::err_subscript);
  EXPECT_EQ(raised([&] { engine.StopDXSound(-1); }), rt::err_subscript);
  // Frequency and echo calls ignore a bad channel, and reading its frequency gives 0. Stopping
  // channel 10 is quiet as well, although stopping -1 raises an error above.
  for (std::int16_t ch : {0, 10, -3}) {
    EXPECT_EQ(raised([&] { engine.SetFrequency(ch, 8000); }), 0) << ch;
    EXPECT_EQ(raised([&] { engine.StopDXSound(10); }), 0);
    EXPECT_EQ(engine.GetFrequency(ch), 0);
    std::int16_t n = 2, d = 10;
    EXPECT_EQ(raised([&] { engine.PlayEcho(ch, n, d); }), 0);
  }
}

// Neighbouring cases sit on either side of a step: -3001 gives "0" and -3000 gives "1", -251 gives
// "8" and -250 gives "9". Only full volume, 0, reads "10" here, and a value below -10000 gives an
// empty text.
TEST(SoundChannelsVolume, ReadableLevels) {
  struct Case {
    std::int32_t volume;
    const char* level;
  } cases[] = {{-10001, ""}, {-10000, "0"}, {-3001, "0"}, {-3000, "1"}, {-1800, "2"}, {-1750, "3"},
               {-251, "8"},  {-250, "9"},   {-1, "9"},     {0, "10"}};
  for (const Case& c : cases) EXPECT_EQ(DS_Engine::GetReadableVolume(c.volume), c.level) << c.volume;
}

}  // namespace
}  // namespace nc::extras
