// Sound output in the manner of the Windows direct sound interface: one
// device, static secondary buffers that hold a whole wave in its own format,
// duplicates that share the wave, and per-buffer play, stop, position,
// status, volume, pan and frequency.  Two backends: OpenAL (the default
// output device, or the null output where there is no sound card) and a
// recording device on a virtual clock for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace snd {

// Outcome of every operation; `ok` is success.
enum class Result {
  ok,
  invalid_param,   // a value outside its range, a size of 0, a bad rectangle
  bad_format,      // a wave format that the output cannot play
  no_driver,       // no output device could be opened
  buffer_lost,     // the buffer's memory was lost; restore() and refill it
  out_of_memory,
  unsupported,     // the buffer lacks the control (volume, pan, frequency)
};

const char* to_string(Result r);

// The wave format record: PCM only (format tag 1), 8 or 16 bits, 1 or 2 channels.
struct WaveFormat {
  std::uint16_t format_tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t samples_per_sec = 22050;
  std::uint32_t avg_bytes_per_sec = 44100;
  std::uint16_t block_align = 2;
  std::uint16_t bits_per_sample = 16;

  static WaveFormat pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
  // Bytes of one sample frame computed from channels and bits (block_align may be 0 in a record).
  std::uint32_t frame_bytes() const;
  bool playable() const;
};

// Buffer capability flags, numbered as the original interface numbers them.
inline constexpr std::uint32_t caps_static = 0x02;
inline constexpr std::uint32_t caps_software = 0x08;
inline constexpr std::uint32_t caps_ctrl_frequency = 0x20;
inline constexpr std::uint32_t caps_ctrl_pan = 0x40;
inline constexpr std::uint32_t caps_ctrl_volume = 0x80;
inline constexpr std::uint32_t caps_default =
    caps_static | caps_software | caps_ctrl_frequency | caps_ctrl_pan | caps_ctrl_volume;

// Status bits.
inline constexpr std::uint32_t status_playing = 0x1;
inline constexpr std::uint32_t status_lost = 0x2;
inline constexpr std::uint32_t status_looping = 0x4;

// Volume in hundredths of a decibel, pan from left to right, frequency in Hz.
inline constexpr std::int32_t volume_min = -10000;
inline constexpr std::int32_t volume_max = 0;
inline constexpr std::int32_t pan_left = -10000;
inline constexpr std::int32_t pan_right = 10000;
inline constexpr std::uint32_t frequency_original = 0;
inline constexpr std::uint32_t frequency_min = 100;
inline constexpr std::uint32_t frequency_max = 200000;

// Cooperative levels and speaker configurations (stored, not acted upon).
inline constexpr int coop_normal = 1;
inline constexpr int coop_priority = 2;
inline constexpr std::uint32_t speaker_headphone = 1;
inline constexpr std::uint32_t speaker_mono = 2;
inline constexpr std::uint32_t speaker_quad = 3;
inline constexpr std::uint32_t speaker_stereo = 4;
inline constexpr std::uint32_t speaker_surround = 5;

class Buffer {
 public:
  virtual ~Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Starts playing from the current position, once or looping.  A buffer
  // that already plays switches its looping mode and goes on.
  virtual Result play(bool looping) = 0;
  // Stops; the position stays where the buffer stopped.
  virtual Result stop() = 0;
  // Play position in bytes from the start of the wave.
  virtual Result set_position(std::uint32_t bytes) = 0;
  virtual Result position(std::uint32_t& bytes) const = 0;
  // status_* bits.  A one-shot buffer that reached its end is idle again at position 0.
  virtual Result status(std::uint32_t& flags) const = 0;
  // Gets the memory of a lost buffer back (its contents are silence until refilled).
  virtual Result restore() = 0;
  // Copies wave data into the buffer at a byte offset (lock, copy, unlock).
  virtual Result write(std::span<const std::byte> data, std::uint32_t offset = 0) = 0;

  virtual Result set_volume(std::int32_t hundredths_db) = 0;
  virtual Result volume(std::int32_t& hundredths_db) const = 0;
  virtual Result set_pan(std::int32_t pan) = 0;
  virtual Result pan(std::int32_t& pan) const = 0;
  virtual Result set_frequency(std::uint32_t hz) = 0;  // frequency_original resets
  virtual Result frequency(std::uint32_t& hz) const = 0;

  const WaveFormat& format() const { return format_; }
  std::uint32_t size() const { return size_; }
  std::uint32_t caps() const { return caps_; }

  // Makes the buffer lost, as when another program takes the sound memory.
  // For tests of the restore road.
  virtual void force_lost() = 0;

  // A name for the sound the buffer holds, for logs and inspection.
  void set_label(std::string label) { label_ = std::move(label); }
  const std::string& label() const { return label_; }

 protected:
  Buffer(const WaveFormat& f, std::uint32_t size, std::uint32_t caps)
      : format_(f), size_(size), caps_(caps) {}

 private:
  WaveFormat format_;
  std::uint32_t size_;
  std::uint32_t caps_;
  std::string label_;
};

class Device {
 public:
  virtual ~Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // A silent buffer of `size` bytes in `format` (the whole wave).
  virtual Result create_buffer(const WaveFormat& format, std::uint32_t size, std::uint32_t caps,
                               std::unique_ptr<Buffer>& out) = 0;
  // A second buffer playing the same wave with its own position and controls.
  virtual Result duplicate(const Buffer& source, std::unique_ptr<Buffer>& out) = 0;

  Result set_cooperative_level(std::uintptr_t window, int level);
  int cooperative_level() const { return coop_level_; }
  Result set_speaker_config(std::uint32_t config);
  std::uint32_t speaker_config() const { return speaker_config_; }

  // create_buffer followed by write: a buffer that holds `pcm`.
  Result create_filled(const WaveFormat& format, std::span<const std::byte> pcm, std::uint32_t caps,
                       std::unique_ptr<Buffer>& out);

 protected:
  Device() = default;

 private:
  int coop_level_ = 0;
  std::uint32_t speaker_config_ = speaker_stereo;
};

// Opens OpenAL's default output device; where none can be opened, the null
// output ("No Output").  Gives null and sets `why` to no_driver when neither opens.
std::unique_ptr<Device> open_openal_device(Result* why = nullptr);

// The output programs use: the process-wide device source when one is set
// (its answer, null included), else OpenAL as above, else a silent device on
// the real clock, so that a machine without sound still runs every sound road.
std::unique_ptr<Device> open_default_device();

// The process-wide device source: a host decides which device the code it
// loads opens (a recording device on its own clock, say).  An empty function
// returns to the default.  Returns the source set before.
using DeviceSource = std::function<std::unique_ptr<Device>()>;
DeviceSource set_device_source(DeviceSource source);

// A device that makes its buffers on another device, which outlives it: the
// owner of the target keeps seeing what the user of this one does.
class ForwardingDevice final : public Device {
 public:
  explicit ForwardingDevice(Device& target) : target_(target) {}
  Result create_buffer(const WaveFormat& format, std::uint32_t size, std::uint32_t caps,
                       std::unique_ptr<Buffer>& out) override {
    return target_.create_buffer(format, size, caps, out);
  }
  Result duplicate(const Buffer& source, std::unique_ptr<Buffer>& out) override {
    return target_.duplicate(source, out);
  }

 private:
  Device& target_;
};

// Gain factor (0..1) of a volume in hundredths of a decibel.
double volume_to_gain(std::int32_t hundredths_db);

}  // namespace snd
