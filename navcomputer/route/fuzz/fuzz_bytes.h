// The fuzzer's input read a byte at a time; past its end every byte reads 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nc::fuzz {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

}  // namespace nc::fuzz
