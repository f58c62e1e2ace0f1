#include "platform/winsys/link_secret.h"

#include "platform/winsys/file_read.h"
#include "platform/winsys/private_objects.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ws {
namespace {

constexpr const char* kSecretName = "link-secret";
constexpr std::size_t kSecretDigits = 32;  // 128 bits
constexpr std::size_t kSecretBytes = kSecretDigits + 1;  // and a line end

std::string systemText(int error) { return std::strerror(error); }

// The user's home as the password database has it ($HOME is not asked: a
// program started with another one must still find the user's secret).
std::filesystem::path passwdHome() {
    const passwd* pw = getpwuid(geteuid());
    if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/') return {};
    return pw->pw_dir;
}

std::filesystem::path defaultFolder() {
    const std::filesystem::path home = passwdHome();
    return home.empty() ? home : home / ".local" / "state" / "av";
}

// The digits when the text is a secret as this file keeps it; else nullopt
// with the reason.
std::optional<std::string> secretOf(const std::string& text, std::string* why) {
    if (text.size() != kSecretBytes) {
        *why = "it holds " + std::to_string(text.size()) + " bytes, not " + std::to_string(kSecretBytes) +
               " (32 hexadecimal digits and a line end)";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kSecretDigits; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            *why = "it is not 32 hexadecimal digits (0-9, a-f) and a line end";
            return std::nullopt;
        }
    }
    if (text.back() != '\n') {
        *why = "it is not 32 hexadecimal digits (0-9, a-f) and a line end";
        return std::nullopt;
    }
    return text.substr(0, kSecretDigits);
}

// Reads the secret file of the open folder: kAbsent when there is none.
enum class Read { taken, absent, refused };
Read readSecret(int dfd, std::string& secret, std::string* why) {
    // O_NOFOLLOW: a link is refused, never followed; O_NONBLOCK: a FIFO in
    // its place does not hold the start.
    const int fd = openat(dfd, kSecretName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return Read::absent;
        *why = error == ELOOP ? std::string("it is a symbolic link") : "cannot be opened: " + systemText(error);
        return Read::refused;
    }
    struct stat st {};
    std::optional<std::string> text;
    std::string readWhy;
    if (fstat(fd, &st) != 0) {
        *why = systemText(errno);
    } else if (!S_ISREG(st.st_mode) || detail::ownedPrivately(st, why)) {
        // The project's reader, on what was opened: a regular file, never
        // more than a secret's bytes taken in.
        if (regular_file_size(fd, kSecretBytes, &readWhy)) text = read_open_file(fd, kSecretBytes, &readWhy);
        if (!text) *why = "it " + readWhy;
    }
    close(fd);
    if (!text) return Read::refused;
    const std::optional<std::string> digits = secretOf(*text, why);
    if (!digits) return Read::refused;
    secret = *digits;
    return Read::taken;
}

// Makes the secret file: written whole aside, then linked under its name,
// which it takes only when no other process made it first.  False with the
// reason when it cannot be made; true when it is there (ours or another
// start's), to be read.
bool makeSecret(int dfd, std::string* why) {
    unsigned char random[kSecretDigits / 2];
    std::size_t got = 0;
    while (got < sizeof random) {
        const ssize_t n = getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = "cannot make it: no random bytes: " + systemText(errno);
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned char b : random) {
        text.push_back(hex[b >> 4]);
        text.push_back(hex[b & 15]);
    }
    text.push_back('\n');
    const std::string aside = std::string(kSecretName) + "." + std::to_string(getpid()) + ".new";
    unlinkat(dfd, aside.c_str(), 0);  // left by a killed start whose pid was this one
    const int fd = openat(dfd, aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = "cannot make it: " + systemText(errno);
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    const int error = errno;
    close(fd);
    const bool linked = written && (linkat(dfd, aside.c_str(), dfd, kSecretName, 0) == 0 || errno == EEXIST);
    const int linkError = errno;
    unlinkat(dfd, aside.c_str(), 0);
    if (!linked) *why = "cannot make it: " + systemText(written ? linkError : error);
    return linked;
}

std::optional<std::string> loadAt(int dfd, std::string* why) {
    std::string secret;
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (readSecret(dfd, secret, why)) {
            case Read::taken: return secret;
            case Read::refused: return std::nullopt;
            case Read::absent:
                if (!makeSecret(dfd, why)) return std::nullopt;
        }
    }
    *why = "it cannot be read after it was made";
    return std::nullopt;
}

