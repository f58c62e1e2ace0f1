// Typed access to the byte layouts of the shared blocks.
//
// A block is a fixed run of bytes: 4-byte little-endian words (signed 32-bit
// integers or IEEE single floats) and 8-byte NUL-padded ANSI idents.  Fields
// are read and written at their byte offsets, never through a C++ struct's
// own layout, so both programs agree on the wire format whatever the
// compiler does with padding.  Every field handle carries its block in its
// type, so a Panel field cannot be used on a Change view by mistake.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace blocks {

enum class BlockId : std::uint8_t { FlightPlan, Panel, Performance, Change, FS2K, Autopilot };

inline constexpr std::size_t kBlockCount = 6;

// Sizes in bytes, the wire format both programs rely on.
constexpr std::size_t block_size(BlockId id) {
  switch (id) {
    case BlockId::FlightPlan: return 6156;
    case BlockId::Panel: return 108;
    case BlockId::Performance: return 120;
    case BlockId::Change: return 472;
    case BlockId::FS2K: return 96;
    case BlockId::Autopilot: return 24;
  }
  return 0;
}

inline constexpr std::size_t kIdentWidth = 8;

// Field handles: the byte offset of one value inside block B.
template <BlockId B> struct I32 { std::size_t offset; };
template <BlockId B> struct F32 { std::size_t offset; };
template <BlockId B> struct Ident { std::size_t offset; };

// `count` fields of one kind, `stride` bytes apart.  Indexing is checked.
template <template <BlockId> class F, BlockId B> struct FieldArray {
  std::size_t offset;
  std::size_t count;
  std::size_t stride = 4;
  constexpr F<B> operator[](std::size_t i) const {
    if (i >= count) throw std::out_of_range("shared block field index");
    return F<B>{offset + i * stride};
  }
};

namespace detail {

inline std::uint32_t load_u32(std::span<const std::byte> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) throw std::out_of_range("shared block read");
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(std::to_integer<std::uint8_t>(bytes[offset + i])) << (8 * i);
  return v;
}

inline void store_u32(std::span<std::byte> bytes, std::size_t offset, std::uint32_t v) {
  if (offset > bytes.size() || bytes.size() - offset < 4) throw std::out_of_range("shared block write");
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = std::byte((v >> (8 * i)) & 0xFFu);
}

}  // namespace detail

// Reads an 8-byte ident: the bytes up to the first NUL (at most 8).
inline std::string read_ident(std::span<const std::byte> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < kIdentWidth) throw std::out_of_range("shared block ident read");
  std::string out;
  for (std::size_t i = 0; i < kIdentWidth; ++i) {
    const char c = static_cast<char>(bytes[offset + i]);
    if (c == '\0') break;
    out.push_back(c);
  }
  return out;
}

// Writes an ident left-aligned, cut to 8 bytes and padded with NUL bytes.
inline void write_ident(std::span<std::byte> bytes, std::size_t offset, std::string_view text) {
  if (offset > bytes.size() || bytes.size() - offset < kIdentWidth) throw std::out_of_range("shared block ident write");
  for (std::size_t i = 0; i < kIdentWidth; ++i)
    bytes[offset + i] = i < text.size() ? std::byte(static_cast<unsigned char>(text[i])) : std::byte{0};
}

// A view of one block's bytes; the span must have the block's exact size.
template <BlockId B, class Byte = std::byte> class BasicView {
 public:
  static constexpr BlockId id = B;
  static constexpr std::size_t size = block_size(B);

  explicit BasicView(std::span<Byte> bytes) : bytes_(bytes) {
    if (bytes.size() != size) throw std::length_error("shared block view of the wrong size");
  }

  std::int32_t get(I32<B> f) const { return static_cast<std::int32_t>(detail::load_u32(bytes_, f.offset)); }
  float get(F32<B> f) const {
    const std::uint32_t u = detail::load_u32(bytes_, f.offset);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }
  std::string get(Ident<B> f) const { return read_ident(bytes_, f.offset); }

  void set(I32<B> f, std::int32_t v) const requires(!std::is_const_v<Byte>) {
    detail::store_u32(bytes_, f.offset, static_cast<std::uint32_t>(v));
  }
  void set(F32<B> f, float v) const requires(!std::is_const_v<Byte>) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    detail::store_u32(bytes_, f.offset, u);
  }
  void set(Ident<B> f, std::string_view text) const requires(!std::is_const_v<Byte>) {
    write_ident(bytes_, f.offset, text);
  }
  // Empties an ident the way the block writers do: only its first byte.
  void clear(Ident<B> f) const requires(!std::is_const_v<Byte>) {
    if (f.offset >= size) throw std::out_of_range("shared block ident clear");
    bytes_[f.offset] = std::byte{0};
  }

  std::span<Byte> bytes() const { return bytes_; }

 private:
  std::span<Byte> bytes_;
};

template <BlockId B> using View = BasicView<B, std::byte>;
template <BlockId B> using ConstView = BasicView<B, const std::byte>;

// An owned copy of one block (Navcomputer's read, write and export copies;
// test fixtures).  Starts zeroed.
template <BlockId B> struct Image {
  std::array<std::byte, block_size(B)> bytes{};
  View<B> view() { return View<B>(std::span<std::byte>(bytes)); }
  ConstView<B> view() const { return ConstView<B>(std::span<const std::byte>(bytes)); }
  template <class F> auto get(F f) const { return view().get(f); }
  template <class F, class V> void set(F f, V v) { view().set(f, v); }
  bool operator==(const Image&) const = default;
};

}  // namespace blocks
