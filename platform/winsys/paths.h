#pragma once
// Paths in the Windows form the programs use, resolved on this machine.
//
// "\" and "/" both separate; "." is skipped and ".." steps back one folder
// (lexically, as Windows does).  Paths are program text (Windows-1252) or
// host (UTF-8) paths alike (name_text.h).  Each component is matched against
// the folder's listing: the exact name first, else the first name (in byte
// order) whose text equals the component's text ignoring letter case, else
// the component's UTF-8 form (a file still to be created); once a component
// is missing the rest is taken as given.  A path that begins with a separator is absolute on this
// machine; any other is relative to `base`, or to the current directory when
// `base` is empty (the result then stays relative).  A NUL ends the path, as
// it ends the C string the programs pass.
//
// The simulator root is the folder that plays the simulator's install folder.
// It is named by the command-line option "--simroot <dir>" (or
// "--simroot=<dir>"), else by the environment variable AV_SIMROOT, else it is
// the current directory.  Programs started by the host run with it as their
// working directory.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

std::filesystem::path resolve_path(std::string_view path, const std::filesystem::path& base = {});

// True for a name that may be joined into a folder: not empty, no "\" or "/"
// (so neither absolute nor nested), no NUL, and not "." or "..".  Names from
// outside input (a typed plan or route name, an airport code, a name read from
// a file) go through this check; a refused name takes the caller's normal
// failure road.
bool is_safe_name(std::string_view name) noexcept;

// folder / name with the name matched case-insensitively in the folder;
// nullopt when is_safe_name refuses the name.
std::optional<std::filesystem::path> join_name(const std::filesystem::path& folder,
                                               std::string_view name);

// Removes "<option> <value>" or "<option>=<value>" from argv (the last one
// wins) and returns the value; nullopt when the option is absent.  A word
// that starts with "--" is the next option, not a value: the option before
// it stays in argv, for the caller to refuse.  argc and
// argv stay consistent (argv[argc] == nullptr).
std::optional<std::string> take_option(int& argc, char** argv, std::string_view option);

// An option's value (resolved as above) that names a folder / a regular
// file that is there, for rt::option_taking.
bool names_folder(std::string_view path);
bool names_file(std::string_view path);

// Takes "--simroot" from the command line (see above); without it the
// setting comes from AV_SIMROOT.
void init_sim_root(int& argc, char** argv);
// An empty path drops the setting (back to AV_SIMROOT or the current folder).
void set_sim_root(const std::filesystem::path& root);
// The simulator root as an absolute path.
std::filesystem::path sim_root();
// Makes the simulator root the current directory; false when it cannot.
bool enter_sim_root();

// The folder of the running program, as bytes (a path the system hands
// over is never decoded as text, so any byte in it stays): the path it was
// started by (its first argument, as the system keeps it) made absolute,
// not the one a link leads to; where that names no folder of the program
// (started by a bare name from the search path), where the system says the
// program lies.
std::filesystem::path started_program_folder();

// True when `path` (a host path) is `folder` or lies inside it, after both
// are made absolute and their links followed.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder);

// The names of the regular files of `folder` as program text (name_text.h)
// that match `pattern` ("*" any run of characters, "?" any one; letters
// compared without regard to case, so "*.pln" lists "TRIP.PLN"), sorted by
// name without regard to case.  join_name and resolve_path find each again.  Nothing
// for a folder that is missing or cannot be listed.
std::vector<std::string> list_folder(const std::filesystem::path& folder, std::string_view pattern);

// One listed file: the text a list shows and the file itself.  A pick opens
// `file`, never the text resolved again: a name on disk may hold "\" or
// "..", or share its text with another name (two names outside
// Windows-1252 that both read "?..."), and must still open itself.
struct FolderEntry {
    std::string text;
    std::filesystem::path file;
};
// list_folder with each name bound to its file, in the same order.
std::vector<FolderEntry> list_folder_entries(const std::filesystem::path& folder, std::string_view pattern);

// True when a new file `name` (program text) of `folder` would land on a file
// that only reads like it: one whose name on disk is another name that folds
// to the same text (letters outside Windows-1252 read as their nearest
// letters or "?"), or one of several files that read alike.  Such a name is
// refused rather than replace a file it does not name.  A name that differs
// from a file's only in letter case names that file, as on Windows.
bool name_folds_onto_another(const std::filesystem::path& folder, std::string_view name);

}  // namespace ws
