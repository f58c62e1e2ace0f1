// The namespace's folder on disk: made private, taken part in while the
// process runs, removed by the last process that leaves it, and taken back
// from processes that ended without leaving.
//
// Every process of a namespace holds a shared lock on the folder's
// "members" file from its first use of the folder to its end.  Whoever can
// turn that into an exclusive lock is alone: at its end the process removes
// the folder (and the namespace's shared memory); at its start a process
// removes every folder of its user's that no process holds any more.  A
// process that waited for its shared lock while the folder was being
// removed finds its members file unlinked and makes the folder anew.

#include "platform/winsys/file_replace.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/private_objects.h"
#include "platform/runtime/terminal_text.h"

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ws {
namespace {

constexpr const char* kMembersFile = "members";
constexpr const char* kFolderPrefix = "av-";
constexpr long kQuietSeconds = 10 * 60;  // a folder without members unchanged this long is left over
// What the members file of every namespace folder of ours says: a folder of
// the user's that happens to hold a file "members" is not taken for ours.
constexpr char kMark[] = "av namespace folder\n";

struct Membership {
    std::string ns;
    std::filesystem::path folder;
    int fd;     // the members file, with our shared lock
    pid_t pid;  // the process that took part (a forked child takes part anew)
};

std::mutex g_folder_mutex;
std::vector<Membership>& memberships() {
    static auto* v = new std::vector<Membership>;  // outlives exit handlers
    return *v;
}
pid_t g_reclaimedIn = 0;  // the process that took back the leftovers already
bool g_folder_atexit = false;

std::string errorText(int error) { return std::strerror(error); }

// The user's home: $HOME, else the password database's entry.
std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return {};
}

} // namespace

namespace detail {

int openPrivateChild(int parent, const std::filesystem::path& path, bool strict, std::string* whyOut) {
    const std::string name = path.filename().string();
    const auto refused = [&](const std::string& why) {
        detail::refuse(path.string(), why);
        if (whyOut) *whyOut = path.string() + ": " + why;
        return -1;
    };
    if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return refused("cannot make it: " + errorText(errno));
    int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat ls {};
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR) && fstatat(parent, name.c_str(), &ls, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(ls.st_mode)) {
        // A link is followed once, here, where this user made it (or root):
        // the folder it leads to is held and checked as the name's own, and
        // the base is then named by its real path, with no link in it.
        if (ls.st_uid != geteuid() && ls.st_uid != 0)
            return refused("it is a link that another user (" + std::to_string(ls.st_uid) + ") made");
        fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        const int error = errno;
        return refused(error == ENOTDIR || error == ELOOP ? std::string("it is not a folder (a link or a file)")
                                                          : errorText(error));
    }
    struct stat st {};
    std::string why;
    if (fstat(fd, &st) != 0) why = errorText(errno);
    else if (strict) detail::ownedPrivately(st, &why);
    else if (st.st_uid != geteuid()) why = "it belongs to user " + std::to_string(st.st_uid) + ", not to this user";
    else if ((st.st_mode & 022) != 0) why = "other users may write in it";
    if (!why.empty()) {
        close(fd);
        return refused(why);
    }
    return fd;
}

int openWalkedFolder(const char* given, std::string& why) {
    std::string text = given;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text == "/") return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::optional<WriteFolder> folder = open_write_folder(text, &why);
    if (!folder) {
        if (why.empty()) why = errno == ENOTDIR ? std::string("it is not a folder") : errorText(errno);
        else if (const std::string_view tail = "; it is not written through"; why.ends_with(tail))
            why.replace(why.size() - tail.size(), tail.size(), "; it is not followed");
        return -1;
    }
    const int fd = openat(folder->fd(), folder->name().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) why = errno == ENOTDIR ? std::string("it is not a folder") : errorText(errno);
    return fd;
}

} // namespace detail

