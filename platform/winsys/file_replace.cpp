#include "platform/winsys/file_replace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace ws {
namespace {

constexpr const char* kLockName = ".av-write.lock";
std::atomic<long long> g_wait_ms{5000};

}  // namespace

std::optional<std::filesystem::path> follow_own_links(const std::filesystem::path& path, std::string* why) {
    std::filesystem::path p = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        if (st.st_uid != ::geteuid()) {
            *why = "it is a link that another user (" + std::to_string(st.st_uid) +
                   ") made; it is not written through";
            return std::nullopt;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
        if (n < 0) {
            *why = std::string("the link cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        const std::filesystem::path next(std::string(target, static_cast<std::size_t>(n)));
        p = (next.is_absolute() ? next : p.parent_path() / next).lexically_normal();
    }
    *why = "its links lead round in a circle";
    return std::nullopt;
}

bool keep_owner_and_mode(int fd, const struct stat& old) {
    if (old.st_uid != ::geteuid() && ::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
    // The owner's own save keeps the group where the owner may give it; a
    // group the owner is not in (root gave it) becomes the owner's.
    if (old.st_uid == ::geteuid() && old.st_gid != ::getegid() && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
        errno != EPERM)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

void set_folder_lock_wait(std::chrono::milliseconds wait) { g_wait_ms = wait.count(); }

bool FolderWriteLock::take(int dir_fd, std::string* why) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_wait_ms.load());
    for (;;) {
        const int fd = ::openat(dir_fd, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) return true;  // none to be had (another user's, a read-only folder): unserialised
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            ::close(fd);  // not ours alone: no one may hold us with it
            return true;
        }
        bool locked = false;
        while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!locked) {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK) return true;  // a file system without locks
            *why = "another program is writing in its folder: its lock (" + std::string(kLockName) +
                   ") was not free within " + std::to_string(g_wait_ms.load()) + " ms";
            return false;
        }
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            dir_ = dir_fd;
            fd_ = fd;
            return true;
        }
        ::close(fd);  // its holder let go and removed it meanwhile: again
    }
}

FolderWriteLock::~FolderWriteLock() {
    if (fd_ < 0) return;
    // Removed while still held: a writer that opened it meanwhile finds it
    // gone once it has it, and makes it anew.
    ::unlinkat(dir_, kLockName, 0);
    ::close(fd_);
}

}  // namespace ws
