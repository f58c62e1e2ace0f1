#pragma once
// How file-system names meet the programs' texts.
//
// The programs hold every text, the names of files and folders included, as
// Windows-1252 bytes: that is what they show, compare, store in profile files
// and the registry, and type on the CDU.  The file system here names files in
// UTF-8.  The two meet in this layer only:
//
// - a name going to the file system (ws::resolve_path, ws::join_name) is
//   looked up by its text: the exact bytes first, then the folder's name whose
//   text equals it without regard to letter case.  A name still to be created
//   gets its UTF-8 form;
// - a name coming from the file system (ws::list_folder, the tools' file and
//   folder choosers, the program's own folder) becomes text by name_text.
//
// A UTF-8 name whose characters all have Windows-1252 forms converts both
// ways without loss ("Jörg" is "J\xF6rg").  A character outside Windows-1252
// takes its nearest Latin letter ("Łódź" reads "Lódz"), so the name
// stays readable and, being matched by its text, still opens its file; a
// character without such a letter reads "?".  Both functions accept either
// form: bytes that are not valid UTF-8 are Windows-1252 text already, and
// plain ASCII is the same in both.

#include <filesystem>
#include <string>
#include <string_view>

namespace ws {

// The program text of a name or path given in either form.
std::string name_text(std::string_view name);

// The file-system (UTF-8) form of a name or path given in either form.
std::string host_name(std::string_view name);

// The program text of a host path.
std::string path_text(const std::filesystem::path& path);

// True for bytes that are well-formed UTF-8 with at least one byte above 127
// (a host name that is not plain ASCII).
bool is_utf8_name(std::string_view name) noexcept;

}  // namespace ws
