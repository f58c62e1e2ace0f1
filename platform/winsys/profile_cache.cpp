#include "platform/winsys/profile_cache.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <list>
#include <mutex>

#include "platform/winsys/paths.h"
#include "platform/winsys/profile_text.h"

namespace ws {

namespace {

std::string folded(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return folded_1252(text.substr(b, e - b));
}

}  // namespace

ParsedProfile::ParsedProfile(const IniDocument& doc) {
    Section* current = nullptr;  // null while in a repeated section
    visit_profile(
        doc,
        [&](std::string_view name) {
            auto [it, added] = by_section_.try_emplace(folded(name));
            current = added ? &it->second : nullptr;
            if (added) sections_.emplace_back(name);
        },
        [&](std::string_view key, std::string_view value) {
            if (current == nullptr) return;
            if (current->by_key.try_emplace(folded(key), current->entries.size()).second)
                current->entries.emplace_back(key, value);
        });
}

std::optional<std::string> ParsedProfile::get(std::string_view section, std::string_view key) const {
    const std::string k = folded(key);
    if (k.empty()) return std::nullopt;
    const auto s = by_section_.find(folded(section));
    if (s == by_section_.end()) return std::nullopt;
    const auto e = s->second.by_key.find(k);
    if (e == s->second.by_key.end()) return std::nullopt;
    return s->second.entries[e->second].second;
}

std::vector<std::string> ParsedProfile::keys(std::string_view section) const {
    std::vector<std::string> names;
    const auto s = by_section_.find(folded(section));
    if (s == by_section_.end()) return names;
    for (const auto& entry : s->second.entries) names.push_back(entry.first);
    return names;
}

namespace {

// Longer than the coarsest step of the clock the file system stamps times
// with (one tick of the kernel's timer).
constexpr std::int64_t kQuietNs = 100'000'000;
constexpr std::size_t kMaxFiles = 32;

std::int64_t ns_of(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

std::int64_t now_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return ns_of(t);
}

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> stamp_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_size, ns_of(st.st_mtim), ns_of(st.st_ctim)};
}

struct Entry {
    std::string path;
    Stamp stamp;
    std::int64_t read_at = 0;
    std::shared_ptr<const ParsedProfile> parsed;
};

std::mutex g_mutex;
std::list<Entry> g_entries;  // most recently used first

// A copy is trusted only when the file's last change lies well before the
// read that made it, so a change in the same clock step cannot hide.
bool trusted(const Entry& e, const Stamp& now) {
    return e.stamp == now && std::max(now.modified, now.changed) < e.read_at - kQuietNs;
}

}  // namespace

std::shared_ptr<const ParsedProfile> parsed_profile(std::string_view file) {
    const std::filesystem::path path = resolve_path(file);
    const std::optional<Stamp> before = stamp_of(path);
    if (!before) {
        forget_parsed_profile(path);
        read_profile_text(path.string());  // names what lies there in its place, if anything
        return nullptr;
    }
    {
        std::lock_guard lock(g_mutex);
        for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
            if (it->path != path.native()) continue;
            if (!trusted(*it, *before)) break;
            g_entries.splice(g_entries.begin(), g_entries, it);
            return it->parsed;
        }
    }
    const std::int64_t read_at = now_ns();
    std::optional<std::string> text = read_profile_text(path.string());
    if (!text) return nullptr;
    auto parsed = std::make_shared<const ParsedProfile>(IniDocument(std::move(*text)));
    // A file replaced while it was read is parsed again at the next call.
    if (stamp_of(path) != before) return parsed;
    std::lock_guard lock(g_mutex);
    g_entries.remove_if([&](const Entry& e) { return e.path == path.native(); });
    g_entries.push_front({path.native(), *before, read_at, parsed});
    if (g_entries.size() > kMaxFiles) g_entries.pop_back();
    return parsed;
}

void forget_parsed_profile(const std::filesystem::path& resolved) {
    std::lock_guard lock(g_mutex);
    g_entries.remove_if([&](const Entry& e) { return e.path == resolved.native(); });
}

void drop_profile_cache() {
    std::lock_guard lock(g_mutex);
    g_entries.clear();
}

}  // namespace ws
