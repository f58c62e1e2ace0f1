#include "platform/winsys/instance.h"

#include "platform/winsys/namespace.h"
#include "platform/winsys/private_objects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

int openLockFile(std::string_view exe) {
    std::string file = "instance.";
    file += keyOf(exe);
    file += ".lock";
    const auto folder = runtimeFolder();
    if (folder.empty()) return -1;  // refused
    return detail::openFolderFile(folder, file.c_str());
}

} // namespace

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(std::string_view executableName) {
    if (fd_ >= 0) return true;
    const int fd = openLockFile(executableName);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool InstanceLock::isRunning(std::string_view executableName) {
    const int fd = openLockFile(executableName);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);  // drops the probe lock
    return !free;
}

} // namespace ws
