/*
 * Finds the folder in which a file is to be written, keeps it open, and lets writers in that
 * folder take turns. open_write_folder walks the path one part at a time from descriptor to
 * descriptor and returns a WriteFolder with the folder's descriptor and the file's last name.
 * FolderWriteLock then takes a lock file in that folder by its descriptor, and keep_owner_and_mode
 * carries an old file's ownership and mode over to a new descriptor. The folder must stay open
 * until the lock is gone, as the lock keeps only the number of its descriptor.
 */
#include "platform/winsys/file_replace.h"

#include "platform/winsys/name_text.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <utility>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace ws {
namespace {

constexpr const char* kLockName = ".av-write.lock";
// How long take() waits for a lock. Atomic, so it can be changed while another thread is waiting;
// a wait already begun keeps its deadline.
std::atomic<long long> g_wait_ms{5000};

}  // namespace

// The source is left with -1, so the descriptor is closed once, by its new owner.
WriteFolder::WriteFolder(WriteFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

WriteFolder& WriteFolder::operator=(WriteFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
    }
    return *this;
}

WriteFolder::~WriteFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::string WriteFolder::held_path(const std::string& name) const {
    // Names the file through the open descriptor, so functions that want a path reach the held
    // folder even after it was renamed. The path works only in this process and while this object
    // holds the folder.
    return "/proc/self/fd/" + std::to_string(fd_) + "/" + name;
}

namespace {

// A descriptor closed when it goes.
struct Handle {
    int fd = -1;
    explicit Handle(int f = -1) : fd(f) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(-1); }
    void reset(int f) {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
    int release() { return std::exchange(fd, -1); }
};

// The parts of a path, "." and empty ones left out.
void push_parts_front(std::deque<std::string>& parts, const std::string& path) {
    std::vector<std::string> mine;
    std::size_t i = 0;
    // "a//b/./c" gives a, b and c, while ".." is kept for the walk. The parts go in front of those
    // still waiting, in order: "x/y" before a remaining "c" leaves x, y, c.
    while (i <= path.size()) {
        const std::size_t slash = path.find('/', i);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        std::string part = path.substr(i, end - i);
        if (!part.empty() && part != ".") mine.push_back(std::move(part));
        i = end + 1;
    }
    parts.insert(parts.begin(), mine.begin(), mine.end());
}

}  // namespace

