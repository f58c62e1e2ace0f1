#include "simhost/fly/run_parts.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fly {

namespace fsys = std::filesystem;

std::string clean_ident(std::string s) {
    std::string out;
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '/') out += c;
    return out;
}

std::string read_file(const fsys::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool make_private_root(const fsys::path& from, const fsys::path& to, std::string& error) {
    std::error_code ec;
    fsys::remove_all(to, ec);
    fsys::create_directories(to, ec);
    const auto mirror = [&](const fsys::path& src, const fsys::path& dst, const auto& self, int depth) -> bool {
        for (const auto& e : fsys::directory_iterator(src, ec)) {
            const std::string name = e.path().filename().string();
            if (name == "PerformanceGauge.txt") continue;
            const fsys::path target = dst / name;
            if (e.is_directory() && depth < 2 && (name == "Skyrail Software" || name == "Waypoint Navigator")) {
                fsys::create_directories(target, ec);
                if (!self(e.path(), target, self, depth + 1)) return false;
            } else if (e.is_regular_file() && e.path().extension() == ".cfg") {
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
