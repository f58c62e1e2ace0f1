#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sound/recording_device.h"
#include "platform/sound/sound.h"

namespace snd {
namespace {

// No sound card here: OpenAL's null output, chosen before the library starts.
const bool kNullOutput = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

// A short click: a decaying 2 kHz burst, 16-bit mono 22050 Hz.
std::vector<std::byte> click() {
  std::vector<std::byte> pcm;
  for (int i = 0; i < 441; ++i) {
    const double s = std::sin(2 * 3.141592653589793 * 2000 * i / 22050.0) * std::exp(-i / 80.0);
    const auto v = static_cast<std::int16_t>(s * 20000);
    pcm.push_back(static_cast<std::byte>(v & 0xFF));
    pcm.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
  }
  return pcm;
}

TEST(OpenAlDevice, PlaysAClickOnceAndInALoopAndRestoresALostBuffer) {
  Result why = Result::invalid_param;
  auto dev = open_openal_device(&why);
  ASSERT_TRUE(dev) << to_string(why);
  EXPECT_EQ(why, Result::ok);

  std::unique_ptr<Buffer> buf;
  ASSERT_EQ(dev->create_filled(WaveFormat::pcm(1, 22050, 16), click(), caps_default, buf), Result::ok);
  EXPECT_EQ(buf->set_volume(-300), Result::ok);
  EXPECT_EQ(buf->set_pan(-5000), Result::ok);
  EXPECT_EQ(buf->set_frequency(11025), Result::ok);
  EXPECT_EQ(buf->play(false), Result::ok);

  ASSERT_EQ(buf->play(true), Result::ok);
  std::uint32_t s = 0;
  ASSERT_EQ(buf->status(s), Result::ok);
  EXPECT_EQ(s, status_playing | status_looping);
  ASSERT_EQ(buf->stop(), Result::ok);
  ASSERT_EQ(buf->status(s), Result::ok);
  EXPECT_EQ(s & status_playing, 0u);
  ASSERT_EQ(buf->set_position(0), Result::ok);

  std::unique_ptr<Buffer> dup;
  ASSERT_EQ(dev->duplicate(*buf, dup), Result::ok);
  EXPECT_EQ(dup->play(false), Result::ok);

  buf->force_lost();
  ASSERT_EQ(buf->status(s), Result::ok);
  EXPECT_EQ(s, status_lost);
  EXPECT_EQ(buf->play(false), Result::buffer_lost);
  ASSERT_EQ(buf->restore(), Result::ok);
  ASSERT_EQ(buf->write(click()), Result::ok);
  EXPECT_EQ(buf->play(false), Result::ok);
}

TEST(OpenAlDevice, RejectsWhatItCannotPlay) {
  auto dev = open_openal_device();
  ASSERT_TRUE(dev);
  std::unique_ptr<Buffer> buf;
  EXPECT_EQ(dev->create_buffer(WaveFormat::pcm(3, 22050, 16), 600, caps_default, buf), Result::bad_format);
  EXPECT_EQ(dev->create_buffer(WaveFormat::pcm(1, 22050, 16), 0, caps_default, buf), Result::invalid_param);
  // A wave cut inside a frame still plays.
  ASSERT_EQ(dev->create_buffer(WaveFormat::pcm(2, 22050, 16), 7, caps_default, buf), Result::ok);
  EXPECT_EQ(buf->play(false), Result::ok);
}

}  // namespace
}  // namespace snd

namespace snd {
namespace {

TEST(DefaultDevice, AlwaysGivesAnOutput) {
  ASSERT_TRUE(kNullOutput);
  auto dev = open_default_device();
  ASSERT_TRUE(dev);
  std::unique_ptr<Buffer> buf;
  EXPECT_EQ(dev->create_filled(WaveFormat::pcm(1, 22050, 16), click(), caps_default, buf), Result::ok);
}

TEST(SilentDevice, RunsOnTheRealClock) {
  RecordingDevice dev(RecordingDevice::Clock::real_time);
  std::unique_ptr<Buffer> buf;
  ASSERT_EQ(dev.create_filled(WaveFormat::pcm(1, 22050, 16), click(), caps_default, buf), Result::ok);
  ASSERT_EQ(buf->play(true), Result::ok);
  dev.advance_ms(25);  // also moves a real-time clock on
  std::uint32_t pos = 0;
  ASSERT_EQ(buf->position(pos), Result::ok);
  EXPECT_GT(pos, 0u);
}

}  // namespace
}  // namespace snd
