// The OpenAL backend: one context on the default device (or the null
// output), one AL buffer and one AL source per sound buffer.
#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <vector>

#include "platform/sound/buffer_rules.h"
#include "platform/sound/recording_device.h"
#include "platform/sound/sound.h"

namespace snd {
namespace {

ALenum al_format(const WaveFormat& f) {
  if (f.channels == 1) return f.bits_per_sample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return f.bits_per_sample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

class AlContext {
 public:
  AlContext(ALCdevice* dev, ALCcontext* ctx) : dev_(dev), ctx_(ctx) {}
  ~AlContext() {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx_);
    alcCloseDevice(dev_);
  }
  void make_current() const { alcMakeContextCurrent(ctx_); }

 private:
  ALCdevice* dev_;
  ALCcontext* ctx_;
};

class AlBuffer final : public detail::ControlledBuffer {
 public:
  AlBuffer(std::shared_ptr<AlContext> ctx, const WaveFormat& f, std::uint32_t size, std::uint32_t caps)
      : ControlledBuffer(f, size, caps), ctx_(std::move(ctx)), data_(size) {
    // 8-bit PCM silence is 0x80.
    if (f.bits_per_sample == 8) std::fill(data_.begin(), data_.end(), std::byte{0x80});
    ctx_->make_current();
    alGenSources(1, &source_);
    alGenBuffers(1, &buffer_);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.f, 0.f, -1.f);
    upload();
  }
  ~AlBuffer() override {
    ctx_->make_current();
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(1, &buffer_);
  }
  bool valid() const { return alIsSource(source_) && alIsBuffer(buffer_); }
  const std::vector<std::byte>& data() const { return data_; }

  Result play(bool looping) override {
    if (lost_) return Result::buffer_lost;
    ctx_->make_current();
    alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    if (state() == AL_PLAYING) return Result::ok;
    const std::uint32_t start = resume_pos_;
    alSourcePlay(source_);
    if (start != 0) alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(start));
    resume_pos_ = 0;
    return alGetError() == AL_NO_ERROR ? Result::ok : Result::invalid_param;
  }

  Result stop() override {
    ctx_->make_current();
    if (state() == AL_PLAYING) {
      ALint off = 0;
      alGetSourcei(source_, AL_BYTE_OFFSET, &off);
      resume_pos_ = static_cast<std::uint32_t>(off);
    }
    alSourceStop(source_);
    return Result::ok;
  }

