#pragma once
// Internal: which objects on disk and in shared memory this process trusts,
// how it says no to the others, and how what dead processes left is taken
// back.
//
// An object is used only when it belongs to this process's user and no one
// else may use it (no group or other permission bits): another user who
// made a name first gets nothing from it.  A refusal is told once per
// object on standard error, with the reason.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/un.h>

namespace ws::detail {

// True for an object of this user's that others may not use; otherwise
// false with the reason in *why.
bool ownedPrivately(const struct stat& st, std::string* why);

// Opens the file `name` of a namespace's folder for reading and writing,
// made 0600 when absent: a regular file of this user's that others may not
// use.  A link, a FIFO, a folder or another user's file in its place is
// refused aloud with the reason; -1 then.  *gone (when given) tells that the
// folder itself went meanwhile (its last process removed it), which is not
// refused.
// The folder is opened once, not followed when it is a link, and checked
// (ours alone) before the file is opened in it by that descriptor.
int openFolderFile(const std::filesystem::path& folder, const char* name, bool* gone = nullptr);
// The same in a folder already opened and checked (dirfd); folder names it in
// messages.
int openFolderFileAt(int dirfd, const std::filesystem::path& folder, const char* name, bool* gone = nullptr);

// A folder in parent (path names it; made 0700 when absent), neither a link
// nor a file, this user's; strict: no one else may use it, else: no one
// else may write it.  A link there is followed only where this user or root
// made it.  Its descriptor, or -1 (refused aloud, and "<path>: <reason>" in
// *why when given).
int openPrivateChild(int parent, const std::filesystem::path& path, bool strict, std::string* why = nullptr);
// A folder given by its path (the session's runtime folder, the home),
// opened by the writers' walk (file_replace.h): one part at a time, a link
// on the way or at its end followed only where this user or root made it.
// Its descriptor, else -1 with the reason in why.
int openWalkedFolder(const char* given, std::string& why);

// "<program>: <verb> <what>: <why>" on standard error, once per verb and
// what.
void tellOnce(const char* verb, std::string_view what, std::string_view why);
// "<program>: refusing <what>: <why>" on standard error, once per what.
void refuse(std::string_view what, std::string_view why);
// "<program>: cannot <what>: <why>" on standard error, once per what.
void cannot(std::string_view what, std::string_view why);

// The address of the socket `name` in a namespace's folder.  A path too
// long for a socket address (108 bytes, under a long home) is reached
// through a descriptor of the folder this process keeps
// ("/proc/self/fd/<n>/<name>"); false (told once) when even that fails.
bool socketAddress(const std::filesystem::path& folder, const std::string& name, struct sockaddr_un& address);

// Gives the file (shared memory or a file that is mapped) its first bytes
// for real, growing it to that size when it is smaller, so that a full file
// system or a file-size limit fails here, named on standard error with what
// (cannot ...), and never later as a signal on a mapped page.
bool reserveBytes(int fd, std::uint64_t bytes, std::string_view what);

// Objects younger than this may be half made by a process that is still
// making them; older ones that make no sense are leftovers.
inline constexpr int kLeftoverAgeSeconds = 60;

// Removes this user's shared memory objects of namespace ns ("" = of every
// namespace) whose creator has ended (or is this process, when
// includingOwn), and those left half made.  Objects of live processes stay.
void reclaimSharedMemory(std::string_view ns, bool includingOwn);
// Removes this user's instance lock objects that no process holds (their
// holders were killed).
void reclaimInstanceLocks();
// Unlinks the instance lock objects this process holds, at its end (their
// locks stay held until it has gone).
void unlinkHeldInstanceLocks();
// Unlinks the names of the shared memory this process created (their views
// stay valid).
void unlinkCreatedSharedMemory();

} // namespace ws::detail
