#include "platform/winsys/instance.h"

#include "platform/winsys/link_secret.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/private_objects.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ws {
namespace {

// "C:\x\Navcomputer42-300.EXE" -> "navcomputer42-300"
std::string keyOf(std::string_view exe) {
    const auto cut = exe.find_last_of("\\/");
    if (cut != std::string_view::npos) exe.remove_prefix(cut + 1);
    std::string k;
    for (char c : exe) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        k.push_back(ok ? c : '_');
    }
    if (k.size() > 4 && k.compare(k.size() - 4, 4, ".exe") == 0) k.resize(k.size() - 4);
    return k;
}

// The lock object of the name: beside the namespace's shared memory
// ("/dev/shm/av-<secret>.<ns>.lock.<name>"), which is one place for every
// process of the namespace whatever its runtime folder; empty without the
// user's link secret.
std::string lockObject(std::string_view exe) { return posixObjectName("lock", keyOf(exe)); }

std::string describeLock(const std::string& object) { return "the instance lock /dev/shm" + object; }

// Who made the lock object, by name where the system knows it, and what
// clears it: /dev/shm lets only its maker or root remove it, and the name
// is the namespace's, so no start of ours can step round it.
std::string plantedBy(const std::string& object) {
    struct stat st {};
    const std::string path = "/dev/shm" + object;
    if (lstat(path.c_str(), &st) != 0 || st.st_uid == geteuid()) return {};
    const passwd* pw = getpwuid(st.st_uid);
    const std::string user = pw != nullptr && pw->pw_name != nullptr ? std::string(pw->pw_name) + ", " : std::string();
    return "user " + user + std::to_string(st.st_uid) + " made it, and only that user or root can remove it (rm " +
           path + "); until then, start in another namespace (AV_NAMESPACE)";
}

// The lock object, opened (made 0600 when absent and create): this user's
// alone, a regular file, else refused aloud.  -1 with the reason in *why,
// or -1 with *why empty when it is absent and not made.
int openLockObject(const std::string& object, bool create, std::string* why) {
    const int fd = shm_open(object.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && !create) return -1;
        std::string reason = std::strerror(error);
        if (error == EACCES) {
            const std::string by = plantedBy(object);
            reason = "this user may not open it; " + (by.empty() ? std::string("another user made it") : by);
        }
        *why = describeLock(object) + " is refused: " + reason;
        detail::refuse(describeLock(object), reason);
        return -1;
    }
    struct stat st {};
    std::string reason;
    if (fstat(fd, &st) != 0) reason = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) reason = "it is not a regular file";
    else if (!detail::ownedPrivately(st, &reason) && st.st_uid != geteuid()) reason += "; " + plantedBy(object);
    if (!reason.empty()) {
        close(fd);
        *why = describeLock(object) + " is refused: " + reason;
        detail::refuse(describeLock(object), reason);
        return -1;
    }
    return fd;
}

// Locked by this process, alone, on a name still linked (the holder that
// ends unlinks it while it holds it, so that nothing is left behind): true.
// False with errno EWOULDBLOCK when another process holds it.
bool lockAlone(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool stillLinked(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// The locks this process holds, so that its end by any road lets go of
// them (leaveNamespaces).
struct Held {
    std::string object;
    int fd;
    pid_t pid;
};
std::mutex g_held_mutex;
std::vector<Held>& heldLocks() {
    static auto* v = new std::vector<Held>;  // outlives exit handlers
    return *v;
}

} // namespace

namespace detail {

void unlinkHeldInstanceLocks() {
    std::lock_guard lock(g_held_mutex);
    const pid_t self = currentPid();
    for (const Held& h : heldLocks())
        if (h.pid == self && stillLinked(h.fd)) shm_unlink(h.object.c_str());  // the lock itself goes with the process
}

void reclaimInstanceLocks() {
    std::vector<std::string> names;
    const std::string prefix = userObjectPrefix();
    if (prefix.empty()) return;
    if (DIR* d = opendir("/dev/shm")) {
        while (const dirent* e = readdir(d))
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0 &&
                std::strstr(e->d_name + prefix.size(), ".lock."))
                names.emplace_back(e->d_name);
        closedir(d);
    }
    for (const std::string& name : names) {
        const std::string object = "/" + name;
        const int fd = shm_open(object.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0) continue;
        struct stat st {};
        std::string why;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 && ownedPrivately(st, &why) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && stillLinked(fd))
            shm_unlink(object.c_str());  // a holder that was killed left it
        close(fd);
    }
}

} // namespace detail

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), object_(std::move(other.object_)), error_(std::move(other.error_)) {
    other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        object_ = std::move(other.object_);
        error_ = std::move(other.error_);
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(std::string_view executableName) {
    if (fd_ >= 0) return true;
    error_.clear();
    // Joining the namespace first takes back what killed holders left.
    if (runtimeFolder().empty()) {
        error_ = "the runtime folder of namespace \"" + currentNamespace() + "\" is refused";
        return false;
    }
    const std::string object = lockObject(executableName);
    if (object.empty()) {
        error_ = "the instance lock of \"" + keyOf(executableName) + "\" cannot be named: the link secret " +
                 linkSecretRefusal();
        return false;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = openLockObject(object, true, &error_);
        if (fd < 0) return false;
        if (!lockAlone(fd)) {
            const int error = errno;
            if (error != EWOULDBLOCK) error_ = std::string("cannot lock ") + describeLock(object) + ": " + std::strerror(error);
            close(fd);
            return false;
        }
        if (stillLinked(fd)) {
            fd_ = fd;
            object_ = object;
            std::lock_guard lock(g_held_mutex);
            heldLocks().push_back(Held{object, fd, currentPid()});
            return true;
        }
        close(fd);  // its holder ended and removed it meanwhile: make it anew
    }
    error_ = "cannot lock " + describeLock(object) + ": it is made and removed over and over";
    return false;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    {
        std::lock_guard lock(g_held_mutex);
        std::erase_if(heldLocks(), [this](const Held& h) { return h.fd == fd_; });
    }
    // Unlinked while still held: whoever opened it meanwhile finds it gone
    // once it has the lock, and makes it anew.
    if (stillLinked(fd_)) shm_unlink(object_.c_str());
    close(fd_);
    fd_ = -1;
}

bool InstanceLock::isRunning(std::string_view executableName) {
    std::string why;
    const std::string object = lockObject(executableName);
    if (object.empty()) return false;
    const int fd = openLockObject(object, false, &why);
    if (fd < 0) return false;
    const bool free = lockAlone(fd);
    if (free && stillLinked(fd)) shm_unlink(object.c_str());  // a killed holder's: ours to take back
    close(fd);
    return !free;
}

} // namespace ws
