#pragma once
// What every writer that replaces a file does the same way: the links it
// follows, the owner and mode the new file keeps, and the lock that lets one
// writer at a time into a folder.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace ws {

// The folder a writer writes in, held open, and the name it writes there.
// Walked to one part of the path at a time from "/" (or the working folder),
// each part opened without following a link, so that nothing another user
// changes on the way can turn the write elsewhere once a part is open.  A
// link, in the last part or in any folder on the way, is followed only when
// this user or root made it (looked at and read through one handle of the
// link itself, so it cannot be swapped in between): the file it names is
// then written and the link stays.  A link another user made is never
// written through (root saving into a user's folder would write wherever the
// link leads).  The last part may be anything or nothing: the caller looks
// at what stands there.
class WriteFolder {
public:
    WriteFolder() = default;
    WriteFolder(WriteFolder&& other) noexcept;
    WriteFolder& operator=(WriteFolder&& other) noexcept;
    WriteFolder(const WriteFolder&) = delete;
    WriteFolder& operator=(const WriteFolder&) = delete;
    ~WriteFolder();
    int fd() const { return fd_; }             // the folder, opened for reading
    const std::string& name() const { return name_; }  // the file's name in it
    int release() { return std::exchange(fd_, -1); }   // the caller closes it then
    // A path the whole system (another library writing by name) reaches the
    // file by through the held folder, whatever is done to the path meanwhile.
    std::string held_path(const std::string& name) const;

private:
    friend std::optional<WriteFolder> open_write_folder(const std::filesystem::path&, std::string*, bool);
    int fd_ = -1;
    std::string name_;
};

// The walk above.  nullopt when the path cannot be walked: with the reason in
// *why when the writer refuses it (a link another user made, links in a
// circle, a path naming no file), else *why empty and errno the system's
// (ENOENT or ENOTDIR: a folder on the way is missing or no folder).  With
// follow_last false a link in the last part is left where it is, whoever
// made it, for the caller's open without following to refuse.
std::optional<WriteFolder> open_write_folder(const std::filesystem::path& path, std::string* why,
                                             bool follow_last = true);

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
