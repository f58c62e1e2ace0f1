#include "platform/sound/recording_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace snd {
namespace {

// 100 ms of 16-bit mono at 22050 Hz: 4410 bytes.
constexpr std::uint32_t kSize = 4410;

class RecordingDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::byte> pcm(kSize, std::byte{0x11});
    ASSERT_EQ(dev.create_filled(WaveFormat::pcm(1, 22050, 16), pcm, caps_default, buf), Result::ok);
  }
  std::uint32_t status() const {
    std::uint32_t s = 0;
    EXPECT_EQ(buf->status(s), Result::ok);
    return s;
  }
  std::uint32_t position() const {
    std::uint32_t p = 0;
    EXPECT_EQ(buf->position(p), Result::ok);
    return p;
  }
  RecordingDevice dev;
  std::unique_ptr<Buffer> buf;
};

TEST_F(RecordingDeviceTest, OneShotPlaysToItsEndAndIsIdleAtTheStartAgain) {
  ASSERT_EQ(buf->play(false), Result::ok);
  EXPECT_EQ(status(), status_playing);
  dev.advance_ms(50);
  EXPECT_EQ(status(), status_playing);
  EXPECT_EQ(position(), 2204u);  // 50 ms of 44100 bytes/s, whole frames
  dev.advance_ms(60);
  EXPECT_EQ(status(), 0u);
  EXPECT_EQ(position(), 0u);
}

TEST_F(RecordingDeviceTest, LoopKeepsPlayingUntilStoppedAndStopKeepsThePosition) {
  ASSERT_EQ(buf->play(true), Result::ok);
  dev.advance_ms(1030);
  EXPECT_EQ(status(), status_playing | status_looping);
  EXPECT_EQ(position(), 1322u);  // 30 ms into the tenth pass
  ASSERT_EQ(buf->stop(), Result::ok);
  dev.advance_ms(500);
  EXPECT_EQ(status(), 0u);
  EXPECT_EQ(position(), 1322u);
  ASSERT_EQ(buf->set_position(0), Result::ok);
  EXPECT_EQ(position(), 0u);
  EXPECT_EQ(dev.count(SoundEvent::Op::stop), 1);
}

TEST_F(RecordingDeviceTest, PlayOnAPlayingBufferChangesOnlyTheLoopMode) {
  ASSERT_EQ(buf->play(true), Result::ok);
  dev.advance_ms(40);
  ASSERT_EQ(buf->play(false), Result::ok);
  EXPECT_EQ(status(), status_playing);
  dev.advance_ms(59);  // the one remaining pass ends after 60 ms
  EXPECT_EQ(status(), status_playing);
  dev.advance_ms(2);
  EXPECT_EQ(status(), 0u);
}

TEST_F(RecordingDeviceTest, LostBufferRefusesToPlayUntilRestoredAndRefilled) {
  buf->force_lost();
  EXPECT_EQ(status(), status_lost);
  EXPECT_EQ(buf->play(false), Result::buffer_lost);
  std::vector<std::byte> pcm(kSize, std::byte{0x22});
  EXPECT_EQ(buf->write(pcm), Result::buffer_lost);
  ASSERT_EQ(buf->restore(), Result::ok);
  EXPECT_EQ(status(), 0u);
  ASSERT_EQ(buf->write(pcm), Result::ok);
  EXPECT_EQ(buf->play(false), Result::ok);
}

TEST_F(RecordingDeviceTest, DuplicateHasItsOwnPositionAndControls) {
  std::unique_ptr<Buffer> dup;
  ASSERT_EQ(dev.duplicate(*buf, dup), Result::ok);
  EXPECT_EQ(dup->size(), kSize);
  ASSERT_EQ(buf->play(true), Result::ok);
  std::uint32_t s = 0;
  ASSERT_EQ(dup->status(s), Result::ok);
  EXPECT_EQ(s, 0u);
  ASSERT_EQ(dup->set_volume(-600), Result::ok);
  std::int32_t v = 1;
  ASSERT_EQ(buf->volume(v), Result::ok);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(dev.count(SoundEvent::Op::duplicate, RecordingDevice::id_of(*dup)), 1);
}

TEST_F(RecordingDeviceTest, FrequencyChangesThePlayingSpeed) {
  ASSERT_EQ(buf->set_frequency(44100), Result::ok);
  ASSERT_EQ(buf->play(false), Result::ok);
  dev.advance_ms(51);
  EXPECT_EQ(status(), 0u);
  ASSERT_EQ(buf->set_frequency(frequency_original), Result::ok);
  std::uint32_t hz = 0;
  ASSERT_EQ(buf->frequency(hz), Result::ok);
  EXPECT_EQ(hz, 22050u);
}

TEST_F(RecordingDeviceTest, AFrequencyChangeWhilePlayingKeepsWhatPlayedAtTheOldRate) {
  ASSERT_EQ(buf->play(false), Result::ok);
  dev.advance_ms(20);
  ASSERT_EQ(buf->set_frequency(44100), Result::ok);
  EXPECT_EQ(position(), 882u);  // 20 ms at 44100 bytes/s
  dev.advance_ms(10);
  EXPECT_EQ(position(), 882u + 882u);  // 10 ms at twice the rate
}

