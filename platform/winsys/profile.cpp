#include "platform/winsys/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "platform/winsys/file_read.h"
#include "platform/winsys/file_replace.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile_cache.h"
#include "platform/winsys/profile_text.h"

namespace ws {

// --- Text helpers ----------------------------------------------------------

unsigned char fold_1252(unsigned char c) noexcept {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;  // S caron
        case 0x8C: return 0x9C;  // OE
        case 0x8E: return 0x9E;  // Z caron
        case 0x9F: return 0xFF;  // Y diaeresis
        default: return c;
    }
}

std::string folded_1252(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(fold_1252(static_cast<unsigned char>(c)));
    return out;
}

bool iequal_1252(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold_1252(static_cast<unsigned char>(a[i])) != fold_1252(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

namespace {

bool is_blank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) noexcept {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string_view unquote(std::string_view v) noexcept {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::int32_t leading_int(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
        ++i;
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parse_int_strict(std::string_view text) noexcept {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (base == 16 && !negative) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    const std::int64_t signed_value = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (signed_value < std::numeric_limits<std::int32_t>::min() ||
        signed_value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(signed_value);
}

// --- The line scanner ------------------------------------------------------

namespace {

struct Line {
    enum class Kind { blank, comment, section, key, other } kind = Kind::blank;
    std::size_t begin = 0;        // first byte of the line
    std::size_t end = 0;          // end of the text, before the line ending
    std::size_t next = 0;         // first byte of the next line
    std::string_view name;        // section or key name, trimmed
    std::size_t value_begin = 0;  // key: first byte after "=" and its blanks
    std::string_view value;       // key: trimmed value, quotes still on
};

// Calls visit(line) for each line until it returns false.
template <class Visit>
void scan(std::string_view bytes, Visit&& visit) {
    std::size_t pos = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    std::size_t line_begin = 0;
    while (line_begin < bytes.size()) {
        // A line ends at CR, LF or CRLF.
        const std::size_t eol = bytes.find_first_of("\r\n", pos);
        Line line;
        line.begin = line_begin;
        line.end = eol == std::string_view::npos ? bytes.size() : eol;
        line.next = line.end;
        if (eol != std::string_view::npos)
            line.next += bytes.substr(eol, 2) == "\r\n" ? 2 : 1;
        std::size_t p = pos;
        while (p < line.end && is_blank(bytes[p])) ++p;
        if (p == line.end) {
            line.kind = Line::Kind::blank;
        } else if (bytes[p] == ';') {
            line.kind = Line::Kind::comment;
        } else if (bytes[p] == '[') {
            line.kind = Line::Kind::section;
            const std::string_view rest = bytes.substr(p + 1, line.end - p - 1);
            line.name = trim(rest.substr(0, rest.find(']')));
        } else {
            const std::string_view text = bytes.substr(p, line.end - p);
            const std::size_t eq = text.find('=');
            if (eq == std::string_view::npos) {
                line.kind = Line::Kind::other;
            } else {
                line.kind = Line::Kind::key;
                line.name = trim(text.substr(0, eq));
                std::size_t v = p + eq + 1;
                while (v < line.end && is_blank(bytes[v])) ++v;
                line.value_begin = v;
                line.value = trim(bytes.substr(v, line.end - v));
            }
        }
        if (!visit(line)) return;
        line_begin = line.next;
        pos = line.next;
    }
}

// Where one section and one key of it lie.
struct Location {
    bool section_found = false;
    std::size_t section_begin = 0;  // header line
    std::size_t section_end = 0;    // first byte after the section
    std::size_t insert_at = 0;      // after the section's last entry
    bool key_found = false;
    Line key;
};

Location locate(std::string_view bytes, std::string_view section, std::string_view key) {
    Location loc;
    bool inside = false;
    scan(bytes, [&](const Line& line) {
        if (line.kind == Line::Kind::section) {
            if (inside) {
                loc.section_end = line.begin;
                return false;
            }
            if (iequal_1252(line.name, section)) {
                inside = true;
                loc.section_found = true;
                loc.section_begin = line.begin;
                loc.insert_at = line.next;
                loc.section_end = bytes.size();
            }
            return true;
        }
        if (!inside) return true;
        if (line.kind == Line::Kind::key || line.kind == Line::Kind::other) loc.insert_at = line.next;
        if (!loc.key_found && line.kind == Line::Kind::key && !key.empty() && iequal_1252(line.name, key)) {
            loc.key_found = true;
            loc.key = line;
        }
        return true;
    });
    return loc;
}

bool has_line_break_or_nul(std::string_view s) noexcept {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool valid_section_name(std::string_view section) noexcept {
    return !section.empty() && !has_line_break_or_nul(section) && section.find(']') == std::string_view::npos;
}

bool valid_key_name(std::string_view key) noexcept {
    return !key.empty() && !has_line_break_or_nul(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';';
}

// The file's own line ending, taken from its first line.
std::string_view line_ending_of(std::string_view bytes) noexcept {
    const std::size_t eol = bytes.find_first_of("\r\n");
    if (eol == std::string_view::npos) return "\r\n";
    if (bytes[eol] == '\n') return "\n";
    return bytes.substr(eol, 2) == "\r\n" ? std::string_view("\r\n") : std::string_view("\r");
}

bool ends_line(std::string_view bytes) noexcept {
    return !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
}

}  // namespace

// --- IniDocument -----------------------------------------------------------

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
    section = trim(section);
    key = trim(key);
    if (key.empty()) return std::nullopt;
    const Location loc = locate(bytes_, section, key);
    if (!loc.key_found) return std::nullopt;
    return std::string(unquote(loc.key.value));
}

bool IniDocument::has_section(std::string_view section) const {
    return locate(bytes_, trim(section), {}).section_found;
}

std::vector<std::string> IniDocument::sections() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;  // folded: each name is looked up once, not against every other
    scan(bytes_, [&](const Line& line) {
        if (line.kind != Line::Kind::section) return true;
        if (!seen.insert(folded_1252(line.name)).second) return true;
        names.emplace_back(line.name);
        return true;
    });
    return names;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const {
    std::vector<std::string> names;
    for (auto& [name, value] : entries(section)) names.push_back(std::move(name));
    return names;
}

std::vector<std::pair<std::string, std::string>> IniDocument::entries(std::string_view section) const {
    section = trim(section);
    std::vector<std::pair<std::string, std::string>> found;
    std::unordered_set<std::string> seen;  // folded: each key is looked up once, not against every other
    bool inside = false;
    scan(bytes_, [&](const Line& line) {
        if (line.kind == Line::Kind::section) {
            if (inside) return false;
            inside = iequal_1252(line.name, section);
            return true;
        }
        if (!inside || line.kind != Line::Kind::key || line.name.empty()) return true;
        if (!seen.insert(folded_1252(line.name)).second) return true;
        found.emplace_back(std::string(line.name), std::string(unquote(line.value)));
        return true;
    });
    return found;
}

void visit_profile(const IniDocument& doc, const std::function<void(std::string_view)>& on_section,
                   const std::function<void(std::string_view, std::string_view)>& on_key) {
    bool inside = false;
    scan(doc.bytes(), [&](const Line& line) {
        if (line.kind == Line::Kind::section) {
            inside = true;
            on_section(line.name);
        } else if (inside && line.kind == Line::Kind::key && !line.name.empty()) {
            on_key(line.name, unquote(line.value));
        }
        return true;
    });
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    if (!valid_section_name(section) || !valid_key_name(key) || has_line_break_or_nul(value)) return false;
    const Location loc = locate(bytes_, section, key);
    if (loc.key_found) {
        bytes_.replace(loc.key.value_begin, loc.key.end - loc.key.value_begin, value);
        return true;
    }
    const std::string eol(line_ending_of(bytes_));
    std::string insert;
    std::size_t at = loc.section_found ? loc.insert_at : bytes_.size();
    if (at == bytes_.size() && !bytes_.empty() && !ends_line(bytes_)) insert += eol;
    if (!loc.section_found) {
        insert += '[';
        insert += section;
        insert += ']';
        insert += eol;
    }
    insert += key;
    insert += '=';
    insert += value;
    insert += eol;
    bytes_.insert(at, insert);
    return true;
}

bool IniDocument::add_section(std::string_view section) {
    section = trim(section);
    if (!valid_section_name(section)) return false;
    if (has_section(section)) return true;
    const std::string eol(line_ending_of(bytes_));
    if (!bytes_.empty() && !ends_line(bytes_)) bytes_ += eol;
    bytes_ += '[';
    bytes_ += section;
    bytes_ += ']';
    bytes_ += eol;
    return true;
}

bool IniDocument::remove_key(std::string_view section, std::string_view key) {
    section = trim(section);
    key = trim(key);
    if (key.empty()) return false;
    const Location loc = locate(bytes_, section, key);
    if (!loc.key_found) return false;
    bytes_.erase(loc.key.begin, loc.key.next - loc.key.begin);
    return true;
}

bool IniDocument::remove_section(std::string_view section) {
    const Location loc = locate(bytes_, trim(section), {});
    if (!loc.section_found) return false;
    // A byte-order mark at the start belongs to the file, not to the section.
    std::size_t begin = loc.section_begin;
    if (begin == 0 && std::string_view(bytes_).substr(0, 3) == "\xEF\xBB\xBF") begin = 3;
    bytes_.erase(begin, loc.section_end - begin);
    return true;
}

// --- Files -----------------------------------------------------------------

namespace {

std::atomic<WriteFault> g_fault{WriteFault::none};
thread_local WriteError t_write_error = WriteError::none;
thread_local int t_write_errno = 0;
thread_local std::string t_write_why;  // a reason of the writer's own, else empty

// Records why a write failed (and the system's error of the step that
// failed, 0 for none); false for the caller to return.
bool fail(WriteError why) noexcept {
    t_write_error = why;
    t_write_errno = why == WriteError::failed ? errno : 0;
    t_write_why.clear();
    return false;
}

// A failure the writer itself names (a link it will not follow, a lock
// held all the wait).
bool fail_because(std::string why) {
    t_write_error = WriteError::failed;
    t_write_errno = 0;
    t_write_why = std::move(why);
    return false;
}

// The Windows read-only attribute, read from the file's mode: no write
// permission for anyone, or none for this process by its user and groups.
// The second test asks the kernel with the effective ids, which grants root
// everything, so the first keeps a root process from writing a file marked
// read-only.
bool refuses_writes(int dir_fd, const std::string& name, mode_t mode) noexcept {
    if ((mode & 0222) == 0) return true;
    return ::faccessat(dir_fd, name.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

class Fd {
public:
    explicit Fd(int fd = -1) noexcept : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const noexcept { return fd_; }
    void reset() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the bytes to a new temporary file in the folder and renames it over
// the target, so that a reader sees either the old or the new file whole.
// `old` is the file replaced, whose owner, group and mode the new one keeps,
// or nullopt for a new file (which then gets 0666 less the umask, as any
// new file).
bool replace_atomically(int dir_fd, const std::string& name, std::string_view bytes,
                        const std::optional<struct stat>& old) {
    static std::atomic<unsigned> counter{0};
    std::string temp;
    Fd fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temp = "." + name + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        fd = Fd(::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666));
        if (fd.get() < 0 && errno != EEXIST) return fail(WriteError::failed);
    }
    if (fd.get() < 0) return fail(WriteError::failed);
    const WriteFault fault = g_fault.exchange(WriteFault::none);
    bool ok = write_all(fd.get(), fault == WriteFault::short_write ? bytes.substr(0, bytes.size() / 2) : bytes) &&
              fault != WriteFault::short_write;
    ok = ok && (!old || keep_owner_and_mode(fd.get(), *old));
    ok = ok && ::fsync(fd.get()) == 0 && fault != WriteFault::fail_sync;
    fd.reset();
    ok = ok && fault != WriteFault::fail_rename && ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) == 0;
    if (!ok) {
        const int why = fault != WriteFault::none ? EIO : errno;
        ::unlinkat(dir_fd, temp.c_str(), 0);
        errno = why;
        return fail(WriteError::failed);
    }
    ::fsync(dir_fd);
    t_write_error = WriteError::none;
    t_write_why.clear();
    return true;
}

// Temporary files are only created by a writer that holds the folder lock,
// so any that the lock holder finds were left by a writer that died.
bool is_temporary_name(std::string_view name) noexcept {
    if (name.size() < 2 || name.front() != '.') return false;
    std::size_t i = name.size();
    auto digits_before = [&](std::size_t& pos) {
        const std::size_t end = pos;
        while (pos > 0 && name[pos - 1] >= '0' && name[pos - 1] <= '9') --pos;
        return pos < end;
    };
    if (!digits_before(i) || i == 0 || name[--i] != '_' || !digits_before(i)) return false;
    return i >= 5 && name.substr(i - 4, 4) == ".tmp" && i - 4 > 1;
}

void remove_stale_temporaries(int dir_fd) {
    // Read through a description of its own (a dup would share the offset).
    const int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        // Only this user's: another user's writer is not held by our lock.
        struct stat st {};
        if (is_temporary_name(entry->d_name) && ::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_uid == ::geteuid())
            stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) ::unlinkat(dir_fd, name.c_str(), 0);
}

}  // namespace

void inject_write_fault(WriteFault fault) { g_fault.store(fault); }

WriteError last_write_error() noexcept { return t_write_error; }

std::string last_write_reason() {
    switch (t_write_error) {
        case WriteError::none: return {};
        case WriteError::read_only: return "the file is read-only";
        case WriteError::no_folder: return "its folder is missing";
        case WriteError::not_a_file: return "it is not a regular file";
        case WriteError::failed: break;
    }
    if (!t_write_why.empty()) return t_write_why;
    return t_write_errno != 0 ? std::strerror(t_write_errno) : "the write failed";
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) { return read_regular_file(file, nullptr, kAnySize); }

namespace {

// What a writer finds of its target under the folder lock.
struct Target {
    int dir = -1;
    std::string name;
    std::string bytes;            // empty when the file is missing
    std::optional<struct stat> old;  // nullopt when the file is missing
    bool read_only = false;
};

// Opens the target's folder and takes the folder lock, then hands what it
// found to `write`.  Fails when the folder cannot be opened, the target is no
// regular file or cannot be read, is a link another user made, or another
// writer holds the folder all the wait.
// The target's bytes are read only for a read_limit over 0, and a target
// larger than read_limit is refused unread, with the reason.
bool with_locked_target(std::string_view file, std::uint64_t read_limit, const std::function<bool(Target&)>& write) {
    t_write_error = WriteError::none;
    t_write_why.clear();
    std::string why;
    const std::filesystem::path path = resolve_path(file);
    const std::string last = path.filename().string();
    if (last.empty() || last == "." || last == "..") return fail(WriteError::not_a_file);
    std::optional<WriteFolder> folder = open_write_folder(path, &why);
    if (!folder) {
        if (!why.empty()) return fail_because(why);
        return fail(errno == ENOENT || errno == ENOTDIR ? WriteError::no_folder : WriteError::failed);
    }
    Target t;
    t.name = folder->name();
    Fd dir(folder->release());
    t.dir = dir.get();
    // One writer at a time per folder, across processes; readers need no lock
    // because the rename replaces the file whole.
    FolderWriteLock lock;
    if (!lock.take(dir.get(), &why)) return fail_because(why);
    if (lock.held()) remove_stale_temporaries(dir.get());

    {
        // The name was followed as far as this user's links go: whatever
        // stands there now is not followed again.
        Fd fd(::openat(dir.get(), t.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        if (fd.get() >= 0) {
            struct stat st {};
            if (::fstat(fd.get(), &st) != 0) return fail(WriteError::failed);
            if (!S_ISREG(st.st_mode)) return fail(WriteError::not_a_file);
            if (read_limit > 0) {
                // Its size is checked before a byte of it is read: no
                // settings file is that large, and a sparse one of
                // gigabytes is never taken in.
                std::optional<std::string> bytes;
                if (regular_file_size(fd.get(), read_limit, &why)) bytes = read_open_file(fd.get(), read_limit, &why);
                if (!bytes) return fail_because("it " + why + "; it is left as it is");
                t.bytes = std::move(*bytes);
            }
            t.old = st;
            t.read_only = refuses_writes(dir.get(), t.name, st.st_mode);
        } else if (errno == ELOOP) {
            return fail_because("it is a link that appeared as it was written; it is not written through");
        } else if (errno == EACCES) {
            // There, but this process may not even read it.
            return fail(WriteError::read_only);
        } else if (errno != ENOENT) {
            return fail(WriteError::failed);
        }
    }
    return write(t);
}

// Replaces the target with the bytes unless it is read-only.
bool replace_target(const Target& t, std::string_view bytes) {
    if (t.read_only) return fail(WriteError::read_only);
    return replace_atomically(t.dir, t.name, bytes, t.old);
}

// Drops the reader's parsed copy of a file when a write of it ends, whatever
// its outcome.
class Forget {
public:
    explicit Forget(std::string_view file) : file_(file) {}
    ~Forget() { forget_parsed_profile(resolve_path(file_)); }
    Forget(const Forget&) = delete;
    Forget& operator=(const Forget&) = delete;

private:
    std::string_view file_;
};

}  // namespace

bool is_read_only_file(std::string_view file) {
    const std::filesystem::path target = resolve_path(file);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return errno == EACCES;
    if (!S_ISREG(st.st_mode)) return false;
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return false;
    return refuses_writes(dir.get(), target.filename().string(), st.st_mode);
}

bool edit_profile(std::string_view file, const std::function<bool(IniDocument&)>& edit) {
    const Forget forget(file);
    return with_locked_target(file, kProfileSizeLimit, [&](Target& t) {
        // The edit works on the single-byte text; a "Unicode" file gets back only
        // the characters it changed.  A file that cannot be read as text is
        // left alone rather than replaced.  An edit that changes nothing
        // writes nothing, so it succeeds on a read-only file too.
        const ProfileText old_text = decode_profile_text(t.bytes);
        if (!old_text.decoded)
            return fail_because("it is not readable as text (a UTF-16 file of an odd number of bytes); it is left as it is");
        IniDocument doc(old_text.text);
        if (!edit(doc)) return fail_because("a section, key or value a settings file cannot hold");
        if (doc.bytes() == old_text.text) return true;
        return replace_target(t, encode_profile_text(t.bytes, old_text, doc.bytes()));
    });
}

bool write_file_atomically(std::string_view file, std::string_view bytes) {
    const Forget forget(file);
    return with_locked_target(file, 0, [&](Target& t) { return replace_target(t, bytes); });
}

std::optional<std::string> profile_value(std::string_view file, std::string_view section,
                                         std::string_view key) {
    const std::shared_ptr<const ParsedProfile> doc = parsed_profile(file);
    if (!doc) return std::nullopt;
    return doc->get(section, key);
}

std::string get_profile_string(std::string_view file, std::string_view section, std::string_view key,
                               std::string_view default_value, std::size_t size) {
    if (size == 0) return {};
    std::optional<std::string> value = profile_value(file, section, key);
    std::string result;
    if (value) {
        result = std::move(*value);
    } else {
        while (!default_value.empty() && default_value.back() == ' ') default_value.remove_suffix(1);
        result = default_value;
    }
    if (result.size() > size - 1) result.resize(size - 1);
    return result;
}

std::int32_t get_profile_int(std::string_view file, std::string_view section, std::string_view key,
                             std::int32_t default_value) {
    const std::optional<std::string> value = profile_value(file, section, key);
    if (!value || value->empty()) return default_value;
    return leading_int(*value);
}

std::int32_t get_profile_int_strict(std::string_view file, std::string_view section,
                                    std::string_view key, std::int32_t default_value) {
    const std::optional<std::string> value = profile_value(file, section, key);
    if (!value) return default_value;
    return parse_int_strict(*value).value_or(default_value);
}

bool write_profile_string(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value) {
    return edit_profile(file, [&](IniDocument& doc) { return doc.set(section, key, value); });
}

bool delete_profile_key(std::string_view file, std::string_view section, std::string_view key) {
    return edit_profile(file, [&](IniDocument& doc) {
        doc.remove_key(section, key);
        return true;
    });
}

bool delete_profile_section(std::string_view file, std::string_view section) {
    return edit_profile(file, [&](IniDocument& doc) {
        doc.remove_section(section);
        return true;
    });
}

std::vector<std::string> profile_sections(std::string_view file) {
    const std::shared_ptr<const ParsedProfile> doc = parsed_profile(file);
    return doc ? doc->sections() : std::vector<std::string>{};
}

std::vector<std::string> profile_keys(std::string_view file, std::string_view section) {
    const std::shared_ptr<const ParsedProfile> doc = parsed_profile(file);
    return doc ? doc->keys(section) : std::vector<std::string>{};
}

}  // namespace ws
