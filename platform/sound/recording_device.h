// A sound device that plays nothing: it keeps every buffer operation in a
// log and runs buffer positions on a virtual clock that tests advance.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/sound.h"

namespace snd {

struct SoundEvent {
  enum class Op { create, duplicate, write, play, stop, set_position, restore, lost, set_volume, set_pan, set_frequency, destroy };
  int buffer = 0;  // 1-based id in order of creation
  Op op = Op::create;
  std::int64_t value = 0;  // looping flag, position, volume, pan, frequency or byte count
  std::string label;       // play: the buffer's label
  bool started = false;    // play: the buffer was idle and starts
};

class RecordingDevice final : public Device {
 public:
  enum class Clock { virtual_time, real_time };
  // With the real-time clock the device is a silent output whose buffers
  // play for as long as their waves last.
  explicit RecordingDevice(Clock clock = Clock::virtual_time) : clock_(clock) {}

  Result create_buffer(const WaveFormat& format, std::uint32_t size, std::uint32_t caps,
                       std::unique_ptr<Buffer>& out) override;
  Result duplicate(const Buffer& source, std::unique_ptr<Buffer>& out) override;

  // Moves the virtual clock on; one-shot buffers that reach their end stop.
  void advance_ms(std::uint32_t ms) { now_us_ += std::uint64_t{ms} * 1000; }
  std::uint64_t now_us() const;

  const std::vector<SoundEvent>& events() const { return events_; }
  void clear_events() { events_.clear(); }
  // Keeps at most about `n` events, the oldest going first (0: every
  // event), for a device that plays for hours with no one reading them.
  void limit_events(std::size_t n) { event_limit_ = n; }
  // Number of events of one kind (optionally of one buffer id).
  int count(SoundEvent::Op op, int buffer = 0) const;
  // Makes create_buffer fail with `r` from now on (ok to stop failing).
  void fail_creates(Result r) { fail_create_ = r; }

  // Id of a buffer made by this device (0 for any other buffer).
  static int id_of(const Buffer& b);

  // The buffers of this device that exist now, in order of creation.
  std::vector<const Buffer*> live_buffers() const;
  // The newest existing buffer with that label, or null.
  const Buffer* find_labelled(std::string_view label) const;
  // Plays that started an idle buffer with that label.
  int starts(std::string_view label) const;

 private:
  friend class RecordingBuffer;
  void log(int buffer, SoundEvent::Op op, std::int64_t value) {
    SoundEvent e;
    e.buffer = buffer;
    e.op = op;
    e.value = value;
    if (event_limit_ != 0 && events_.size() >= event_limit_)
      events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(events_.size() / 2));
    events_.push_back(std::move(e));
  }

  Clock clock_;
  std::uint64_t now_us_ = 0;
  int next_id_ = 1;
  Result fail_create_ = Result::ok;
  std::vector<SoundEvent> events_;
  std::size_t event_limit_ = 0;
  std::vector<const Buffer*> live_;
};

}  // namespace snd
