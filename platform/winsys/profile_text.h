#pragma once
// The text of a profile file as the profile functions see it.
//
// Profile files are single-byte Windows-1252 text.  A text editor may also
// save them as "Unicode": UTF-16 with a byte-order mark.  Such a file is read
// as the same single-byte text (each UTF-16 unit one character; what has no
// Windows-1252 form reads as "?"), and a write puts back only the characters
// the edit changed, in the file's own encoding, so nothing else of the file
// is lost.  Lines end at CR, LF or CRLF.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ws {

enum class TextEncoding { ansi, utf16le, utf16be };

struct ProfileText {
    std::string text;                              // single-byte text, no byte-order mark
    TextEncoding encoding = TextEncoding::ansi;
    bool decoded = true;                           // false: not readable as text (text empty)
};

// The single-byte text of a file's bytes.  ANSI files pass through unchanged
// (their UTF-8 mark, if any, stays for the line scanner to skip).
ProfileText decode_profile_text(std::string_view raw);

// The file's new bytes after its text changed from `old_text` to `new_text`:
// the ANSI text itself, or for UTF-16 the old bytes with the changed
// characters replaced (what the edit did not touch keeps its exact units).
std::string encode_profile_text(std::string_view raw, const ProfileText& old_text, std::string_view new_text);

// No real profile file comes near this size (an aircraft's, the largest,
// holds some tens of kilobytes): a larger one is refused unread rather than
// parsed for seconds.
inline constexpr std::uint64_t kProfileSizeLimit = std::uint64_t{1} << 20;

// A file read and decoded; nullopt when it is missing or unreadable.  A file
// that is not a regular one or larger than kProfileSizeLimit is refused and
// reported once per path on standard error.  A file that cannot be decoded
// is reported the same way and reads as empty.
std::optional<std::string> read_profile_text(const std::string& path);

// Why a profile file (a path as the profile functions take it) is refused
// as above, for a message ("is larger than 1048576 bytes", "is a folder",
// ...); empty when it can be read or is missing.
std::string profile_refusal(std::string_view file);

// Windows-1252 to Unicode and back ('?' for characters without a form).
char16_t unicode_of_1252(unsigned char c) noexcept;
unsigned char ansi_of_unicode(char16_t u) noexcept;

}  // namespace ws
