#include "platform/winsys/profile_text.h"

#include "platform/runtime/terminal_text.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/paths.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/winsys/profile.h"

namespace ws {

namespace {

// Unicode of the bytes 0x80 to 0x9F; the five unassigned ones map to
// themselves, as the Windows conversion does.
constexpr char16_t k_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::string_view k_utf16le_mark = "\xFF\xFE";
constexpr std::string_view k_utf16be_mark = "\xFE\xFF";

char16_t unit_at(std::string_view units, std::size_t i, TextEncoding enc) noexcept {
    const auto lo = static_cast<unsigned char>(units[2 * i + (enc == TextEncoding::utf16le ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(units[2 * i + (enc == TextEncoding::utf16le ? 1 : 0)]);
    return static_cast<char16_t>(lo | (hi << 8));
}

void put_unit(std::string& out, char16_t u, TextEncoding enc) {
    const char lo = static_cast<char>(u & 0xFF);
    const char hi = static_cast<char>(u >> 8);
    if (enc == TextEncoding::utf16le) {
        out += lo;
        out += hi;
    } else {
        out += hi;
        out += lo;
    }
}

}  // namespace

char16_t unicode_of_1252(unsigned char c) noexcept {
    return c >= 0x80 && c <= 0x9F ? k_high[c - 0x80] : static_cast<char16_t>(c);
}

unsigned char ansi_of_unicode(char16_t u) noexcept {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i)
        if (k_high[i] == u) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

ProfileText decode_profile_text(std::string_view raw) {
    ProfileText out;
    if (raw.substr(0, 2) == k_utf16le_mark) {
        out.encoding = TextEncoding::utf16le;
    } else if (raw.substr(0, 2) == k_utf16be_mark) {
        out.encoding = TextEncoding::utf16be;
    } else {
        out.text.assign(raw);
        return out;
    }
    const std::string_view units = raw.substr(2);
    if (units.size() % 2 != 0) {
        out.decoded = false;
        return out;
    }
    out.text.reserve(units.size() / 2);
    for (std::size_t i = 0; i < units.size() / 2; ++i)
        out.text += static_cast<char>(ansi_of_unicode(unit_at(units, i, out.encoding)));
    return out;
}

std::string encode_profile_text(std::string_view raw, const ProfileText& old_text, std::string_view new_text) {
    if (old_text.encoding == TextEncoding::ansi) return std::string(new_text);
    const TextEncoding enc = old_text.encoding;
    const std::string_view old_chars = old_text.text;
    // One character is one unit, so the unchanged head and tail of the text
    // are the unchanged head and tail of the units.
    std::size_t head = 0;
    const std::size_t max_head = std::min(old_chars.size(), new_text.size());
    while (head < max_head && old_chars[head] == new_text[head]) ++head;
    std::size_t tail = 0;
    while (tail < max_head - head &&
           old_chars[old_chars.size() - 1 - tail] == new_text[new_text.size() - 1 - tail])
        ++tail;
    std::string out;
    out.reserve(2 + 2 * new_text.size());
    out += enc == TextEncoding::utf16le ? k_utf16le_mark : k_utf16be_mark;
    const std::string_view units = old_text.decoded ? raw.substr(2) : std::string_view{};
    out.append(units.substr(0, 2 * head));
    for (std::size_t i = head; i < new_text.size() - tail; ++i)
        put_unit(out, unicode_of_1252(static_cast<unsigned char>(new_text[i])), enc);
    if (tail > 0) out.append(units.substr(units.size() - 2 * tail));
    return out;
}

std::optional<std::string> read_profile_text(const std::string& path) {
    std::string why;
    std::optional<std::string> raw = read_regular_file(path, &why, kProfileSizeLimit);
    if (!raw) {
        if (why != "no such file") {
            static std::mutex mutex;
            static std::set<std::string> reported;
            const std::lock_guard lock(mutex);
            if (reported.insert(path).second)
                std::fprintf(stderr, "%s: refused: %s\n", rt::terminal_safe(path).c_str(), rt::terminal_safe(why).c_str());
        }
        return std::nullopt;
    }
    ProfileText text = decode_profile_text(*raw);
    if (!text.decoded) {
        static std::mutex mutex;
        static std::set<std::string> reported;
        const std::lock_guard lock(mutex);
        if (reported.insert(path).second)
            std::fprintf(stderr, "%s: not readable as text (a UTF-16 file of an odd number of bytes)\n",
                         rt::terminal_safe(path).c_str());
    }
    return std::move(text.text);
}

std::string profile_refusal(std::string_view file) {
    std::string why = unreadable_reason(resolve_path(file), kProfileSizeLimit);
    return why == "no such file" ? std::string() : why;
}

}  // namespace ws
