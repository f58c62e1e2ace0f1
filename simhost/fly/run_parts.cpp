#include "simhost/fly/run_parts.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/winsys/file_read.h"

namespace fly {

namespace fsys = std::filesystem;

std::string clean_ident(std::string s) {
    std::string out;
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '/') out += c;
    return out;
}

std::string read_file(const fsys::path& p, std::uint64_t max_size) {
    return ws::read_regular_file(p, nullptr, max_size).value_or(std::string());
}

namespace {

// Files the programs may write in place are small (settings, saved plans,
// logbooks): copied.  The large ones (pictures, sounds, the databases, the
// programs) are read only: linked.
constexpr std::uintmax_t kCopiedBelow = 64 * 1024;
// Folders deeper than this are linked whole (the laid-out root has four).
constexpr int kMirroredDepth = 8;

bool copied(const fsys::directory_entry& e) {
    std::error_code ec;
    if (!e.is_regular_file(ec) || e.file_size(ec) >= kCopiedBelow || ec) return false;
    const auto perms = e.status(ec).permissions();
    return (perms & fsys::perms::owner_exec) == fsys::perms::none;
}

}  // namespace

bool make_private_root(const fsys::path& from, const fsys::path& to, std::string& error) {
    std::error_code ec;
    fsys::remove_all(to, ec);
    fsys::create_directories(to, ec);
    // Every folder is a folder of the flight's own, so that whatever a
    // program creates (Navcomputer's variation grid in its data folder on its
    // first start, a saved plan, a log) lands in it, never in the laid-out
    // root that other flights and tests share.
    const auto mirror = [&](const fsys::path& src, const fsys::path& dst, const auto& self, int depth) -> bool {
        for (const auto& e : fsys::directory_iterator(src, ec)) {
            const std::string name = e.path().filename().string();
            if (name == "PerformanceGauge.txt") continue;
            const fsys::path target = dst / name;
            if (e.is_directory() && !e.is_symlink() && depth < kMirroredDepth) {
                fsys::create_directories(target, ec);
                if (!ec && !self(e.path(), target, self, depth + 1)) return false;
            } else if (copied(e)) {
                fsys::copy_file(e.path(), target, fsys::copy_options::overwrite_existing, ec);
            } else {
                fsys::create_symlink(fsys::absolute(e.path()), target, ec);
            }
            if (ec) {
                error = target.string() + ": " + ec.message();
                return false;
            }
        }
        return !ec;
    };
    if (!mirror(from, to, mirror, 0)) {
        if (error.empty()) error = from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::string clock_text(double s) {
    char b[32];
    const int t = static_cast<int>(s);
    std::snprintf(b, sizeof b, "%d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
    return b;
}

}  // namespace fly