// The user's own folder, walked from the home and made on the way: the home
// this user's, the folders in it no one else's to write, the last one ours
// alone.  Its descriptor, or -1 with what is refused and why.
int openDefaultFolder(std::string* what, std::string* why) {
    const std::filesystem::path home = passwdHome();
    *what = "the home folder";
    if (home.empty()) {
        *why = "this user has none in the password database";
        return -1;
    }
    *what = home.string();
    std::string walk;
    const int hfd = detail::openWalkedFolder(home.c_str(), walk);
    struct stat hs {};
    if (hfd < 0) {
        *why = "cannot open the home folder: " + walk;
        return -1;
    }
    if (fstat(hfd, &hs) != 0 || hs.st_uid != geteuid()) {
        close(hfd);
        *why = "it is not this user's home folder (it belongs to user " + std::to_string(hs.st_uid) +
               ", this user is " + std::to_string(geteuid()) + ")";
        return -1;
    }
    const std::filesystem::path local = home / ".local", state = local / "state", own = state / "av";
    std::string refused;  // "<folder>: <reason>"
    int fd = hfd;
    for (const auto* step : {&local, &state, &own}) {
        const int next = detail::openPrivateChild(fd, *step, step == &own, &refused);
        close(fd);
        if (next < 0) {
            *what = step->string();
            *why = refused.substr(step->string().size() + 2);
            return -1;
        }
        fd = next;
    }
    return fd;
}

struct Known {
    uid_t uid = 0;
    std::filesystem::path folder;  // the tests' folder; empty: the user's own
    bool loaded = false;
    std::string secret, refusal;
};
std::mutex g_secret_mutex;
Known& known() {
    static auto* k = new Known;  // outlives exit handlers
    return *k;
}

// The secret of the folder (made when absent), else nullopt with what is
// refused (the folder or the file) and why.
std::optional<std::string> loadFrom(const std::filesystem::path& folder, std::string& what, std::string& why) {
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    std::optional<std::string> secret;
    what = folder.string();
    if (dfd < 0)
        why = errno == ENOTDIR || errno == ELOOP ? std::string("it is not a folder (a link or a file)") : systemText(errno);
    else if (fstat(dfd, &st) != 0 || !detail::ownedPrivately(st, &why))
        why = why.empty() ? systemText(errno) : why;
    else if (!(secret = loadAt(dfd, &why)))
        what = (folder / kSecretName).string();
    if (dfd >= 0) close(dfd);
    return secret;
}

} // namespace

std::optional<std::string> loadLinkSecret(const std::filesystem::path& folder, std::string* why) {
    std::string what, reason;
    std::optional<std::string> secret = loadFrom(folder, what, reason);
    if (!secret && why) *why = what + ": " + reason;
    return secret;
}

std::filesystem::path linkSecretFile() {
    std::lock_guard lock(g_secret_mutex);
    const std::filesystem::path folder = known().folder.empty() ? defaultFolder() : known().folder;
    return folder.empty() ? folder : folder / kSecretName;
}

void setLinkSecretFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_secret_mutex);
    known() = Known{};
    known().folder = folder;
}

namespace {

const Known& loaded() {
    Known& k = known();
    // Once per user: a child that became another user finds its own.
    if (k.loaded && k.uid == geteuid()) return k;
    k.loaded = true;
    k.uid = geteuid();
    k.secret.clear();
    std::optional<std::string> secret;
    std::string what, why;
    if (!k.folder.empty()) {
        secret = loadFrom(k.folder, what, why);
    } else if (const int dfd = openDefaultFolder(&what, &why); dfd >= 0) {
        secret = loadAt(dfd, &why);
        close(dfd);
        what = (defaultFolder() / kSecretName).string();
    }
    if (secret) {
        k.secret = *secret;
        k.refusal.clear();
    } else {
        k.refusal = what + ": " + why;
        detail::refuse("the link secret " + what, why + "; no shared memory or instance lock can be named without it");
    }
    return k;
}

} // namespace

std::string linkSecret() {
    std::lock_guard lock(g_secret_mutex);
    return loaded().secret;
}

std::string linkSecretRefusal() {
    std::lock_guard lock(g_secret_mutex);
    return loaded().refusal;
}

}  // namespace ws
