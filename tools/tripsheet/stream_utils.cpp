#include "tools/tripsheet/stream_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/winsys/file_read.h"
#include "platform/winsys/name_text.h"

namespace tripsheet {

void Stream::fail(StreamFault fault, std::size_t offset, std::string text) {
    if (failed()) return;
    fault_ = fault;
    fault_offset_ = offset;
    fault_text_ = std::move(text);
}

std::optional<std::string_view> Stream::take(std::size_t n, const char* what) {
    if (failed()) return std::nullopt;
    if (n > left()) {
        fail(StreamFault::truncated, pos_, std::string("the file ends inside ") + what);
        return std::nullopt;
    }
    std::string_view bytes(bytes_.data() + pos_, n);
    pos_ += n;
    return bytes;
}

namespace {

std::int32_t little_endian(std::string_view b) {
    const auto u = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
    return static_cast<std::int32_t>(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24));
}

std::string before_nul(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    return std::string(bytes.substr(0, nul == std::string_view::npos ? bytes.size() : nul));
}

}  // namespace

bool ReadStreamInteger(Stream& stream, std::int32_t& out) {
    const auto bytes = stream.take(4, "an integer");
    if (!bytes) return false;
    out = little_endian(*bytes);
    return true;
}

bool ReadStreamString(Stream& stream, std::string& out) {
    const std::size_t at = stream.position();
    std::int32_t length = 0;
    if (!ReadStreamInteger(stream, length)) return false;
    if (length < 0 || static_cast<std::size_t>(length) > stream.left()) {
        stream.fail(StreamFault::bad_length, at,
                    "a text length of " + std::to_string(length) + " with " + std::to_string(stream.left()) +
                        " bytes left");
        return false;
    }
    const auto bytes = stream.take(static_cast<std::size_t>(length), "a text");
    if (!bytes) return false;
    // Logs are written in Windows-1252; one whose texts are well-formed UTF-8
    // (written by another tool) is read as such, into the program's text.
    out = ws::name_text(before_nul(*bytes));
    return true;
}

bool ReadStreamTag(Stream& stream, int n, std::string& out) {
    if (n < 0) return false;
    const auto bytes = stream.take(static_cast<std::size_t>(n) + 1, "a tag");
    if (!bytes) return false;
    out = before_nul(*bytes);
    return true;
}

bool ReadStreamCount(Stream& stream, std::size_t min_record_bytes, std::int32_t& out) {
    const std::size_t at = stream.position();
    std::int32_t count = 0;
    if (!ReadStreamInteger(stream, count)) return false;
    const std::size_t most = min_record_bytes == 0 ? stream.left() : stream.left() / min_record_bytes;
    if (count < 0 || static_cast<std::size_t>(count) > most) {
        stream.fail(StreamFault::bad_count, at,
                    "a count of " + std::to_string(count) + " where at most " + std::to_string(most) + " fit");
        return false;
    }
    out = count;
    return true;
}

bool ReadRecordTag(Stream& stream, std::string_view expected) {
    const std::size_t at = stream.position();
    std::string tag;
    if (!ReadStreamTag(stream, 4, tag)) return false;
    if (tag != expected) {
        stream.fail(StreamFault::wrong_tag, at,
                    "the record tag \"" + tag + "\" where \"" + std::string(expected) + "\" belongs");
        return false;
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* why) {
    // The programs' one reader: opened once, without waiting (a FIFO in a
    // log's place has no writer), and what was opened is what is looked at
    // and read, never past the limit.
    return ws::read_regular_file(path, why, kMaxFileBytes);
}

}  // namespace tripsheet
