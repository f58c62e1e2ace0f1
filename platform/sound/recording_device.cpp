#include "platform/sound/recording_device.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/sound/buffer_rules.h"

namespace snd {

class RecordingBuffer final : public detail::ControlledBuffer {
 public:
  RecordingBuffer(RecordingDevice& dev, int id, const WaveFormat& f, std::uint32_t size, std::uint32_t caps)
      : ControlledBuffer(f, size, caps), dev_(dev), id_(id), data_(size) {
    dev_.live_.push_back(this);
  }
  ~RecordingBuffer() override {
    dev_.log(id_, SoundEvent::Op::destroy, 0);
    std::erase(dev_.live_, static_cast<const Buffer*>(this));
  }

  int id() const { return id_; }
  const std::vector<std::byte>& data() const { return data_; }
  void copy_state_from(const RecordingBuffer& o) { data_ = o.data_; }

  Result play(bool looping) override {
    if (lost_) return Result::buffer_lost;
    settle();
    dev_.log(id_, SoundEvent::Op::play, looping ? 1 : 0);
    dev_.events_.back().label = label();
    dev_.events_.back().started = !playing_;
    if (!playing_) {
      playing_ = true;
      start_pos_ = pos_;
      start_us_ = dev_.now_us();
    }
    looping_ = looping;
    return Result::ok;
  }

  Result stop() override {
    settle();
    dev_.log(id_, SoundEvent::Op::stop, 0);
    playing_ = false;
    return Result::ok;
  }

  Result set_position(std::uint32_t bytes) override {
    if (lost_) return Result::buffer_lost;
    if (bytes >= size()) return Result::invalid_param;
    settle();
    dev_.log(id_, SoundEvent::Op::set_position, bytes);
    pos_ = bytes - bytes % format().frame_bytes();
    start_pos_ = pos_;
    start_us_ = dev_.now_us();
    return Result::ok;
  }

  Result position(std::uint32_t& bytes) const override {
    if (lost_) return Result::buffer_lost;
    settle();
    bytes = pos_;
    return Result::ok;
  }

  Result status(std::uint32_t& flags) const override {
    settle();
    flags = (playing_ ? status_playing : 0u) | (playing_ && looping_ ? status_looping : 0u) |
            (lost_ ? status_lost : 0u);
    return Result::ok;
  }

  Result restore() override {
    dev_.log(id_, SoundEvent::Op::restore, 0);
    if (lost_) {
      lost_ = false;
      std::fill(data_.begin(), data_.end(), std::byte{0});
    }
    return Result::ok;
  }

  Result write(std::span<const std::byte> data, std::uint32_t offset) override {
    if (lost_) return Result::buffer_lost;
    if (Result r = detail::check_write(size(), data.size(), offset); r != Result::ok) return r;
    if (!data.empty()) std::memcpy(data_.data() + offset, data.data(), data.size());
    dev_.log(id_, SoundEvent::Op::write, static_cast<std::int64_t>(data.size()));
    return Result::ok;
  }

  void force_lost() override {
    settle();
    lost_ = true;
    playing_ = false;
    pos_ = 0;
    dev_.log(id_, SoundEvent::Op::lost, 0);
  }

 private:
  void apply_volume(std::int32_t v) override { dev_.log(id_, SoundEvent::Op::set_volume, v); }
  void apply_pan(std::int32_t p) override { dev_.log(id_, SoundEvent::Op::set_pan, p); }
  // The position so far runs at the old rate; from here on at the new one.
  void apply_frequency(std::uint32_t requested, std::uint32_t) override {
    settle();
    start_pos_ = pos_;
    start_us_ = dev_.now_us();
    dev_.log(id_, SoundEvent::Op::set_frequency, requested);
  }

  // Brings the position up to the virtual clock; a one-shot that ran out stops at 0.
  void settle() const {
    if (!playing_) return;
    const std::uint64_t bytes_per_sec = std::uint64_t{playback_hz()} * format().frame_bytes();
    const std::uint64_t elapsed = (dev_.now_us() - start_us_) * bytes_per_sec / 1000000;
    std::uint64_t p = start_pos_ + elapsed;
    if (p >= size()) {
      if (looping_) {
        p %= size();
      } else {
        playing_ = false;
        p = 0;
      }
    }
    p -= p % format().frame_bytes();
    pos_ = static_cast<std::uint32_t>(p);
    start_pos_ = pos_;
    start_us_ = dev_.now_us();
  }

  RecordingDevice& dev_;
  int id_;
  std::vector<std::byte> data_;
  mutable bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  mutable std::uint32_t pos_ = 0;
  mutable std::uint64_t start_pos_ = 0;
  mutable std::uint64_t start_us_ = 0;
};

Result RecordingDevice::create_buffer(const WaveFormat& format, std::uint32_t size, std::uint32_t caps,
                                      std::unique_ptr<Buffer>& out) {
  if (fail_create_ != Result::ok) return fail_create_;
  if (Result r = detail::check_create(format, size); r != Result::ok) return r;
  const int id = next_id_++;
  out = std::make_unique<RecordingBuffer>(*this, id, format, size, caps);
  log(id, SoundEvent::Op::create, size);
  return Result::ok;
}

Result RecordingDevice::duplicate(const Buffer& source, std::unique_ptr<Buffer>& out) {
  const auto* src = dynamic_cast<const RecordingBuffer*>(&source);
  if (!src) return Result::invalid_param;
  const int id = next_id_++;
  auto b = std::make_unique<RecordingBuffer>(*this, id, source.format(), source.size(), source.caps());
  b->copy_state_from(*src);
  log(id, SoundEvent::Op::duplicate, src->id());
  out = std::move(b);
  return Result::ok;
}

std::uint64_t RecordingDevice::now_us() const {
  if (clock_ == Clock::virtual_time) return now_us_;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count()) +
         now_us_;
}

int RecordingDevice::count(SoundEvent::Op op, int buffer) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const SoundEvent& e) {
    return e.op == op && (buffer == 0 || e.buffer == buffer);
  }));
}

std::vector<const Buffer*> RecordingDevice::live_buffers() const { return live_; }

const Buffer* RecordingDevice::find_labelled(std::string_view label) const {
  for (auto it = live_.rbegin(); it != live_.rend(); ++it)
    if ((*it)->label() == label) return *it;
  return nullptr;
}

int RecordingDevice::starts(std::string_view label) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const SoundEvent& e) {
    return e.op == SoundEvent::Op::play && e.started && e.label == label;
  }));
}

int RecordingDevice::id_of(const Buffer& b) {
  const auto* r = dynamic_cast<const RecordingBuffer*>(&b);
  return r ? r->id() : 0;
}

}  // namespace snd
