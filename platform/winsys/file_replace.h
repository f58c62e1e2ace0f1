#pragma once
// What every writer that replaces a file does the same way: the links it
// follows, the owner and mode the new file keeps, and the lock that lets one
// writer at a time into a folder.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace ws {

// The file a writer replaces for `path`: the path itself, or where the
// links it names lead when every link on the way is this user's own.  A
// link another user made is never written through (root saving a user's
// folder would rewrite whatever file the link names): nullopt then, with the
// reason in *why.
std::optional<std::filesystem::path> follow_own_links(const std::filesystem::path& path, std::string* why);

// Gives a replacement (open, not yet in place) the owner, group and mode of
// the file it replaces, so that root's save of a user's file leaves it the
// user's.  False with errno when the owner or the mode cannot be kept (a
// save by another user than the owner: not root); the owner's own save
// keeps a group the owner is not in as best it can (the owner's then).
bool keep_owner_and_mode(int fd, const struct stat& old);

// One writer at a time in a folder: a lock file of the writer's own
// (".av-write.lock", 0600, removed by the holder as it lets go), which no
// other user can open and so none can hold against us.  The wait is bounded.
class FolderWriteLock {
public:
    FolderWriteLock() = default;
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;
    ~FolderWriteLock();
    // Locked: true.  False when another writer of this user held the lock
    // all the wait (*why says so); true and unlocked (held() false) where no
    // lock can be had at all (a file system without locks, a lock file
    // another user left): the write then goes on unserialised, still whole
    // by its rename.
    bool take(int dir_fd, std::string* why);
    bool held() const { return fd_ >= 0; }

private:
    int dir_ = -1;
    int fd_ = -1;
};

// How long a writer waits for the folder's lock (5 s); the tests shorten it.
void set_folder_lock_wait(std::chrono::milliseconds wait);

}  // namespace ws
