#pragma once
// Reading the flight-log files: the whole file is held in memory and every
// primitive is checked against the bytes left, so no length or count taken
// from a file can ask for more than the file holds.
//
//   integer        4 bytes, signed, little-endian
//   string         a 4-byte length L (the NUL counted), then L bytes; the
//                  text is the bytes before the first NUL (all L without one)
//   tag of N       N + 1 bytes; the characters before the first NUL
//
// The first failure sticks: the stream remembers where and why, and every
// later read fails without moving.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tripsheet {

// The largest file the readers take (a flight-log file of a few hundred
// logs is well under one megabyte).
inline constexpr std::size_t kMaxFileBytes = 32u << 20;

enum class StreamFault {
    none,
    truncated,      // the file ends inside a value
    bad_length,     // a string length below 0 or past the end of the file
    bad_count,      // a count below 0 or larger than the rest could hold
    wrong_tag,      // a record tag other than the one expected
};

class Stream {
public:
    Stream() = default;
    explicit Stream(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t size() const noexcept { return bytes_.size(); }
    std::size_t position() const noexcept { return pos_; }
    std::size_t left() const noexcept { return bytes_.size() - pos_; }
    bool failed() const noexcept { return fault_ != StreamFault::none; }
    StreamFault fault() const noexcept { return fault_; }
    // The offset of the value that failed.
    std::size_t fault_offset() const noexcept { return fault_offset_; }
    // What failed, in English ("the file ends inside an integer").
    const std::string& fault_text() const noexcept { return fault_text_; }

    // Marks the stream failed at `offset` (the first failure stays).
    void fail(StreamFault fault, std::size_t offset, std::string text);

    // Takes n bytes; nothing (and a truncation) when fewer are left.
    std::optional<std::string_view> take(std::size_t n, const char* what);

private:
    std::string bytes_;
    std::size_t pos_ = 0;
    StreamFault fault_ = StreamFault::none;
    std::size_t fault_offset_ = 0;
    std::string fault_text_;
};

// Each returns false (and leaves `out` unchanged) once the stream failed.
bool ReadStreamInteger(Stream& stream, std::int32_t& out);
bool ReadStreamString(Stream& stream, std::string& out);
bool ReadStreamTag(Stream& stream, int n, std::string& out);

// A count of records whose smallest stored form is `min_record_bytes`: at
// most the bytes left divided by that size, else a bad_count failure.
bool ReadStreamCount(Stream& stream, std::size_t min_record_bytes, std::int32_t& out);

// Reads a record tag of 4 characters and checks it; a wrong tag fails the
// stream (the rest of the file cannot be read in step any more).
bool ReadRecordTag(Stream& stream, std::string_view expected);

// The whole file, when it is a readable regular file of at most
// kMaxFileBytes; else nothing and the reason in *why.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* why);

}  // namespace tripsheet