  Result set_position(std::uint32_t bytes) override {
    if (lost_) return Result::buffer_lost;
    if (bytes >= size()) return Result::invalid_param;
    bytes -= bytes % format().frame_bytes();
    ctx_->make_current();
    if (state() == AL_PLAYING)
      alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(bytes));
    else
      resume_pos_ = bytes;
    return Result::ok;
  }

  Result position(std::uint32_t& bytes) const override {
    if (lost_) return Result::buffer_lost;
    ctx_->make_current();
    if (state() == AL_PLAYING) {
      ALint off = 0;
      alGetSourcei(source_, AL_BYTE_OFFSET, &off);
      bytes = static_cast<std::uint32_t>(off);
    } else {
      bytes = resume_pos_;
    }
    return Result::ok;
  }

  Result status(std::uint32_t& flags) const override {
    ctx_->make_current();
    flags = 0;
    if (lost_) flags |= status_lost;
    if (state() == AL_PLAYING) {
      flags |= status_playing;
      ALint loop = 0;
      alGetSourcei(source_, AL_LOOPING, &loop);
      if (loop) flags |= status_looping;
    }
    return Result::ok;
  }

  Result restore() override {
    if (!lost_) return Result::ok;
    lost_ = false;
    std::fill(data_.begin(), data_.end(), format().bits_per_sample == 8 ? std::byte{0x80} : std::byte{0});
    upload();
    return Result::ok;
  }

  Result write(std::span<const std::byte> data, std::uint32_t offset) override {
    if (lost_) return Result::buffer_lost;
    if (Result r = detail::check_write(size(), data.size(), offset); r != Result::ok) return r;
    std::copy(data.begin(), data.end(), data_.begin() + offset);
    return upload();
  }

  void force_lost() override {
    ctx_->make_current();
    alSourceStop(source_);
    resume_pos_ = 0;
    lost_ = true;
  }

 private:
  void apply_volume(std::int32_t v) override {
    ctx_->make_current();
    alSourcef(source_, AL_GAIN, static_cast<ALfloat>(volume_to_gain(v)));
  }
  void apply_pan(std::int32_t p) override {
    // Place the source on a half circle in front of the listener.
    const double a = p / 10000.0 * 1.5707963267948966;
    ctx_->make_current();
    alSource3f(source_, AL_POSITION, static_cast<ALfloat>(std::sin(a)), 0.f, static_cast<ALfloat>(-std::cos(a)));
  }
  void apply_frequency(std::uint32_t, std::uint32_t playback) override {
    ctx_->make_current();
    alSourcef(source_, AL_PITCH, static_cast<ALfloat>(double(playback) / format().samples_per_sec));
  }

  ALint state() const {
    ALint s = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &s);
    return s;
  }

  // Hands the wave to OpenAL again; the source must let go of its buffer first.
  Result upload() {
    ctx_->make_current();
    alGetError();
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    // OpenAL takes whole frames only: a part frame at the end is filled with silence.
    const std::size_t frame = format().frame_bytes();
    const std::byte fill = format().bits_per_sample == 8 ? std::byte{0x80} : std::byte{0};
    if (data_.size() % frame != 0) {
      std::vector<std::byte> whole(data_);
      whole.resize(data_.size() + frame - data_.size() % frame, fill);
      alBufferData(buffer_, al_format(format()), whole.data(), static_cast<ALsizei>(whole.size()),
                   static_cast<ALsizei>(format().samples_per_sec));
    } else {
      alBufferData(buffer_, al_format(format()), data_.data(), static_cast<ALsizei>(data_.size()),
                   static_cast<ALsizei>(format().samples_per_sec));
    }
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
    return alGetError() == AL_NO_ERROR ? Result::ok : Result::out_of_memory;
  }

  std::shared_ptr<AlContext> ctx_;
  std::vector<std::byte> data_;
  ALuint source_ = 0;
  ALuint buffer_ = 0;
  bool lost_ = false;
  std::uint32_t resume_pos_ = 0;
};

class AlDevice final : public Device {
 public:
  explicit AlDevice(std::shared_ptr<AlContext> ctx) : ctx_(std::move(ctx)) {}

  Result create_buffer(const WaveFormat& format, std::uint32_t size, std::uint32_t caps,
                       std::unique_ptr<Buffer>& out) override {
    if (Result r = detail::check_create(format, size); r != Result::ok) return r;
    auto b = std::make_unique<AlBuffer>(ctx_, format, size, caps);
    if (!b->valid()) return Result::out_of_memory;
    out = std::move(b);
    return Result::ok;
  }

  Result duplicate(const Buffer& source, std::unique_ptr<Buffer>& out) override {
    const auto* src = dynamic_cast<const AlBuffer*>(&source);
    if (!src) return Result::invalid_param;
    std::unique_ptr<Buffer> b;
    if (Result r = create_filled(source.format(), src->data(), source.caps(), b); r != Result::ok) return r;
    out = std::move(b);
    return Result::ok;
  }

 private:
  std::shared_ptr<AlContext> ctx_;
};

}  // namespace

std::unique_ptr<Device> open_openal_device(Result* why) {
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) dev = alcOpenDevice("No Output");
  if (!dev) {
    if (why) *why = Result::no_driver;
    return nullptr;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx) {
    alcCloseDevice(dev);
    if (why) *why = Result::no_driver;
    return nullptr;
  }
  auto shared = std::make_shared<AlContext>(dev, ctx);
  shared->make_current();
  if (why) *why = Result::ok;
  return std::make_unique<AlDevice>(std::move(shared));
}

namespace {
DeviceSource& device_source() {
  static DeviceSource source;
  return source;
}
}  // namespace

DeviceSource set_device_source(DeviceSource source) {
  DeviceSource previous = std::move(device_source());
  device_source() = std::move(source);
  return previous;
}

std::unique_ptr<Device> open_default_device() {
  if (device_source()) return device_source()();
  if (auto dev = open_openal_device()) return dev;
  return std::make_unique<RecordingDevice>(RecordingDevice::Clock::real_time);
}

}  // namespace snd
