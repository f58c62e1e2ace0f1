#pragma once
// Profile files parsed once and kept while they stay the same on disk.
//
// A read through the profile functions looks the file up by its resolved
// path and takes the parsed copy when the file's identity, size and change
// times (nanoseconds) are those it was parsed from; any change on disk, by
// this process or another, is read again at the next call, as the Windows
// profile functions see it.  A file changed within a moment of being read
// may not yet show the change in its times (the clock the file system stamps
// with is coarse), so such a copy is used only once the file has been quiet
// for longer than that.  Writes through this layer drop the copy at once.
// Lookups in a parsed copy take constant time, so reading every key of a
// file is linear in its size.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/winsys/profile.h"

namespace ws {

// A profile document indexed by section and key: the first section of each
// name (letter case ignored) with the first key of each name within it.
class ParsedProfile {
public:
    explicit ParsedProfile(const IniDocument& doc);

    // As IniDocument::get, sections() and keys().
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    const std::vector<std::string>& sections() const noexcept { return sections_; }
    std::vector<std::string> keys(std::string_view section) const;

private:
    struct Section {
        std::vector<std::pair<std::string, std::string>> entries;  // file order
        std::unordered_map<std::string, std::size_t> by_key;       // folded name
    };
    std::vector<std::string> sections_;
    std::unordered_map<std::string, Section> by_section_;  // folded name
};

// Walks a document once: on_section(name) for every section line and
// on_key(name, value) for every key line after it (value as get() gives it),
// in file order.  Lines before the first section are no part of any.
void visit_profile(const IniDocument& doc, const std::function<void(std::string_view)>& on_section,
                   const std::function<void(std::string_view, std::string_view)>& on_key);

// The parsed file at a path (resolved with resolve_path); nullptr when it is
// missing or unreadable.
std::shared_ptr<const ParsedProfile> parsed_profile(std::string_view file);

// Drops the parsed copy of a resolved path (after a write), or of every file.
void forget_parsed_profile(const std::filesystem::path& resolved);
void drop_profile_cache();

}  // namespace ws
