#pragma once
// Text from a file as a terminal may be shown it: control bytes and DEL are
// written as "\xHH", so that no file can move the cursor, clear the screen or
// retitle the window of the person who reads the message.

#include <algorithm>
#include <string>
#include <string_view>

namespace rt {

inline std::string terminal_safe(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out.push_back(ch);
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// The same for a message of several lines: its line ends stay, every other
// control byte is written as "\xHH".
inline std::string terminal_safe_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out += terminal_safe(text.substr(start, end - start));
        if (end < text.size()) out.push_back('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace rt
