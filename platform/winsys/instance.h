#pragma once
// Single-instance lock for a program, by executable name (case-insensitive,
// without folder and without ".exe"), within the namespace.  The lock is an
// advisory file lock on an object beside the namespace's shared memory
// (/dev/shm/av-<secret>.<ns>.lock.<name>, this user's alone; the user's
// link secret in its name keeps any other user from taking it first): one
// for the namespace wherever each process's runtime folder lies.  Released
// when the holder closes it or dies; a holder that releases it removes the
// object, and what a killed holder left goes at the next start.

#include <string>
#include <string_view>

namespace ws {

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

    // True when this process now holds the lock.  False when another
    // instance runs, or when the lock cannot be taken at all (the runtime
    // folder or the lock file refused, a failing lock): error() then says
    // why.  Acquiring again while held is true.
    bool acquire(std::string_view executableName);
    void release();
    bool held() const { return fd_ >= 0; }
    // Why the last acquire failed other than by another instance; empty
    // when it succeeded or another instance holds the lock.
    const std::string& error() const { return error_; }

    // True while some process holds the lock for that name.
    static bool isRunning(std::string_view executableName);

private:
    int fd_ = -1;
    std::string object_;
    std::string error_;
};

} // namespace ws
