#pragma once
// Read-only access to one database file: its size and exact reads at byte
// offsets, and a sequential cursor over it. Nothing is read outside the
// file; a short read is a failure.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace nc {

class InputFile {
public:
    // Opens a regular file of at most max_size bytes, without waiting (the
    // programs' one reader, file_read.h).
    InputFile(const std::filesystem::path& path, std::uint64_t max_size);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool is_open() const noexcept { return fd_ >= 0; }
    // Why the file is not open, as the programs' reader tells it ("no such
    // file", "is a folder", "is not a regular file", "is too large (N bytes,
    // at most M)", "cannot be opened: ...").
    const std::string& why() const noexcept { return why_; }
    std::uint64_t size() const noexcept { return size_; }
    // Reads exactly n bytes at the 0-based offset; false when they are not
    // all inside the file or the read fails.
    bool read_at(std::uint64_t offset, void* dst, std::size_t n) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string why_;
};

// Sequential reading, from a file or from bytes in memory.
class FileSource {
public:
    explicit FileSource(const InputFile& f) noexcept : file_(f) {}
    std::uint64_t remaining() const noexcept { return file_.size() - pos_; }
    bool read(void* dst, std::size_t n) {
        if (n > remaining() || !file_.read_at(pos_, dst, n)) return false;
        pos_ += n;
        return true;
    }
    bool skip(std::uint64_t n) noexcept {
        if (n > remaining()) return false;
        pos_ += n;
        return true;
    }

private:
    const InputFile& file_;
    std::uint64_t pos_ = 0;
};

class SpanSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
    std::uint64_t remaining() const noexcept { return bytes_.size() - pos_; }
    bool read(void* dst, std::size_t n) noexcept;
    bool skip(std::uint64_t n) noexcept {
        if (n > remaining()) return false;
        pos_ += static_cast<std::size_t>(n);
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace nc
