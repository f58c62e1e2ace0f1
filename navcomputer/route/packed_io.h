// Little-endian packed forms of the route records: every field in order,
// no gaps (unless a record names its padding), texts as their single-byte
// characters. A record type takes part by a static member `visit(r, f)`
// that calls f on each field of r in order.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/runtime/fixed_text.h"

namespace nc::packed {

// Bytes of padding inside a record's form: written as zeros, skipped on read.
struct Pad {
  std::size_t bytes;
};

template <class T>
struct Size;
template <class T>
inline constexpr std::size_t size_of = Size<T>::value;

// Adds up the bytes of a record's fields.
struct Counter {
  std::size_t bytes = 0;
  template <class T>
  constexpr void operator()(const T&) {
    bytes += size_of<T>;
  }
  constexpr void operator()(Pad p) { bytes += p.bytes; }
};

template <class R>
constexpr std::size_t record_size() {
  Counter c;
  const R r{};
  R::visit(r, c);
  return c.bytes;
}

// A record's size is the sum of its fields.
template <class T>
struct Size {
  static constexpr std::size_t value = record_size<T>();
};
template <>
struct Size<std::int16_t> {
  static constexpr std::size_t value = 2;
};
template <>
struct Size<std::int32_t> {
  static constexpr std::size_t value = 4;
};
template <>
struct Size<float> {
  static constexpr std::size_t value = 4;
};
template <std::size_t N>
struct Size<rt::FixedString<N>> {
  static constexpr std::size_t value = N;
};
template <class T, std::size_t N>
struct Size<std::array<T, N>> {
  static constexpr std::size_t value = N * Size<T>::value;
};
class Writer {
 public:
  explicit Writer(std::span<std::byte> out) : out_(out) {}
  std::size_t at() const { return at_; }

  void operator()(std::int16_t v) { put(static_cast<std::uint16_t>(v), 2); }
  void operator()(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
  void operator()(float v) { put(std::bit_cast<std::uint32_t>(v), 4); }
  void operator()(Pad p) {
    for (std::size_t i = 0; i < p.bytes; ++i) out_[at_++] = std::byte{0};
  }
  template <std::size_t N>
  void operator()(const rt::FixedString<N>& t) {
    for (std::size_t i = 0; i < N; ++i) out_[at_++] = std::byte(static_cast<unsigned char>(t[i]));
  }
  template <class T, std::size_t N>
  void operator()(const std::array<T, N>& a) {
    for (const T& v : a) (*this)(v);
  }
  template <class R>
  requires requires(const R& r, Writer& w) { R::visit(r, w); }
  void operator()(const R& r) { R::visit(r, *this); }

 private:
  void put(std::uint32_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out_[at_++] = std::byte((v >> (8 * i)) & 0xFF);
  }
  std::span<std::byte> out_;
  std::size_t at_ = 0;
};

class Reader {
 public:
  explicit Reader(std::span<const std::byte> in) : in_(in) {}
  std::size_t at() const { return at_; }

  void operator()(std::int16_t& v) { v = static_cast<std::int16_t>(get(2)); }
  void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(get(4)); }
  void operator()(float& v) { v = std::bit_cast<float>(get(4)); }
  void operator()(Pad p) { at_ += p.bytes; }
  template <std::size_t N>
  void operator()(rt::FixedString<N>& t) {
    for (std::size_t i = 0; i < N; ++i) t[i] = static_cast<char>(in_[at_++]);
  }
  template <class T, std::size_t N>
  void operator()(std::array<T, N>& a) {
    for (T& v : a) (*this)(v);
  }
  template <class R>
  requires requires(R& r, Reader& rd) { R::visit(r, rd); }
  void operator()(R& r) { R::visit(r, *this); }

 private:
  std::uint32_t get(std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t(std::to_integer<std::uint8_t>(in_[at_++])) << (8 * i);
    return v;
  }
  std::span<const std::byte> in_;
  std::size_t at_ = 0;
};

}  // namespace nc::packed
