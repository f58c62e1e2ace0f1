#include "platform/winsys/locale_text.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include "platform/winsys/services.h"

namespace ws {
namespace {

// The character encoding of the user's locale, without changing the
// program's own (numbers keep their C form everywhere).
std::string locale_encoding() {
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";
    std::string codeset = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return codeset;
}

// Control bytes as "\xHH", line ends kept: those below 0x20, DEL, and the
// five bytes Windows-1252 leaves unassigned, which would reach the terminal
// as C1 controls.  A box's line end ("\r\n", or "\r" alone) is the
// terminal's "\n": a bare carriage return would write the next line over it.
std::string escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.push_back('\n');
            continue;
        }
        const bool control = (c < 0x20 && c != '\n') || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        if (!control) {
            out.push_back(ch);
            continue;
        }
        out += "\\x";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

bool is_utf8(std::string_view encoding) { return encoding == "UTF-8" || encoding == "utf8" || encoding == "UTF8"; }

}  // namespace

std::string text_in_encoding(std::string_view text, std::string_view encoding) {
    // Control bytes are the same in every encoding the terminal may read:
    // escaped first, the rest converted.
    const std::string utf8 = utf8_from_1252(escaped(text));
    if (is_utf8(encoding)) return utf8;
    const std::string target = std::string(encoding) + "//TRANSLIT";
    iconv_t cd = iconv_open(target.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return escaped(text);
    std::string out;
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char buffer[256];
    while (in_left > 0) {
        char* o = buffer;
        std::size_t o_left = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A character without any form there: "?", and on past it.
            out += '?';
            std::size_t skip = 1;
            while (skip < in_left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
            in += skip;
            in_left -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

std::string locale_text(std::string_view text) { return text_in_encoding(text, locale_encoding()); }

}  // namespace ws