namespace {

// The real path of an open folder: no link in it, whatever led there.
std::filesystem::path realPathOf(int fd) {
    char buf[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(proc.c_str(), buf, sizeof buf - 1);
    if (n <= 0 || buf[0] != '/') return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

} // namespace

std::filesystem::path sessionRuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (!xdg || !*xdg) return {};
    std::string why;
    struct stat st {};
    std::filesystem::path real;
    // A link given as the runtime folder (this user's or root's) is resolved
    // once, here: every process of the user then names the folder by its
    // real path, and the clean-up and the reclaim, which follow no link,
    // work in it as in any other.
    // Walked as the writers walk: a link another user made anywhere on the
    // way (not only at its end) is refused.
    const int fd = *xdg == '/' ? detail::openWalkedFolder(xdg, why) : -1;
    if (*xdg != '/') why = "it is not an absolute path";
    else if (fd < 0) {
    } else if (fstat(fd, &st) != 0) why = errorText(errno);
    else if (st.st_uid != geteuid())
        why = "it belongs to user " + std::to_string(st.st_uid) + ", not to this user (" + std::to_string(geteuid()) + ")";
    else if ((st.st_mode & 022) != 0) why = "other users may write in it";
    else if ((real = realPathOf(fd)).empty()) why = "its real path cannot be read";
    else if (access(real.c_str(), W_OK | X_OK) != 0) why = errorText(errno);
    if (fd >= 0) close(fd);
    if (why.empty()) return real;
    detail::tellOnce("ignoring", "XDG_RUNTIME_DIR \"" + std::string(xdg) + "\"", why);
    return {};
}

namespace {

// Where the namespaces' folders live.  Without a runtime directory of the
// session's, a folder of the user's own home stands in for it (made 0700):
// a shared place such as /tmp would let another user take our names first.
// Every process of the user computes the same place.  Empty (refused aloud)
// when the home is unusable.
std::filesystem::path makeBaseFolder() {
    if (std::filesystem::path session = sessionRuntimeFolder(); !session.empty()) return session;
    const std::filesystem::path home = homeFolder();
    if (home.empty()) {
        detail::refuse("the runtime folder", "XDG_RUNTIME_DIR is unset and this user has no home folder");
        return {};
    }
    // Every folder on the way is opened by the descriptor of the one before,
    // never following a link: a link planted as ~/.local or ~/.local/run
    // would lead our folders to a place another user chose.
    const std::filesystem::path local = home / ".local", base = local / "run";
    std::string why;
    const int hfd = detail::openWalkedFolder(home.c_str(), why);
    if (hfd < 0) {
        detail::refuse(home.string(), "cannot open the home folder: " + why);
        return {};
    }
    // Nothing is made in another user's home (root started with a user's
    // HOME): a folder of root's there would lock that user out of it.
    if (struct stat hs {}; fstat(hfd, &hs) != 0 || hs.st_uid != geteuid()) {
        close(hfd);
        detail::refuse(home.string(), "it is not this user's home folder (it belongs to user " +
                                          std::to_string(hs.st_uid) + ", this user is " +
                                          std::to_string(geteuid()) + ")");
        return {};
    }
    const int lfd = detail::openPrivateChild(hfd, local, false);
    close(hfd);
    if (lfd < 0) return {};
    const int bfd = detail::openPrivateChild(lfd, base, true);
    close(lfd);
    if (bfd < 0) return {};
    // Named by its real path: a link of ours followed on the way is not
    // followed again by anything that works in it.
    const std::filesystem::path real = realPathOf(bfd);
    close(bfd);
    if (real.empty()) detail::refuse(base.string(), "its real path cannot be read");
    return real;
}

// The same, made and checked once for each environment (endpoints ask for
// it at every message).
std::filesystem::path baseFolder() {
    static std::mutex m;
    static auto* known = new std::pair<std::string, std::filesystem::path>;  // outlives exit handlers
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const char* home = std::getenv("HOME");
    std::string key = xdg ? xdg : "";
    key += '\0';
    key += home ? home : "";
    std::lock_guard lock(m);
    if (known->first != key || known->second.empty()) *known = {key, makeBaseFolder()};
    return known->second;
}

// A folder's descriptor, neither following a link nor taking a file; -1
// with errno otherwise.
int openFolder(int at, const char* path) {
    return openat(at, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names a folder holds, read through a description of its own: a
// descriptor made by dup shares its read offset with every other reader.
std::vector<std::string> namesIn(int dfd) {
    std::vector<std::string> names;
    const int own = openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return names;
    DIR* d = fdopendir(own);
    if (!d) {
        close(own);
        return names;
    }
    while (const dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(d);
    return names;
}

bool allDigits(const char* p) {
    if (*p == '\0') return false;
    for (; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// True for an entry a namespace folder of ours holds: its members, state
// and clock files, instance locks of earlier builds (regular files of ours,
// 0600) and the endpoints of its processes (sockets of ours).
bool isOurEntry(int dfd, const char* name) {
    struct stat st {};
    if (fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid()) return false;
    const std::string_view n = name;
    if (n == kMembersFile || n == "state" || n == "clock" ||
        (n.starts_with("instance.") && n.ends_with(".lock") && n.size() > 14))
        return S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0600;
    if ((n.starts_with("ep.") && allDigits(name + 3)) || (n.starts_with("clk.") && allDigits(name + 4)))
        return S_ISSOCK(st.st_mode);
    return false;
}

// True when the folder holds nothing but what a namespace folder of ours
// holds.
bool holdsOnlyOurs(int dfd) {
    for (const std::string& n : namesIn(dfd))
        if (!isOurEntry(dfd, n.c_str())) return false;
    return true;
}

// Unlinks what a namespace folder of ours holds, then the folder (by its
// name in the base).  Anything else found in it stays, and the folder with
// it.
void removeFolder(int dfd, int basefd, const std::string& name) {
    for (const std::string& n : namesIn(dfd))
        if (isOurEntry(dfd, n.c_str())) unlinkat(dfd, n.c_str(), 0);
    unlinkat(basefd, name.c_str(), AT_REMOVEDIR);
}

// True for a name a namespace folder of ours has: "av-" and a namespace
// (currentNamespace's characters and length).
bool isNamespaceFolderName(std::string_view name) {
    if (!name.starts_with(kFolderPrefix)) return false;
    name.remove_prefix(3);
    if (name.empty() || name.size() > 40) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// True when the members file (open) carries our mark.
bool carriesMark(int fd) {
    char text[sizeof kMark] = {};
    return pread(fd, text, sizeof text, 0) == static_cast<ssize_t>(sizeof kMark - 1) &&
           std::memcmp(text, kMark, sizeof kMark - 1) == 0;
}

// A folder without a members file: one being made, or left so by a process
// killed while it made it.  Only an empty one is taken back (nothing in it
// can be lost), when it has not changed for a while.
bool leftWithoutMembers(int dfd) {
    struct stat st {};
    if (fstat(dfd, &st) != 0 || std::time(nullptr) - st.st_mtime <= kQuietSeconds) return false;
    return namesIn(dfd).empty();
}

// Removes the folders of this user's namespaces that no process holds: a
// held folder's members file refuses the exclusive lock.  A folder is taken
// as ours only when everything about it says so: its name, its owner and
// mode (this user's, 0700), a members file that carries our mark, and
// nothing in it but what our folders hold.  The base may be a folder the
// user keeps other things in ($HOME, /tmp): anything else there stays.
void reclaimFolders(const std::filesystem::path& base) {
    const int bfd = openFolder(AT_FDCWD, base.c_str());
    if (bfd < 0) return;
    for (const std::string& name : namesIn(bfd)) {
        if (!isNamespaceFolderName(name)) continue;
        const int dfd = openFolder(bfd, name.c_str());
        if (dfd < 0) continue;
        struct stat st {};
        if (fstat(dfd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700) {
            close(dfd);
            continue;
        }
        const int mfd = openat(dfd, kMembersFile, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (mfd >= 0) {
            struct stat ms {};
            // Ours when marked; or made and left before its mark was written:
            // an empty members file alone, nothing to lose.
            const auto unmarkedAlone = [&] { return ms.st_size == 0 && namesIn(dfd).size() == 1; };
            if (flock(mfd, LOCK_EX | LOCK_NB) == 0 && fstat(mfd, &ms) == 0 && ms.st_nlink > 0 && S_ISREG(ms.st_mode) &&
                ((carriesMark(mfd) && holdsOnlyOurs(dfd)) || (unmarkedAlone() && isOurEntry(dfd, kMembersFile))))
                removeFolder(dfd, bfd, name);
            close(mfd);  // the lock goes with it
        } else if (errno == ENOENT && leftWithoutMembers(dfd)) {
            unlinkat(bfd, name.c_str(), AT_REMOVEDIR);
        }
        close(dfd);
    }
    close(bfd);
}

// Takes part in the folder: made 0700 when absent, refused unless private.
// The members file with a shared lock, or -1.
int join(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            detail::refuse(folder.string(), "cannot make it: " + errorText(errno));
            return -1;
        }
        const int dfd = openFolder(AT_FDCWD, folder.c_str());
        if (dfd < 0) {
            if (errno == ENOENT) continue;  // removed meanwhile
            detail::refuse(folder.string(), errno == ENOTDIR || errno == ELOOP
                                                ? std::string("it is not a folder (a link or a file)")
                                                : errorText(errno));
            return -1;
        }
        struct stat st {};
        std::string why;
        if (fstat(dfd, &st) != 0 || !detail::ownedPrivately(st, &why)) {
            close(dfd);
            detail::refuse(folder.string(), why.empty() ? errorText(errno) : why);
            return -1;
        }
        bool gone = false;
        const int fd = detail::openFolderFileAt(dfd, folder, kMembersFile, &gone);
        close(dfd);
        if (fd < 0) {
            if (gone) continue;
            return -1;
        }
        flock(fd, LOCK_SH);  // waits while its last member removes it
        struct stat ms {};
        if (fstat(fd, &ms) == 0 && ms.st_nlink > 0) {
            // The mark by which a later start knows the folder for ours.
            if (!carriesMark(fd)) (void)!pwrite(fd, kMark, sizeof kMark - 1, 0);
            return fd;
        }
        close(fd);  // removed meanwhile: make it anew
    }
    return -1;
}

// The last member's end: the folder and what the namespace left in shared
// memory go.
void removeNamespace(const Membership& m) {
    struct stat ms {};
    if (fstat(m.fd, &ms) != 0 || ms.st_nlink == 0) return;  // gone already
    const int bfd = openFolder(AT_FDCWD, m.folder.parent_path().c_str());
    const int dfd = bfd < 0 ? -1 : openFolder(bfd, m.folder.filename().c_str());
    struct stat st {};
    std::string why;
    if (dfd >= 0 && fstat(dfd, &st) == 0 && detail::ownedPrivately(st, &why))
        removeFolder(dfd, bfd, m.folder.filename().string());
    if (dfd >= 0) close(dfd);
    if (bfd >= 0) close(bfd);
    detail::reclaimSharedMemory(m.ns, true);
}

} // namespace

namespace detail {

bool ownedPrivately(const struct stat& st, std::string* why) {
    if (st.st_uid != geteuid()) {
        *why = "it belongs to user " + std::to_string(st.st_uid) + ", not to this user (" +
               std::to_string(geteuid()) + ")";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        *why = std::string("other users have access to it (mode ") + mode + ")";
        return false;
    }
    return true;
}

int openFolderFile(const std::filesystem::path& folder, const char* name, bool* gone) {
    const int dfd = openFolder(AT_FDCWD, folder.c_str());
    if (dfd < 0) {
        const int error = errno;
        if (gone) *gone = error == ENOENT;  // the folder went meanwhile
        if (error != ENOENT)
            refuse(folder.string(), error == ENOTDIR || error == ELOOP ? std::string("it is not a folder (a link or a file)")
                                                                        : errorText(error));
        return -1;
    }
    struct stat st {};
    std::string why;
    if (fstat(dfd, &st) != 0 || !ownedPrivately(st, &why)) {
        close(dfd);
        refuse(folder.string(), why.empty() ? errorText(errno) : why);
        return -1;
    }
    const int fd = openFolderFileAt(dfd, folder, name, gone);
    close(dfd);
    return fd;
}

int openFolderFileAt(int dirfd, const std::filesystem::path& folder, const char* name, bool* gone) {
    const std::filesystem::path path = folder / name;
    // O_NONBLOCK: a FIFO planted under the name must not hold the open.
    const int fd = openat(dirfd, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        if (gone) *gone = error == ENOENT;  // the folder went meanwhile
        if (error != ENOENT)
            refuse(path.string(), error == ELOOP ? std::string("it is a symbolic link") : errorText(error));
        return -1;
    }
    struct stat st {};
    std::string why;
    if (fstat(fd, &st) != 0) why = errorText(errno);
    else if (!S_ISREG(st.st_mode)) why = "it is not a regular file";
    else ownedPrivately(st, &why);
    if (!why.empty()) {
        close(fd);
        refuse(path.string(), why);
        return -1;
    }
    return fd;
}

bool socketAddress(const std::filesystem::path& folder, const std::string& name, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::string path = (folder / name).string();
    if (!folder.empty() && path.size() >= sizeof address.sun_path) {
        // The folder's descriptor, kept for the process; opened again when
        // the folder at that path is another one now (made anew).
        static std::mutex m;
        static auto* kept = new std::pair<std::filesystem::path, int>{{}, -1};  // outlives exit handlers
        std::lock_guard lock(m);
        struct stat now {}, held {};
        const bool same = kept->second >= 0 && kept->first == folder && stat(folder.c_str(), &now) == 0 &&
                          fstat(kept->second, &held) == 0 && now.st_ino == held.st_ino && now.st_dev == held.st_dev;
        if (!same) {
            if (kept->second >= 0) close(kept->second);
            *kept = {folder, open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        }
        if (kept->second >= 0) path = "/proc/self/fd/" + std::to_string(kept->second) + "/" + name;
    }
    if (folder.empty() || path.size() >= sizeof address.sun_path) {
        if (!folder.empty())
            cannot("use the socket " + (folder / name).string(),
                   "its path is longer than a socket address allows (" + std::to_string(sizeof address.sun_path - 1) +
                       " bytes), and the folder cannot be reached by a shorter one");
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool reserveBytes(int fd, std::uint64_t bytes, std::string_view what) {
    int error = 0;
    do error = posix_fallocate(fd, 0, static_cast<off_t>(bytes));
    while (error == EINTR);
    if (error == 0) return true;
    cannot(what, "no room for its " + std::to_string(bytes) + " bytes: " + errorText(error));
    return false;
}

void tellOnce(const char* verb, std::string_view what, std::string_view why) {
    static std::mutex m;
    static auto* told = new std::set<std::string>;  // outlives exit handlers
    std::lock_guard lock(m);
    if (!told->insert(std::string(verb) + ' ' + std::string(what)).second) return;
    // Paths come from the environment (HOME, XDG_RUNTIME_DIR): shown escaped.
    std::fprintf(stderr, "%s: %s %s: %s\n", program_invocation_short_name, verb, rt::terminal_safe(what).c_str(),
                 rt::terminal_safe(why).c_str());
}

void refuse(std::string_view what, std::string_view why) { tellOnce("refusing", what, why); }

void cannot(std::string_view what, std::string_view why) { tellOnce("cannot", what, why); }

} // namespace detail

std::filesystem::path runtimeFolder() {
    if (const std::string why = namespaceRefusal(); !why.empty()) {
        detail::refuse("AV_NAMESPACE \"" + std::string(std::getenv("AV_NAMESPACE")) + "\"", why);
        return {};
    }
    const std::string ns = currentNamespace();
    const std::filesystem::path base = baseFolder();
    if (base.empty()) return {};
    const std::filesystem::path folder = base / (kFolderPrefix + ns);
    const pid_t self = currentPid();
    std::lock_guard lock(g_folder_mutex);
    auto& all = memberships();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->folder != folder || it->pid != self) continue;
        struct stat st {};
        if (fstat(it->fd, &st) == 0 && st.st_nlink > 0) return folder;
        close(it->fd);  // removed under us (a test's clean-up): take part anew
        all.erase(it);
        break;
    }
    if (g_reclaimedIn != self) {
        g_reclaimedIn = self;
        reclaimFolders(base);
        detail::reclaimSharedMemory("", false);
        detail::reclaimInstanceLocks();
    }
    const int fd = join(folder);
    if (fd < 0) return {};
    all.push_back(Membership{ns, folder, fd, self});
    if (!g_folder_atexit) {
        g_folder_atexit = true;
        std::atexit(leaveNamespaces);
    }
    return folder;
}

std::filesystem::path runtimeBase() { return baseFolder(); }

void leaveNamespaces() {
    detail::unlinkCreatedSharedMemory();
    detail::unlinkHeldInstanceLocks();
    std::lock_guard lock(g_folder_mutex);
    auto& all = memberships();
    const pid_t self = currentPid();
    for (const Membership& m : all) {
        if (m.pid == self && flock(m.fd, LOCK_EX | LOCK_NB) == 0) removeNamespace(m);
        close(m.fd);
    }
    all.clear();
}

} // namespace ws
