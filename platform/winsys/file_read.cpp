#include "platform/winsys/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/terminal_text.h"
#include "platform/winsys/name_text.h"

namespace ws {

namespace {

std::string reason_of(int error) {
    if (error == ENOENT || error == ENOTDIR) return "no such file";
    if (error == EISDIR) return "is a folder";
    return std::strerror(error);
}

bool read_fail(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
}

std::string too_large(std::uint64_t max_size) { return "is larger than " + std::to_string(max_size) + " bytes"; }

// Opens `file` for reading when it is a regular file of at most max_size
// bytes; -1 otherwise.
int open_regular(const std::filesystem::path& file, std::string* why, std::size_t& size, std::uint64_t max_size) {
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return read_fail(why, reason_of(errno)), -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (S_ISDIR(st.st_mode)) return read_fail(why, "is a folder"), -1;
        return read_fail(why, st.st_mode != 0 ? "is not a regular file" : reason_of(error)), -1;
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_size) {
        ::close(fd);
        return read_fail(why, too_large(max_size)), -1;
    }
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

template <class Bytes>
std::optional<Bytes> read_whole(const std::filesystem::path& file, std::string* why, std::uint64_t max_size) {
    std::size_t size = 0;
    const int fd = open_regular(file, why, size, max_size);
    if (fd < 0) return std::nullopt;
    Bytes bytes;
    bytes.reserve(size);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            read_fail(why, reason_of(error));
            return std::nullopt;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > max_size) {  // grew while read
            ::close(fd);
            read_fail(why, too_large(max_size));
            return std::nullopt;
        }
        const auto* b = reinterpret_cast<const typename Bytes::value_type*>(buffer);
        bytes.insert(bytes.end(), b, b + n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::string* why,
                                             std::uint64_t max_size) {
    return read_whole<std::string>(file, why, max_size);
}

std::optional<std::vector<std::byte>> read_file_image(const std::filesystem::path& file, std::string* why,
                                                      std::uint64_t max_size) {
    return read_whole<std::vector<std::byte>>(file, why, max_size);
}

std::string unreadable_reason(const std::filesystem::path& file, std::uint64_t max_size) {
    std::string why;
    std::size_t size = 0;
    const int fd = open_regular(file, &why, size, max_size);
    if (fd >= 0) ::close(fd);
    return why;
}

std::string file_failure(const std::filesystem::path& file, const std::string& why) {
    return "\"" + rt::terminal_safe(path_text(file)) + "\": " + rt::terminal_safe(why);
}

}  // namespace ws
