#include "platform/winsys/name_text.h"

#include <QChar>
#include <QString>

#include <optional>

#include "platform/winsys/profile_text.h"
#include "platform/winsys/services.h"

namespace ws {

namespace {

// The base letters of U+0100..U+017F (Latin Extended-A), where the letters of
// Central and Eastern European names live; several have no decomposition
// (L with stroke, D with stroke, dotless i), so they are listed here whole.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

// Decodes one UTF-8 sequence at `i`; nullopt for a malformed one (overlong,
// surrogate, beyond U+10FFFF, cut short).
std::optional<char32_t> decode_at(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + extra >= s.size()) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t min[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
    return cp;
}

bool has_high_byte(std::string_view s) noexcept {
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0x80) != 0) return true;
    return false;
}

// The Windows-1252 byte nearest to a character: its own form, else the base
// letter it is built on, else "?".
char nearest_1252(char32_t cp) {
    for (int depth = 0; depth < 4 && cp <= 0xFFFF; ++depth) {
        const unsigned char direct = ansi_of_unicode(static_cast<char16_t>(cp));
        if (direct != '?' || cp == '?') return static_cast<char>(direct);
        if (cp >= 0x100 && cp < 0x180) return kLatinExtendedA[cp - 0x100];
        const QString parts = QChar(static_cast<char16_t>(cp)).decomposition();
        if (parts.isEmpty()) break;
        cp = parts.front().unicode();
    }
    return '?';
}

}  // namespace

bool is_utf8_name(std::string_view name) noexcept {
    if (!has_high_byte(name)) return false;
    for (std::size_t i = 0; i < name.size();)
        if (!decode_at(name, i)) return false;
    return true;
}

std::string name_text(std::string_view name) {
    if (!is_utf8_name(name)) return std::string(name);
    std::string text;
    text.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) text += nearest_1252(*decode_at(name, i));
    return text;
}

std::string host_name(std::string_view name) {
    if (!has_high_byte(name) || is_utf8_name(name)) return std::string(name);
    return utf8_from_1252(name);
}

std::string path_text(const std::filesystem::path& path) { return name_text(path.string()); }

}  // namespace ws