TEST_F(RecordingDeviceTest, ControlRangesAreChecked) {
  struct Case {
    const char* what;
    Result got;
    Result want;
  };
  const Case cases[] = {
      {"volume min", buf->set_volume(volume_min), Result::ok},
      {"volume max", buf->set_volume(volume_max), Result::ok},
      {"volume above 0", buf->set_volume(1), Result::invalid_param},
      {"volume below min", buf->set_volume(-10001), Result::invalid_param},
      {"pan left", buf->set_pan(pan_left), Result::ok},
      {"pan beyond right", buf->set_pan(10001), Result::invalid_param},
      {"frequency too low", buf->set_frequency(99), Result::invalid_param},
      {"frequency max", buf->set_frequency(frequency_max), Result::ok},
      {"position past the end", buf->set_position(kSize), Result::invalid_param},
      {"write past the end", buf->write(std::vector<std::byte>(2), kSize - 1), Result::invalid_param},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(RecordingDevice, CreateRejectsFormatsThatCannotPlayAndHonoursMissingControls) {
  RecordingDevice dev;
  std::unique_ptr<Buffer> b;
  WaveFormat adpcm = WaveFormat::pcm(1, 22050, 16);
  adpcm.format_tag = 2;
  EXPECT_EQ(dev.create_buffer(adpcm, 100, caps_default, b), Result::bad_format);
  EXPECT_EQ(dev.create_buffer(WaveFormat::pcm(1, 22050, 24), 99, caps_default, b), Result::bad_format);
  EXPECT_EQ(dev.create_buffer(WaveFormat::pcm(2, 22050, 16), 7, caps_default, b), Result::ok);  // part frame
  EXPECT_EQ(dev.create_buffer(WaveFormat::pcm(1, 22050, 16), 0, caps_default, b), Result::invalid_param);
  ASSERT_EQ(dev.create_buffer(WaveFormat::pcm(1, 8000, 8), 8, caps_static, b), Result::ok);
  EXPECT_EQ(b->set_volume(-100), Result::unsupported);
  EXPECT_EQ(b->set_pan(0), Result::unsupported);
  dev.fail_creates(Result::out_of_memory);
  EXPECT_EQ(dev.create_buffer(WaveFormat::pcm(1, 8000, 8), 8, caps_static, b), Result::out_of_memory);
}

TEST(SoundDevice, SpeakerConfigAndCooperativeLevelAreKept) {
  RecordingDevice dev;
  EXPECT_EQ(dev.speaker_config(), speaker_stereo);
  EXPECT_EQ(dev.set_speaker_config(speaker_quad), Result::ok);
  EXPECT_EQ(dev.speaker_config(), speaker_quad);
  EXPECT_EQ(dev.set_speaker_config(0), Result::invalid_param);
  EXPECT_EQ(dev.set_cooperative_level(0x1234, coop_priority), Result::ok);
  EXPECT_EQ(dev.cooperative_level(), coop_priority);
}

TEST(SoundDevice, VolumeToGain) {
  EXPECT_DOUBLE_EQ(volume_to_gain(0), 1.0);
  EXPECT_NEAR(volume_to_gain(-2000), 0.1, 1e-12);
  EXPECT_EQ(volume_to_gain(-10000), 0.0);
}

// Labels follow buffers into the log: a start is a play of an idle buffer,
// and the newest live buffer answers for its label.
TEST_F(RecordingDeviceTest, LabelsStartsAndLiveBuffers) {
  buf->set_label("IDR_DING");
  std::unique_ptr<Buffer> second;
  ASSERT_EQ(dev.duplicate(*buf, second), Result::ok);
  second->set_label("IDR_DING");
  buf->play(false);
  buf->play(true);  // already playing: not a start
  EXPECT_EQ(dev.starts("IDR_DING"), 1);
  EXPECT_EQ(dev.find_labelled("IDR_DING"), second.get());
  second.reset();
  EXPECT_EQ(dev.find_labelled("IDR_DING"), buf.get());
  EXPECT_EQ(dev.live_buffers().size(), 1u);
  EXPECT_EQ(dev.find_labelled("IDR_CLICK"), nullptr);
}

TEST(SoundDevice, DeviceSourceDecidesWhatTheDefaultOpens) {
  RecordingDevice target;
  auto previous = set_device_source([&] { return std::make_unique<ForwardingDevice>(target); });
  auto dev = open_default_device();
  ASSERT_NE(dev, nullptr);
  std::unique_ptr<Buffer> b;
  ASSERT_EQ(dev->create_filled(WaveFormat::pcm(1, 22050, 16), std::vector<std::byte>(64), caps_default, b), Result::ok);
  dev.reset();  // the buffers live on the target
  EXPECT_EQ(RecordingDevice::id_of(*b), 1);
  b.reset();
  set_device_source([] { return std::unique_ptr<Device>(); });
  EXPECT_EQ(open_default_device(), nullptr) << "a source that fails is the answer";
  set_device_source(std::move(previous));
}

}  // namespace
}  // namespace snd
