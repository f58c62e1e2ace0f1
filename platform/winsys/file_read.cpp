/*
 * Reads regular files up to a size limit and gives a refusal as a short reason. The path is opened
 * once, the descriptor is checked for type and size, and the bytes then come from that same
 * descriptor. open_regular_file is the common entry for the readers that take a path, and
 * read_fd_to_end applies the limit again while reading. Descriptors opened in a function are
 * closed there, except the one open_regular_file hands to its caller.
 */
#include "platform/winsys/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime/terminal_text.h"
#include "platform/winsys/name_text.h"

namespace ws {

namespace {

std::string open_reason(const std::filesystem::path& file, int error) {
    if (error == ENOENT || error == ENOTDIR) return "no such file";
    if (error == EISDIR) return "is a folder";
    // A socket (or a device without its driver) cannot even be opened: told
    // for what it is.
    if (struct stat st {}; error == ENXIO && ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
    return std::string("cannot be opened: ") + std::strerror(error);
}

// Stores the reason when the caller wants one; `why` may be null. The callers pair it with their
// own failure value through the comma operator.
bool read_fail(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
}

// Reads from the current offset to the end. The size hint only saves reallocations; the result
// does not depend on it.
template <class Bytes>
std::optional<Bytes> read_fd_to_end(int fd, std::uint64_t size_hint, std::uint64_t max_size, std::string* why) {
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_hint, max_size)));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any byte came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read_fail(why, std::string("cannot be read: ") + std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        const std::uint64_t now = bytes.size() + static_cast<std::uint64_t>(n);
        // Checked before the block is added, so the result never holds more than max_size bytes.
        // The size told is what was read so far: with a limit of 70000, reads of 65536 and 10000
        // bytes are refused as 75536.
        if (now > max_size) {  // grew while read
            read_fail(why, too_large_reason(now, max_size));
            return std::nullopt;
        }
        const auto* b = reinterpret_cast<const typename Bytes::value_type*>(buffer);
        bytes.insert(bytes.end(), b, b + n);
    }
    return bytes;
}

template <class Bytes>
std::optional<Bytes> read_whole(const std::filesystem::path& file, std::string* why, std::uint64_t max_size) {
    std::uint64_t size = 0;
    const int fd = open_regular_file(file, max_size, size, why);
    if (fd < 0) return std::nullopt;
    // The descriptor is closed below whether or not this read succeeded; a failure has already
    // filled `why`.
    std::optional<Bytes> bytes = read_fd_to_end<Bytes>(fd, size, max_size, why);
    ::close(fd);
    return bytes;
}

}  // namespace

std::string too_large_reason(std::uint64_t size, std::uint64_t max_size) {
    return "is too large (" + std::to_string(size) + " bytes, at most " + std::to_string(max_size) + ")";
}

std::optional<std::uint64_t> regular_file_size(int fd, std::uint64_t max_size, std::string* why) {
    struct stat st {};
    // Asks the descriptor and not the path, so the answer holds for the opened file even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return read_fail(why, std::string("cannot be read: ") + std::strerror(errno)), std::nullopt;
    // On Linux a folder opens for reading without error, so it is caught here and not by the open.
    // It is tested before the general case to get its own text.
    if (S_ISDIR(st.st_mode)) return read_fail(why, "is a folder"), std::nullopt;
    if (!S_ISREG(st.st_mode)) return read_fail(why, "is not a regular file"), std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > max_size) return read_fail(why, too_large_reason(size, max_size)), std::nullopt;
    return size;
}

int open_regular_file(const std::filesystem::path& file, std::uint64_t max_size, std::uint64_t& size,
                      std::string* why) {
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open;
    // O_NOCTTY keeps a terminal from becoming ours.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // errno is handed over straight after the open, before another call can change it.
    if (fd < 0) return read_fail(why, open_reason(file, errno)), -1;
    const std::optional<std::uint64_t> checked = regular_file_size(fd, max_size, why);
    // The check leaves the descriptor open when it refuses, so it has to be closed here. `size` is
    // written only on success.
    if (!checked) {
        ::close(fd);
        return -1;
    }
    size = *checked;
    return fd;
}

std::optional<std::string> read_open_file(int fd, std::uint64_t max_size, std::string* why) {
    // No size is known here, so the hint is 0 and the buffer grows as it is read. The descriptor
    // stays open for the caller.
    return read_fd_to_end<std::string>(fd, 0, max_size, why);
}

std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::string* why,
                                             std::uint64_t max_size) {
    return read_whole<std::string>(file, why, max_size);
}

std::optional<std::vector<std::byte>> read_file_image(const std::filesystem::path& file, std::string* why,
                                                      std::uint64_t max_size) {
    return read_whole<std::vector<std::byte>>(file, why, max_size);
}

std::optional<std::string> read_file_head(const std::filesystem::path& file, std::size_t count, std::string* why) {
    std::uint64_t size = 0;
    const int fd = open_regular_file(file, kAnySize, size, why);
    if (fd < 0) return std::nullopt;
    // The smaller of file size and count: a file of 10 bytes with a count of 64 gives a buffer of
    // 10. There is no size limit, as at most count bytes are taken in.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, count)), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        // pread may return less than asked for, so each round goes on at offset `got`.
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read_fail(why, std::string("cannot be read: ") + std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;  // cut short since the look
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the zero filling that no read replaced when the file turned out shorter.
    bytes.resize(got);
    return bytes;
}

std::string unreadable_reason(const std::filesystem::path& file, std::uint64_t max_size) {
    std::string why;
    std::uint64_t size = 0;
    // Only a failure writes to `why`, so an empty result means the open and its checks passed.
    // That holds for this moment; a later read can still fail.
    const int fd = open_regular_file(file, max_size, size, &why);
    if (fd >= 0) ::close(fd);
    return why;
}

std::string file_failure(const std::filesystem::path& file, const std::string& why) {
    // The path and the reason both go through terminal_safe, since the reason may itself hold text
    // from outside.
    return "\"" + rt::terminal_safe(path_text(file)) + "\": " + rt::terminal_safe(why);
}

}  // namespace ws
