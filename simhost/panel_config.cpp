/*
 * Turns panel configuration text into windows with their gauge placements. The reader checks and
 * loads the file, then the parser looks up numbered sections and, in each, numbered gauge keys,
 * stopping at the first missing number. A bad value leaves the default in place and adds a
 * warning, whose line number comes from a second scan of the raw text. Only the file reader can
 * fail as a whole.
 */
#include "simhost/panel_config.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"

namespace simhost {

namespace {

// Returns a view into the caller's text, not a copy. The carriage return is stripped at the end
// only, where splitting at '\n' leaves it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole field must be a number: " 12 " gives 12, while "12px", "+5", an empty field and a
// value too large for int give nullopt.
std::optional<int> to_int(std::string_view s) {
    s = trim(s);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// "a,b" as two integers.
std::optional<std::pair<int, int>> pair_of(std::string_view s) {
    // Splits at the first comma, so "1,2,3" fails because "2,3" is no integer.
    const auto comma = s.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto a = to_int(s.substr(0, comma));
    auto b = to_int(s.substr(comma + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// What a panel window and a gauge on it may measure: a window no larger than
// a picture the host can draw, every place within what a screen addresses.
constexpr int kLargestSide = 16384, kFarthest = 32767;

bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }

// "line <n>: " of the first `key` in the first `section` of the text, as a
// refused value is told; "" when not found.
std::string line_of(std::string_view text, std::string_view section, std::string_view key) {
    bool in_section = false;
    // `at` moves past the newline each round. A last line without one ends at text.size(), which
    // puts `at` beyond the limit and stops the loop.
    for (std::size_t n = 1, at = 0; at <= text.size(); ++n) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = trim(text.substr(at, end - at));
        at = end + 1;
        if (line.starts_with('[')) {
            const std::size_t close = line.find(']');
            // The next header closes the section, so a later section of the same name is not
            // searched.
            if (in_section) return {};
            in_section = close != std::string_view::npos && ws::iequal_1252(trim(line.substr(1, close - 1)), section);
        } else if (in_section) {
            const std::size_t eq = line.find('=');
            // A commented-out entry such as ";size=1,1" does not match, as its key keeps the
            // semicolon.
            if (eq != std::string_view::npos && ws::iequal_1252(trim(line.substr(0, eq)), key))
                return "line " + std::to_string(n) + ": ";
        }
    }
    return {};
}

// Pads to at least two digits: 7 gives "gauge07", 123 gives "gauge123".
std::string key_name(const char* prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02d", prefix, n);
    return buf;
}

// The main panel's name stands for 0; negative numbers are refused because idents are unsigned.
std::optional<std::uint32_t> ident_of(std::string_view s) {
    s = trim(s);
    if (ws::iequal_1252(s, "MAIN_PANEL")) return 0u;
    auto v = ws::parse_int_strict(s);
    if (!v || *v < 0) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

}  // namespace

std::optional<GaugePlacement> parse_gauge_line(std::string_view line) {
    GaugePlacement g;
    // Split at the first five commas; the rest is the parameter string.
    std::vector<std::string_view> fields;
    std::string_view rest = line;
    // "Gaugepack!MPNL, 0,0,1152" has three commas, so three fields are split off here and the
    // remaining "1152" is added below as the fourth, the width.
    while (fields.size() < 5) {
        const auto comma = rest.find(',');
        if (comma == std::string_view::npos) break;
        fields.push_back(rest.substr(0, comma));
        rest = rest.substr(comma + 1);
    }
    // Five fields mean a fifth comma was found. The rest may hold commas of its own, and
    // has_parameters is set even when it is blank.
    if (fields.size() == 5) {
        g.parameters = std::string(trim(rest));
        g.has_parameters = true;
    } else {
        fields.push_back(rest);
    }
    if (fields.size() < 3) return std::nullopt;
    std::string_view name = trim(fields[0]);
    // Without a '!' the whole field is the gauge name and the module stays empty.
    if (const auto bang = name.find('!'); bang != std::string_view::npos) {
        g.module = std::string(trim(name.substr(0, bang)));
        name = trim(name.substr(bang + 1));
    }
    if (name.empty()) return std::nullopt;
    g.gauge = std::string(name);
    auto x = to_int(fields[1]);
    auto y = to_int(fields[2]);
    // Negative positions are allowed, so a gauge may begin left of or above its window.
    if (!x || !y || !within(*x, -kFarthest, kFarthest) || !within(*y, -kFarthest, kFarthest)) return std::nullopt;
    g.x = *x;
    g.y = *y;
    // A blank width keeps 0, which lets a line give the height alone: "M!G,0,0,,50" yields w=0,
    // h=50.
    if (fields.size() > 3 && !trim(fields[3]).empty()) {
        auto w = to_int(fields[3]);
        if (!w || !within(*w, 0, kLargestSide)) return std::nullopt;
        g.w = *w;
    }
    if (fields.size() > 4 && !trim(fields[4]).empty()) {
        auto h = to_int(fields[4]);
        if (!h || !within(*h, 0, kLargestSide)) return std::nullopt;
        g.h = *h;
    }
    return g;
}

PanelConfig parse_panel_config(std::string_view text) {
    PanelConfig cfg;
    const ws::IniDocument doc{std::string(text)};
    // With Window00 and Window02 but no Window01, only the first is read.
    for (int n = 0; n < 100; ++n) {
        const std::string section = key_name("Window", n);
        if (!doc.has_section(section)) break;
        PanelWindowConfig w;
        w.title = doc.get("Window Titles", section).value_or(section);
        if (auto v = doc.get(section, "ident")) {
            if (auto id = ident_of(*v))
                w.ident = *id;
            else
                cfg.warnings.push_back(line_of(text, section, "ident") + section + ": bad ident \"" + *v + "\"");
        } else if (n != 0) {
            cfg.warnings.push_back(section + ": no ident");
            // Keeps the window apart from the main panel, whose ident 0 is the field's default:
            // Window03 becomes 1003. Window00 without an ident stays 0 and gets no warning.
            w.ident = 1000 + static_cast<std::uint32_t>(n);
        }
        if (auto v = doc.get(section, "size")) {
            // Both halves must pass before either is stored, so "1152,0" leaves the default 1024
            // by 768 untouched.
            if (auto p = pair_of(*v); p && within(p->first, 1, kLargestSide) && within(p->second, 1, kLargestSide)) {
                w.width = p->first;
                w.height = p->second;
            } else {
                cfg.warnings.push_back(line_of(text, section, "size") + section + ": bad size \"" + *v + "\"");
            }
        }
        if (auto v = doc.get(section, "position")) {
            if (auto p = pair_of(*v); p && within(p->first, -kFarthest, kFarthest) && within(p->second, -kFarthest, kFarthest)) {
                w.x = p->first;
                w.y = p->second;
            } else {
                cfg.warnings.push_back(line_of(text, section, "position") + section + ": bad position \"" + *v + "\"");
            }
        }
        // Must follow the ident, which decides the default; an explicit visible entry then
        // overrides it.
        w.visible = w.ident == 0;
        if (auto v = doc.get(section, "visible")) w.visible = ws::leading_int(*v) != 0;
        for (int g = 0; g < 1000; ++g) {
            const std::string key = key_name("gauge", g);
            auto line = doc.get(section, key);
            // A missing key ends the list, whereas a malformed line is only skipped and the
            // numbering goes on.
            if (!line) break;
            if (auto placement = parse_gauge_line(*line))
                w.gauges.push_back(std::move(*placement));
            else
                cfg.warnings.push_back(line_of(text, section, key) + section + ": bad " + key + " \"" + *line + "\"");
        }
        cfg.windows.push_back(std::move(w));
    }
    return cfg;
}

std::optional<PanelConfig> read_panel_config(std::string_view path, std::string* why) {
    // Fills `why` only if the caller passed one; on success it is left as it was.
    const auto refuse = [&](std::string reason) {
        if (why != nullptr) *why = std::move(reason);
        return std::nullopt;
    };
    // Asked first, so its specific reason reaches the caller instead of the general "no such file"
    // below.
    if (std::string reason = ws::profile_refusal(path); !reason.empty()) return refuse(std::move(reason));
    auto text = ws::read_profile_text(ws::resolve_path(path).string());
    if (!text) return refuse("no such file");
    PanelConfig cfg = parse_panel_config(*text);
    // A panel needs its main window: a file without one (empty, or anything
    // but a panel configuration) would show nothing.
    if (cfg.windows.empty()) return refuse("holds no panel window ([Window00])");
    // Warnings travel with the result, so skipped lines do not make the read fail.
    return cfg;
}

}  // namespace simhost
