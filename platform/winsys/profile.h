#pragma once
// Profile (INI) files with the rules of the Windows profile functions.
//
// Every configuration file of the suite is read and written through these
// functions, and files written by other programs must read back the same:
//
// - section and key names compare case-insensitively (Windows-1252 letters);
//   the first matching section is the only one searched, and within it the
//   first matching key wins;
// - a line whose first non-blank character is ";" is a comment; "//", "#"
//   and an inline ";" are part of a value;
// - blanks around names and values are trimmed; one matching pair of outer
//   quotes (double or single) around a value is removed; text after "]" on a
//   section line is ignored, and a section line without "]" names the rest of
//   the line;
// - a line without "=" (and not a section or comment) is kept but is no key;
// - lines end at CR, LF or CRLF;
// - bytes pass through unchanged (the files are Windows-1252 or ASCII); a
//   UTF-8 byte-order mark at the start of a file is skipped when reading, and
//   a UTF-16 file with its mark is read and written as the same single-byte
//   text (profile_text.h).
//
// Writes keep every other byte of the file (comments, order, blank lines,
// line endings, encoding, unknown sections), go through a temporary file and
// an atomic rename, and are serialised between processes by a lock on the
// file's folder.  A write into a folder that does not exist fails, as it does
// on Windows, and so does a write that would change a read-only file: one
// whose mode grants no write permission at all, or none to this process
// (root included, so the file's mode decides, not the process's privilege).
// The file then keeps its bytes and its mode, and last_write_error() says
// why.  File names are resolved with ws::resolve_path, so "\" and "/"
// both separate and every component matches case-insensitively.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ws {

// Case folding of Windows-1252 text (A-Z, the accented capitals, S/Z/OE with
// caron or ligature, Y with diaeresis) and a comparison built on it.
unsigned char fold_1252(unsigned char c) noexcept;
bool iequal_1252(std::string_view a, std::string_view b) noexcept;
// The text folded so: two texts are iequal_1252 when their foldings are
// equal (a key for a hash table of names).
std::string folded_1252(std::string_view text);

// The leading integer of a text as the profile integer reader takes it:
// blanks skipped, an optional sign, then decimal digits; 0 when there are no
// digits.  The value wraps modulo 2^32, as the Windows reader's does.
std::int32_t leading_int(std::string_view text) noexcept;

// A whole text that is an integer: optional sign and decimal digits, or "$" /
// "0x" followed by hexadecimal digits, within 32 bits; nullopt otherwise.
std::optional<std::int32_t> parse_int_strict(std::string_view text) noexcept;

// One profile file in memory: the exact bytes plus the rules above.  Edits
// splice the bytes, so everything outside the edited line stays as it was.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& bytes() const noexcept { return bytes_; }

    // The value of a key (trimmed, outer quotes removed); nullopt when the
    // section or key is missing.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    bool has_section(std::string_view section) const;
    // Section names in file order, each once (the first spelling).
    std::vector<std::string> sections() const;
    // Key names of the first matching section in file order, each once.
    std::vector<std::string> keys(std::string_view section) const;
    // Every key of the first matching section with its value, as get() gives
    // it, in file order (the first of duplicate keys), in one pass.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    // Sets a key: replaces the value of the first matching key in place
    // (keeping the text up to and including "=" and the blanks after it),
    // else appends "key=value" after the section's last entry, else appends
    // the section at the end of the file.  New lines take the file's line
    // ending (CRLF for a file that has none yet).  Refuses (false, nothing
    // changed) names and values that could not be read back: a line break
    // or NUL anywhere, an empty name, "]" in a section name, "=" in a key, a
    // key beginning with "[" or ";".
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // Appends an empty section unless one of that name exists.  False for a
    // name that set() would refuse.
    bool add_section(std::string_view section);
    // Removes the line of the first matching key; false when there is none.
    bool remove_key(std::string_view section, std::string_view key);
    // Removes the first matching section with every line up to the next
    // section; false when there is none.
    bool remove_section(std::string_view section);

private:
    std::string bytes_;
};

// --- The file functions --------------------------------------------------

// The value of a key; nullopt when the file, section or key is missing.
std::optional<std::string> profile_value(std::string_view file, std::string_view section,
                                         std::string_view key);

// GetPrivateProfileString: the value, or the default (trailing blanks
// removed) when the key is missing, cut to size - 1 bytes (the caller's
// buffer holds the terminating NUL); size 0 gives an empty text.
std::string get_profile_string(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view default_value,
                               std::size_t size);

// GetPrivateProfileInt: the leading integer of the value ("22000.5" gives
// 22000, "170, -10.0" gives 170, "abc" gives 0); the default when the file,
// section or key is missing or the value is empty.
std::int32_t get_profile_int(std::string_view file, std::string_view section,
                             std::string_view key, std::int32_t default_value);

// An integer read the strict way (parse_int_strict): the default when the key
// is missing or its value is not a whole integer.
std::int32_t get_profile_int_strict(std::string_view file, std::string_view section,
                                    std::string_view key, std::int32_t default_value);

// WritePrivateProfileString with a value: creates the file and the section
// as needed (not the folder).  False when the write failed or the names or
// value were refused (IniDocument::set); the file is then unchanged.
bool write_profile_string(std::string_view file, std::string_view section,
                          std::string_view key, std::string_view value);

// WritePrivateProfileString with no value / no key: deletes the key / the
// section.  Deleting what is not there succeeds and creates no file (a
// missing folder still fails, as any write into it).
bool delete_profile_key(std::string_view file, std::string_view section, std::string_view key);
bool delete_profile_section(std::string_view file, std::string_view section);

// Section names of the file, and key names of one section (empty when the
// file or section is missing).
std::vector<std::string> profile_sections(std::string_view file);
std::vector<std::string> profile_keys(std::string_view file, std::string_view section);

// Reads a whole regular file at a host path (not resolved), of any size (a
// look at what a writer wrote); nullopt when it is missing, not a regular
// file or unreadable.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

// Applies an edit to a file under the folder lock and writes the result
// atomically when it changed.  The edit gets the current document (empty when
// the file does not exist) and returns false to refuse; a refused or failed
// edit leaves the file as it was.  A missing file is created only when the
// edit produced bytes.
bool edit_profile(std::string_view file, const std::function<bool(IniDocument&)>& edit);

// Replaces a whole file (resolved as above) with the bytes: they go to a
// temporary file in the same folder, are synced and renamed over the target
// under the folder lock, so the old or the new file is always whole, even
// when the process dies during the write.  False when the folder is missing,
// the target is no regular file or a step fails; the old file is then kept.
bool write_file_atomically(std::string_view file, std::string_view bytes);

// Why the last write of this thread failed (none after a write that
// succeeded).  Every function above that writes sets it.
enum class WriteError { none, read_only, no_folder, not_a_file, failed };
WriteError last_write_error() noexcept;
// The same as a text for a message: the system's reason ("No space left on
// device", "File too large") or the kind above; empty after a success.
std::string last_write_reason();

// True when a file exists and is read-only as the writers above see it.
bool is_read_only_file(std::string_view file);

// Fault injection for the tests of the atomic write: the next write fails at
// the named step, after the temporary file was written.
enum class WriteFault { none, short_write, fail_sync, fail_rename };
void inject_write_fault(WriteFault fault);

}  // namespace ws
