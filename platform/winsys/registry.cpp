#include "platform/winsys/registry.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/winsys/name_text.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"

namespace ws {

namespace {

// "HKEY_LOCAL_MACHINE\Software\..." with empty levels dropped; nullopt for a
// path that a section name cannot hold.
std::optional<std::string> section_of(RegRoot root, std::string_view key) {
    std::string section = root == RegRoot::local_machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    std::size_t pos = 0;
    while (pos <= key.size()) {
        std::size_t end = key.find('\\', pos);
        if (end == std::string_view::npos) end = key.size();
        const std::string_view level = key.substr(pos, end - pos);
        pos = end + 1;
        if (level.empty()) continue;
        for (char c : level)
            if (c == ']' || c == '\r' || c == '\n' || c == '\0') return std::nullopt;
        if (level.front() == ' ' || level.back() == ' ') return std::nullopt;
        section += '\\';
        section += level;
    }
    return section;
}

std::string in_quotes(std::string_view value) {
    std::string text;
    text.reserve(value.size() + 2);
    text += '"';
    text += value;
    text += '"';
    return text;
}

std::string file_text(const std::filesystem::path& file) { return file.string(); }

// A value naming the store's own folder, or anything inside it, is kept
// relative to it behind this mark, so that a copied or moved root's store
// names the copy.
constexpr std::string_view kFolderMark = "%ROOT%";

bool is_key_separator(char c) noexcept { return c == '/' || c == '\\'; }

// The store's folder as program text, without a separator at its end.
std::string folder_text(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    std::string text = ec ? std::string() : path_text(absolute.lexically_normal().parent_path());
    while (text.size() > 1 && is_key_separator(text.back())) text.pop_back();
    return text;
}

std::string stored_form(const std::filesystem::path& file, std::string_view value) {
    const std::string folder = folder_text(file);
    if (folder.empty() || value.substr(0, folder.size()) != folder) return std::string(value);
    const std::string_view rest = value.substr(folder.size());
    if (!rest.empty() && !is_key_separator(rest.front())) return std::string(value);
    return std::string(kFolderMark) + std::string(rest);
}

std::string read_form(const std::filesystem::path& file, std::string value) {
    if (value.substr(0, kFolderMark.size()) != kFolderMark) return value;
    return folder_text(file) + value.substr(kFolderMark.size());
}

std::mutex g_registry_mutex;
std::optional<std::filesystem::path> g_registry_file;

}  // namespace

bool RegistryStore::key_exists(RegRoot root, std::string_view key) const {
    const std::optional<std::string> section = section_of(root, key);
    if (!section) return false;
    const std::string prefix = *section + "\\";
    for (const std::string& name : profile_sections(file_text(file_))) {
        if (iequal_1252(name, *section)) return true;
        if (name.size() > prefix.size() && iequal_1252(std::string_view(name).substr(0, prefix.size()), prefix))
            return true;
    }
    return false;
}

bool RegistryStore::create_key(RegRoot root, std::string_view key) {
    const std::optional<std::string> section = section_of(root, key);
    if (!section) return false;
    if (key_exists(root, key)) return true;
    return edit_profile(file_text(file_), [&](IniDocument& doc) { return doc.add_section(*section); });
}

std::optional<std::string> RegistryStore::get_string(RegRoot root, std::string_view key,
                                                     std::string_view name) const {
    const std::optional<std::string> section = section_of(root, key);
    if (!section || name.empty()) return std::nullopt;
    std::optional<std::string> value = profile_value(file_text(file_), *section, name);
    if (value) *value = read_form(file_, std::move(*value));
    return value;
}

bool RegistryStore::set_string(RegRoot root, std::string_view key, std::string_view name,
                               std::string_view value) {
    const std::optional<std::string> section = section_of(root, key);
    if (!section || name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    return write_profile_string(file_text(file_), *section, name, in_quotes(stored_form(file_, value)));
}

bool RegistryStore::delete_value(RegRoot root, std::string_view key, std::string_view name) {
    const std::optional<std::string> section = section_of(root, key);
    if (!section || name.empty()) return false;
    return delete_profile_key(file_text(file_), *section, name);
}

void init_registry(int& argc, char** argv) {
    if (std::optional<std::string> value = take_option(argc, argv, "--registry")) set_registry_file(*value);
}

void set_registry_file(const std::filesystem::path& file) {
    if (file.empty()) {
        std::lock_guard lock(g_registry_mutex);
        g_registry_file.reset();
        return;
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    std::lock_guard lock(g_registry_mutex);
    g_registry_file = ec ? file : absolute;
}

std::filesystem::path registry_file() {
    {
        std::lock_guard lock(g_registry_mutex);
        if (g_registry_file) return *g_registry_file;
    }
    if (const char* env = std::getenv("AV_REGISTRY"); env && *env) {
        std::error_code ec;
        std::filesystem::path file = std::filesystem::absolute(env, ec);
        if (!ec) return file;
    }
    return sim_root() / "registry.ini";
}

RegistryStore registry() { return RegistryStore(registry_file()); }

}  // namespace ws
