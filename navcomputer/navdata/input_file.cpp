#include "navcomputer/navdata/input_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/winsys/file_read.h"

namespace nc {

// A FIFO in a file's place does not hold the start-up, and a file of more
// records than a table may hold is refused before a table is made for it.
InputFile::InputFile(const std::filesystem::path& path, std::uint64_t max_size) {
    fd_ = ws::open_regular_file(path, max_size, size_, &why_);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::read_at(std::uint64_t offset, void* dst, std::size_t n) const {
    if (fd_ < 0 || offset > size_ || n > size_ - offset) return false;
    auto* out = static_cast<char*>(dst);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SpanSource::read(void* dst, std::size_t n) noexcept {
    if (n > remaining()) return false;
    if (n) std::memcpy(dst, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
}

}  // namespace nc
