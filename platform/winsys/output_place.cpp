#include "platform/winsys/output_place.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ws {
namespace {

// What stands at a path that is not what the caller wants, in words.
std::string kind_of(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return "a regular file";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a file";
}

std::string system_reason(int error) { return std::strerror(error); }

// The folder a new entry of `path` lands in ("." for a bare name).
std::filesystem::path folder_of(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

}  // namespace

std::string output_folder_refusal(std::string_view text) {
    if (text.empty()) return "is empty, not a folder";
    std::filesystem::path path{std::string(text)};
    // The nearest part of the path that is there must be a folder: the rest
    // is made below it.
    for (bool last = true;; last = false) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return last ? "is " + kind_of(st) + ", not a folder" : "lies in " + path.string() + ", which is " + kind_of(st) + ", not a folder";
            if (::access(path.c_str(), W_OK | X_OK) != 0) return (last ? "is" : "lies in") + std::string(" a folder this user cannot write in");
            return {};
        }
        if (errno == ENOTDIR) {
            // A part on the way is no folder: found going up.
        } else if (errno != ENOENT) {
            return system_reason(errno);
        }
        const std::filesystem::path up = path.parent_path();
        if (up.empty() || up == path) return {};  // relative, all of it new: made in the working folder
        path = up;
    }
}

std::string output_file_refusal(std::string_view text) {
    if (text.empty()) return "is empty, not a file";
    const std::filesystem::path path{std::string(text)};
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return "is " + kind_of(st) + ", not a regular file";
        if (::access(path.c_str(), W_OK) != 0) return "is a file this user cannot write";
        return {};
    }
    if (errno != ENOENT && errno != ENOTDIR) return system_reason(errno);
    const std::filesystem::path folder = folder_of(path);
    if (::stat(folder.c_str(), &st) != 0) return "lies in a folder that is not there";
    if (!S_ISDIR(st.st_mode)) return "lies in " + folder.string() + ", which is " + kind_of(st) + ", not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "lies in a folder this user cannot write in";
    return {};
}

std::string output_failure(std::ostream& out) {
    errno = 0;
    out.flush();
    if (out.good()) return {};
    return errno != 0 ? system_reason(errno) : "the output could not be written";
}

std::string output_failure(std::FILE* out) {
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    if (flushed && !std::ferror(out)) return {};
    return errno != 0 ? system_reason(errno) : "the output could not be written";
}

}  // namespace ws