std::optional<WriteFolder> open_write_folder(const std::filesystem::path& path, std::string* why, bool follow_last) {
    // `why` must not be null. When a system call fails it stays empty; only refusals decided here
    // fill it.
    why->clear();
    const std::string& text = path.native();
    // A path ending in a folder ("x/", "x/.", "x/..") names no file to write.
    const std::string last = path.filename().native();
    if (text.empty() || text.back() == '/' || last.empty() || last == "." || last == "..") {
        *why = "it names a folder, not a file";
        return std::nullopt;
    }
    std::deque<std::string> parts;
    push_parts_front(parts, text);
    // The path walked so far, kept for messages only; the walk itself goes by descriptors.
    std::string walked = text.front() == '/' ? "/" : "";
    Handle here(::open(text.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (here.fd < 0) return std::nullopt;
    const auto joined = [&walked](const std::string& part) {
        return walked.empty() || walked.back() == '/' ? walked + part : walked + "/" + part;
    };
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == "..") {
            // Opened from the held folder, so after a link this is the parent of the link's
            // target, not of the link.
            here.reset(::openat(here.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (here.fd < 0) return std::nullopt;
            walked = joined(part);
            continue;
        }
        // O_PATH with O_NOFOLLOW opens a link itself. Its owner is then checked and its target
        // read on one and the same object.
        Handle at(::openat(here.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (at.fd < 0) {
            // Only the last part may be missing: it is the file still to be created.
            if (errno != ENOENT || !parts.empty()) return std::nullopt;
        }
        struct stat st {};
        if (at.fd >= 0 && ::fstat(at.fd, &st) != 0) return std::nullopt;
        // Links in the middle of the path are always followed. The last one is followed only with
        // follow_last; otherwise the link's own name is returned.
        if (at.fd >= 0 && S_ISLNK(st.st_mode) && (follow_last || !parts.empty())) {
            // Only links made by this user or by root are followed, because the owner of a link
            // decides where the write ends up.
            if (st.st_uid != ::geteuid() && st.st_uid != 0) {
                *why = (parts.empty() ? std::string("it is a link")
                                      : "its folder " + path_text(joined(part)) + " is a link") +
                       " that another user (" + std::to_string(st.st_uid) + ") made; it is not written through";
                return std::nullopt;
            }
            // The 41st link ends the walk; two links that point at each other would otherwise keep
            // it going for ever.
            if (++links > 40) {
                *why = "its links lead round in a circle";
                return std::nullopt;
            }
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(at.fd, "", target, sizeof target - 1);
            if (n <= 0) return std::nullopt;
            const std::string to(target, static_cast<std::size_t>(n));
            // A link whose last part names no file ("x/", "..") leaves nothing to write.
            if (parts.empty() && (to.back() == '/' || to.ends_with("/.") || to.ends_with("/..") || to == "." || to == "..")) {
                *why = "it is a link to a folder, not a file";
                return std::nullopt;
            }
            // The target's parts are walked next, from the folder that holds the link. For /a/l/f
            // with l pointing to "../b", the parts become "..", "b", "f" and lead from /a to /b/f.
            push_parts_front(parts, to);
            if (to.front() == '/') {
                here.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (here.fd < 0) return std::nullopt;
                walked = "/";
            }
            continue;
        }
        if (parts.empty()) {
            // The folder, opened for reading (its list, its lock, its sync).
            WriteFolder folder;
            // An O_PATH descriptor can be neither listed nor locked, so the same folder is opened
            // again through ".".
            folder.fd_ = ::openat(here.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder.fd_ < 0) return std::nullopt;
            folder.name_ = part;
            return folder;
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        // The descriptor passes from `at` to `here`, which closes the folder above it.
        here.reset(at.release());
        walked = joined(part);
    }
    *why = "it names a folder, not a file";
    return std::nullopt;
}

bool keep_owner_and_mode(int fd, const struct stat& old) {
    // The owner is changed before the mode, because chown can clear the set-user-ID and
    // set-group-ID bits. Another user's ownership that cannot be kept is a failure.
    if (old.st_uid != ::geteuid() && ::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
    // The owner's own save keeps the group where the owner may give it; a
    // group the owner is not in (root gave it) becomes the owner's.
    if (old.st_uid == ::geteuid() && old.st_gid != ::getegid() && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
        errno != EPERM)
        return false;
    // The mask drops the file type: 0100644 becomes 0644.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

void set_folder_lock_wait(std::chrono::milliseconds wait) { g_wait_ms = wait.count(); }

// True means the caller may go on, with the lock or without one where none can be had. False means
// only that the wait ran out, and then `why` is filled.
bool FolderWriteLock::take(int dir_fd, std::string* why) {
    // Set once before the loop, so starting again with a new lock file does not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_wait_ms.load());
    for (;;) {
        const int fd = ::openat(dir_fd, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) return true;  // none to be had (another user's, a read-only folder): unserialised
        struct stat st {};
        // Mode 0600 passes; 0644 leaves 044 under the mask, so others could open the file and hold
        // the lock.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            ::close(fd);  // not ours alone: no one may hold us with it
            return true;
        }
        bool locked = false;
        // The lock is tried at least once, even with a wait of 0, and then about every 10 ms until
        // the deadline.
        while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!locked) {
            // Saved before the close, which may change errno.
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK) return true;  // a file system without locks
            *why = "another program is writing in its folder: its lock (" + std::string(kLockName) +
                   ") was not free within " + std::to_string(g_wait_ms.load()) + " ms";
            return false;
        }
        // A link count of 0 means the file has lost its name. A lock on it would not stop a writer
        // that creates a new one, so only a file still linked counts.
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            dir_ = dir_fd;
            fd_ = fd;
            return true;
        }
        ::close(fd);  // its holder let go and removed it meanwhile: again
    }
}

FolderWriteLock::~FolderWriteLock() {
    // Nothing was locked, so there is no file to remove: it may belong to another writer.
    if (fd_ < 0) return;
    // Removed while still held: a writer that opened it meanwhile finds it
    // gone once it has it, and makes it anew.
    ::unlinkat(dir_, kLockName, 0);
    ::close(fd_);
}

}  // namespace ws
