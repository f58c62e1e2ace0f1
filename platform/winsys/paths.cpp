/*
 * Turns path text as the programs write it into host paths, keeps the simulator root, and lists
 * folders as program text. resolve_path walks a path component by component and join_name adds a
 * single name; both ask match_in_folder for the spelling on disk and fall back to host_name for a
 * name that is not there. The root held in g_sim_root is set by init_sim_root or set_sim_root and
 * read back through sim_root. A relative path resolved without a base depends on the current
 * directory, so enter_sim_root must run before such paths are meant to land in the root.
 */
#include "platform/winsys/paths.h"

#include "platform/winsys/name_text.h"
#include "platform/winsys/profile.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ws {

namespace {

bool is_separator(char c) noexcept { return c == '\\' || c == '/'; }

// The name in `folder` that matches `component`: the exact name when it
// exists, else the first name (in byte order) whose text equals the
// component's text without regard to letter case (name_text.h).
std::optional<std::string> match_in_folder(const std::filesystem::path& folder, const std::string& component) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    // The link itself is examined, not its target, so a link that leads nowhere still counts as an
    // exact match.
    if (fs::symlink_status(dir / component, ec).type() != fs::file_type::not_found && !ec) return component;
    const std::string wanted = name_text(component);
    std::optional<std::string> best;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        // The listing comes in no fixed order, so the smallest name is kept to make the choice
        // repeatable: for "trip.pln" with "Trip.pln" and "TRIP.pln" on disk, "TRIP.pln" wins
        // because 'R' sorts before 'r'. Names that could not win are dropped before the text
        // comparison.
        if (name.size() < wanted.size() || (best && name >= *best)) continue;
        if (iequal_1252(name_text(name), wanted)) best = std::move(name);
    }
    return best;
}

// Held for every access to g_sim_root; sim_root copies the path out while holding it.
std::mutex g_settings_mutex;
std::optional<std::filesystem::path> g_sim_root;

}  // namespace

std::filesystem::path resolve_path(std::string_view path, const std::filesystem::path& base) {
    namespace fs = std::filesystem;
    // The programs hand over C strings: a NUL ends the path.
    path = path.substr(0, path.find('\0'));
    fs::path result;
    if (!path.empty() && is_separator(path.front())) result = "/";
    else result = base;
    // A base such as "/sim/" ends in an empty file name, and a following ".." would then find
    // nothing to remove. Dropping the separator gives "/sim"; a bare "/" has no relative part and
    // stays.
    if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
    bool missing = false;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = pos;
        while (end < path.size() && !is_separator(path[end])) ++end;
        const std::string component(path.substr(pos, end - pos));
        pos = end + 1;
        if (component.empty() || component == ".") continue;
        // With a name to drop, "a/b" becomes "a" and "a" becomes empty. An empty or all-".."
        // relative result grows instead, to ".." and then "../..", while "/" stays as it is. The
        // folder stepped back to may exist, so matching on disk starts again.
        if (component == "..") {
            if (result.has_filename() && result.filename() != "..") result = result.parent_path();
            else if (result != "/" && !result.has_root_directory()) result /= "..";
            missing = false;
            continue;
        }
        if (!missing) {
            if (std::optional<std::string> found = match_in_folder(result, component)) {
                result /= *found;
                continue;
            }
            // Nothing can exist below a missing component, so the following ones skip the folder
            // scan until a ".." steps back.
            missing = true;
        }
        result /= host_name(component);
    }
    return result;
}

bool is_safe_name(std::string_view name) noexcept {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (is_separator(c) || c == '\0') return false;
    return true;
}

std::optional<std::filesystem::path> join_name(const std::filesystem::path& folder, std::string_view name) {
    // This must come before the match: appending an absolute name would replace the folder, and
    // ".." would be found there as an existing entry.
    if (!is_safe_name(name)) return std::nullopt;
    const std::string component(name);
    if (std::optional<std::string> found = match_in_folder(folder, component)) return folder / *found;
    return folder / host_name(component);
}

std::optional<std::string> take_option(int& argc, char** argv, std::string_view option) {
    std::optional<std::string> value;
    // Kept arguments are moved down in place, and out never passes in. From "p --simroot a
    // --simroot=b x" the value is first "a", then "b", and argv ends as "p x" with argc 2.
    int out = 1;
    for (int in = 1; in < argc; ++in) {
        const std::string_view arg = argv[in];
        // An option's value never starts with "--": "--airport --night 1"
        // leaves --airport without a value, for the caller to refuse.
        if (arg == option && in + 1 < argc && std::string_view(argv[in + 1]).substr(0, 2) != "--") {
            value = argv[++in];
            continue;
        }
        // This form takes whatever follows the "=", including nothing or a word that starts with
        // "--".
        if (arg.size() > option.size() && arg.substr(0, option.size()) == option && arg[option.size()] == '=') {
            value = std::string(arg.substr(option.size() + 1));
            continue;
        }
        argv[out++] = argv[in];
    }
    // With argc 0 the loop never ran and out is still 1, so storing it would invent an argument.
    if (argc > 0) {
        argc = out;
        argv[argc] = nullptr;
    }
    return value;
}

