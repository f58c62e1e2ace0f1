#pragma once
// Program text on its way to a terminal.  The programs hold their texts as
// Windows-1252 bytes (a box's "ä" is 0xE4); a terminal reads the encoding of
// the user's locale (LC_ALL, else LC_CTYPE, else LANG: UTF-8 almost always),
// and a raw 0xE4 there is no letter at all.

#include <string>
#include <string_view>

namespace ws {

// `text` (Windows-1252) in the locale's encoding: a character the encoding
// has no form for becomes its nearest form or "?"; control bytes are written
// as "\xHH" (line ends stay), so that no text can steer the terminal.
std::string locale_text(std::string_view text);

// The same for an encoding named outright ("UTF-8", "ISO-8859-1",
// "ANSI_X3.4-1968"), as the locale's is found.
std::string text_in_encoding(std::string_view text, std::string_view encoding);

}  // namespace ws
