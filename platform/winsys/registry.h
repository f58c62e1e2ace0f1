#pragma once
// A small registry for the string values the programs keep there: the
// simulator's "Exe Path" under HKEY_LOCAL_MACHINE and the options editor's
// "FSPath" under HKEY_CURRENT_USER.
//
// The store is one profile file: a key is a section named by its root and
// path ("HKEY_LOCAL_MACHINE\Software\..."), a value is a key of that section
// holding the text in double quotes, so that blanks and quotes come back as
// they were stored.  Key paths and value names compare ignoring letter case;
// "\" separates the levels and empty levels are dropped.  A key exists when
// its own section or a section of one of its subkeys exists.
//
// A value that names the store's own folder or a path inside it is stored
// relative to that folder ("%ROOT%" in its place) and read back with the
// folder the store now lies in: a simulator root copied or moved with its
// store names itself, never the root it was laid out in.
//
// The store's file is a setting: the command-line option "--registry
// <file>", else the environment variable AV_REGISTRY, else "registry.ini" in
// the simulator root.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ws {

enum class RegRoot { local_machine, current_user };

class RegistryStore {
public:
    explicit RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const noexcept { return file_; }

    bool key_exists(RegRoot root, std::string_view key) const;
    // Opens the key with creation: true when it exists afterwards.
    bool create_key(RegRoot root, std::string_view key);
    // The string value of an existing key; nullopt when the key or value is
    // missing.
    std::optional<std::string> get_string(RegRoot root, std::string_view key,
                                          std::string_view name) const;
    // Writes a string value, creating the key as needed.  False when the
    // store cannot be written, or for a value name that is empty, holds "="
    // or begins with "[" or ";", or text with a line break or NUL.
    bool set_string(RegRoot root, std::string_view key, std::string_view name,
                    std::string_view value);
    bool delete_value(RegRoot root, std::string_view key, std::string_view name);

private:
    std::filesystem::path file_;
};

// Takes "--registry" from the command line; without it the setting comes
// from AV_REGISTRY.
void init_registry(int& argc, char** argv);
// An empty path drops the setting (back to AV_REGISTRY or the default).
void set_registry_file(const std::filesystem::path& file);
std::filesystem::path registry_file();
// The store at the configured location.
RegistryStore registry();

}  // namespace ws
