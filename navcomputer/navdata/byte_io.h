#pragma once
// Little-endian field access for the database files. ByteReader never reads
// outside its buffer: a read that would pass the end sets `failed` and yields
// zero / blanks, so a reader checks once after a group of fields.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "navcomputer/navdata/fixed_text.h"

namespace nc {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0) noexcept
        : bytes_(bytes), pos_(offset) {
        if (offset > bytes.size()) failed_ = true;
    }

    std::size_t position() const noexcept { return pos_; }
    std::size_t remaining() const noexcept { return failed_ ? 0 : bytes_.size() - pos_; }
    bool failed() const noexcept { return failed_; }

    // Moves to a 0-based offset; offsets past the end fail.
    void seek(std::size_t offset) noexcept {
        if (offset > bytes_.size()) failed_ = true;
        else pos_ = offset;
    }
    void skip(std::size_t n) noexcept { take(n); }

    std::int16_t i16() noexcept {
        const std::uint8_t* p = take(2);
        return p ? static_cast<std::int16_t>(p[0] | (p[1] << 8)) : 0;
    }
    std::int32_t i32() noexcept {
        const std::uint8_t* p = take(4);
        return p ? static_cast<std::int32_t>(load_u32(p)) : 0;
    }
    float f32() noexcept {
        const std::uint8_t* p = take(4);
        return p ? std::bit_cast<float>(load_u32(p)) : 0.0f;
    }
    template <std::size_t N>
    FixedText<N> text() noexcept {
        FixedText<N> t;
        if (const std::uint8_t* p = take(N)) std::memcpy(t.data(), p, N);
        return t;
    }
    // The next n bytes, or nullptr (and failed) when fewer remain.
    const std::uint8_t* bytes(std::size_t n) noexcept { return take(n); }
    // The next n bytes as characters (empty on failure).
    std::string_view chars(std::size_t n) noexcept {
        const std::uint8_t* p = take(n);
        return p ? std::string_view(reinterpret_cast<const char*>(p), n) : std::string_view{};
    }

private:
    static std::uint32_t load_u32(const std::uint8_t* p) noexcept {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    const std::uint8_t* take(std::size_t n) noexcept {
        if (failed_ || n > bytes_.size() - pos_) {
            failed_ = true;
            return nullptr;
        }
        const std::uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

class ByteWriter {
public:
    std::vector<std::uint8_t>& bytes() noexcept { return out_; }
    const std::vector<std::uint8_t>& bytes() const noexcept { return out_; }
    std::size_t size() const noexcept { return out_.size(); }

    void i16(std::int16_t v) { u32_bytes(static_cast<std::uint16_t>(v), 2); }
    void i32(std::int32_t v) { u32_bytes(static_cast<std::uint32_t>(v), 4); }
    void f32(float v) { u32_bytes(std::bit_cast<std::uint32_t>(v), 4); }
    template <std::size_t N>
    void text(const FixedText<N>& t) {
        out_.insert(out_.end(), t.data(), t.data() + N);
    }
    // `s` cut or blank-padded to `width` characters.
    void text(std::string_view s, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) out_.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : ' ');
    }
    void raw(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

private:
    void u32_bytes(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> out_;
};

}  // namespace nc
