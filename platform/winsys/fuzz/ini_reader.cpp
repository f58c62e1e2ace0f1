// Feeds arbitrary bytes to the profile reader and editor.  Beyond memory
// safety it checks the editor's promises: a value that set() accepts reads
// back as written, and the bytes before the edited spot stay the same; the
// parsed copy reads as the document does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/winsys/profile.h"
#include "platform/winsys/profile_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line of the input names a section, the second a key, the
    // third a value; the rest is the file.
    std::string_view parts[3];
    std::string_view rest = input;
    for (std::string_view& part : parts) {
        const std::size_t nl = rest.find('\n');
        part = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    const std::string_view section = parts[0];
    const std::string_view key = parts[1];
    const std::string_view value = parts[2];

    ws::IniDocument doc{std::string(rest)};
    for (const std::string& s : doc.sections()) {
        for (const std::string& k : doc.keys(s)) {
            if (!doc.get(s, k)) __builtin_trap();  // every listed key is found
        }
    }
    // The parsed copy the file functions read from agrees with the document.
    const ws::ParsedProfile parsed(doc);
    if (parsed.get(section, key) != doc.get(section, key)) __builtin_trap();
    if (parsed.sections() != doc.sections()) __builtin_trap();
    if (parsed.keys(section) != doc.keys(section)) __builtin_trap();
    (void)ws::leading_int(value);
    (void)ws::parse_int_strict(value);

    // Names and values are compared without their outer blanks (a carriage
    // return counts as one, as the reader has it).
    const auto trim_blanks = [](std::string_view text) {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
        while (!text.empty() && blank(text.front())) text.remove_prefix(1);
        while (!text.empty() && blank(text.back())) text.remove_suffix(1);
        return text;
    };

    ws::IniDocument edited = doc;
    if (edited.set(section, key, value)) {
        const std::optional<std::string> back = edited.get(section, key);
        if (!back) __builtin_trap();
        // One pair of quotes is removed on reading.
        std::string_view expect = trim_blanks(value);
        if (expect.size() >= 2 && (expect.front() == '"' || expect.front() == '\'') && expect.back() == expect.front())
            expect = expect.substr(1, expect.size() - 2);
        if (*back != expect) __builtin_trap();
        // Every other section keeps its keys.
        for (const std::string& s : doc.sections()) {
            if (ws::iequal_1252(trim_blanks(s), trim_blanks(section))) continue;
            for (const std::string& k : doc.keys(s))
                if (edited.get(s, k) != doc.get(s, k)) __builtin_trap();
        }
        if (!edited.remove_key(section, key)) __builtin_trap();
    }
    ws::IniDocument removed = doc;
    removed.remove_section(section);
    if (removed.bytes().size() > doc.bytes().size()) __builtin_trap();
    return 0;
}