std::filesystem::path started_program_folder() {
    // The first argument as the process was given it: /proc keeps argv's
    // bytes, where a text library would decode them.
    std::string first;
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF && c != '\0';) first.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    std::error_code ec;
    // Taken only while it still names this very program (a relative one
    // after a change of the current folder may not).
    struct stat self {}, named {};
    // A name without "/" was looked up in the search path and says nothing about a folder. stat
    // follows links, so a start through a link compares equal by device and inode, and the folder
    // holding the link is returned.
    if (first.find('/') != std::string::npos && ::stat("/proc/self/exe", &self) == 0) {
        const std::filesystem::path exe = std::filesystem::absolute(first, ec);
        if (!ec && ::stat(exe.c_str(), &named) == 0 && named.st_dev == self.st_dev && named.st_ino == self.st_ino)
            return exe.lexically_normal().parent_path();
    }
    const std::filesystem::path real = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : real.parent_path();
}

bool names_folder(std::string_view path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(resolve_path(path), ec);
}

bool names_file(std::string_view path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(resolve_path(path), ec);
}

void init_sim_root(int& argc, char** argv) {
    if (std::optional<std::string> value = take_option(argc, argv, "--simroot")) set_sim_root(*value);
}

void set_sim_root(const std::filesystem::path& root) {
    if (root.empty()) {
        std::lock_guard lock(g_settings_mutex);
        g_sim_root.reset();
        return;
    }
    std::error_code ec;
    // Made absolute when it is set, so a later change of the current directory does not move the
    // root. If that fails, the path is kept as given.
    std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    std::lock_guard lock(g_settings_mutex);
    g_sim_root = ec ? root : absolute.lexically_normal();
}

std::filesystem::path sim_root() {
    {
        std::lock_guard lock(g_settings_mutex);
        if (g_sim_root) return *g_sim_root;
    }
    std::error_code ec;
    // An empty variable counts as unset. The variable and the current directory are read again at
    // each call, unlike a root stored by set_sim_root.
    if (const char* env = std::getenv("AV_SIMROOT"); env && *env) {
        std::filesystem::path root = std::filesystem::absolute(env, ec);
        if (!ec) return root.lexically_normal();
    }
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : cwd;
}

bool enter_sim_root() {
    std::error_code ec;
    std::filesystem::current_path(sim_root(), ec);
    return !ec;
}

bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec1, ec2;
    // The part of the path that exists has its links followed and the rest is only normalised, so
    // a file still to be created can be judged too.
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec1), ec1);
    const std::filesystem::path f = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec2), ec2);
    if (ec1 || ec2) return false;
    auto pi = p.begin();
    // Whole components are compared, not characters, so "/sim/plans2" is not inside "/sim/plans".
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty() && std::next(fi) == f.end()) break;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

namespace {

// Folds A to Z only; every other byte compares as it stands.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "*" and "?" wildcards, letters without regard to case (iterative, with one
// back-track point for the last "*").
bool matches(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // The last "*" takes one more character and matching restarts just after it. For
            // "AB.PLN" against "*.pln", it takes "A", then "B", and ".PLN" matches the rest.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool less_ignoring_case(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return ascii_lower(x) < ascii_lower(y); });
}

}  // namespace

std::vector<FolderEntry> list_folder_entries(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // A folder that cannot be opened skips the loop. Each entry's type check has its own error
    // code, so one unreadable entry is passed over without ending the listing.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kind_ec;
        if (!it->is_regular_file(kind_ec)) continue;
        std::string name = name_text(it->path().filename().string());
        if (matches(name, pattern)) entries.push_back({std::move(name), it->path()});
    }
    // Equal texts keep an order of their own: by the names on disk.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        // Case is ignored first, then the exact text decides, then the name on disk, so "A.PLN"
        // comes before "a.pln" whatever order the folder gave.
        if (less_ignoring_case(a.text, b.text)) return true;
        if (less_ignoring_case(b.text, a.text)) return false;
        if (a.text != b.text) return a.text < b.text;
        return a.file.filename() < b.file.filename();
    });
    return entries;
}

bool name_folds_onto_another(const std::filesystem::path& folder, std::string_view name) {
    std::size_t alike = 0;
    bool folded = false;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string on_disk = it->path().filename().string();
        const std::string text = name_text(on_disk);
        if (!iequal_1252(text, name)) continue;
        // Entries of any kind count here, folders included. For "trip.pln", a lone "TRIP.PLN"
        // gives one match that reads back as itself, so the answer is false; with "Trip.pln"
        // beside it there are two, and the answer is true.
        ++alike;
        // A name that reads back as itself is no fold.
        if (host_name(text) != on_disk) folded = true;
    }
    return folded || alike > 1;
}

std::vector<std::string> list_folder(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    // Files whose names read alike stay as repeated texts; list_folder_entries is the one that
    // tells them apart.
    for (FolderEntry& e : list_folder_entries(folder, pattern)) names.push_back(std::move(e.text));
    return names;
}

}  // namespace ws
