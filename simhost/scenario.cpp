/*
 * Runs small line-based scripts against a simulated panel host. The text is first split into words
 * and shape-checked line by line. If a line is faulty, the errors are listed and nothing runs.
 * Otherwise the commands go in order to a runner that calls the host, so clicks, clock steps and
 * variable writes build on what earlier lines left behind. The runner reads words and numbers
 * without testing them again, so it depends on the shape check having accepted exactly what it
 * uses. A failed command or expectation is recorded in the shared result and the script goes on.
 */
#include "simhost/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/fsuipc/server.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "platform/winsys/environment.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/stop_signals.h"
#include "sharedblocks/catalog.h"
#include "simhost/block_fields.h"
#include "simhost/host.h"
#include "simhost/select_keys.h"

namespace simhost {

namespace {

// Counts the command word too, so one "type" line holds at most 15 keys and one "reinstall" line
// at most 15 assignments.
constexpr std::size_t kMaxWords = 16;

// The whole word must be consumed, so "12ft" is refused, and so are a leading "+" and a signed hex
// value, which std::from_chars does not take.
std::optional<double> to_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // A bare "0x" is too short for this branch and falls through to the decimal parse, which stops
    // at the "x" and refuses it.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        std::uint64_t v = 0;
        auto [p, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
        // Hex is limited to 32 bits: 0xFFFFFFFF gives 4294967295 and 0x100000000 is refused.
        // do_set relies on this when it casts the result to a 32-bit word.
        if (ec != std::errc() || p != s.data() + s.size() || v > 0xFFFFFFFFull) return std::nullopt;
        return static_cast<double>(v);
    }
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // std::from_chars accepts "inf" and "nan" as doubles, so the finite test is what keeps them
    // out of later range checks and casts.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The most a "frames", "wait" or "hold" line takes.
constexpr std::int64_t kLongestStep = 100000000;

// Takes plain decimal whole numbers; "0x10" and "1.0" are refused here although to_number accepts
// both. Use this one where the word ends up as an identifier, a count or a size.
std::optional<std::int64_t> integer_of(std::string_view s) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

bool is_op(std::string_view s) { return s == "==" || s == "!=" || s == "<" || s == "<=" || s == ">" || s == ">="; }

// The tolerance widens "==", "<=" and ">=" and narrows "!=", while "<" and ">" stay exact. With a
// = 5.0005, b = 5 and tol 0.001, "==", "<=" and ">" hold together. The last return serves ">=" and
// relies on is_op having screened the operator.
bool compare(double a, std::string_view op, double b, double tol) {
    if (op == "==") return std::fabs(a - b) <= tol;
    if (op == "!=") return std::fabs(a - b) > tol;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b + tol;
    if (op == ">") return a > b;
    return a >= b - tol;
}

// Splits a line into words; quoted texts are single words (quotes removed).
bool split(std::string_view line, std::vector<std::string>& words, std::string& error) {
    // Words are appended to the caller's vector, which must arrive empty for the word limit and
    // the command position to be right. On failure it may already hold the words before the fault.
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A "#" starts a comment where a word would begin; inside a word, as in A#1, it stays part
        // of the word. The test stands before the word limit, so a line of 16 words may still
        // carry a comment.
        if (c == '#') break;
        if (words.size() >= kMaxWords) {
            error = "too many words";
            return false;
        }
        // A quote opens a text at the start of a word and has no escape form. To give an
        // assignment a value with blanks, quote it whole: "NAME=a b" is one word, while NAME="a b"
        // splits into two. An empty pair of quotes yields an empty word, which still counts.
        if (c == '"') {
            const auto end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "unterminated text";
                return false;
            }
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

// "OFFSET SIZE" at words i, i+1: an offset of the 64 KiB memory and a
// size of 1, 2, 4 or 8 bytes that fits below its end.
std::optional<double> element_field(std::string_view name, const EvaluatedElement* e = nullptr);

// Offsets may be hex or decimal, sizes must be decimal. The runner casts both words without
// further tests, so fractions and negative offsets have to be refused here.
bool offset_size(const std::vector<std::string>& w, std::size_t i) {
    if (i + 1 >= w.size()) return false;
    auto off = to_number(w[i]);
    auto size = integer_of(w[i + 1]);
    if (!off || !size || *off < 0 || *off != std::trunc(*off)) return false;
    if (*size != 1 && *size != 2 && *size != 4 && *size != 8) return false;
    // The last byte may be the final one of the memory: 0xFFFC with size 4 sums to 65536 and
    // passes, 0xFFFD with size 4 gives 65537 and is refused.
    return *off + static_cast<double>(*size) <= 65536.0;
}

// A numeric field of an evaluated element, by its scenario name.
std::optional<double> element_field(std::string_view name, const EvaluatedElement* e) {
    // Without an element the fields come from a default one, so check() can ask whether a name is
    // known before a frame exists. It looks at whether the result is present, not at its value.
    static const EvaluatedElement none;
    if (!e) e = &none;
    if (name == "shown") return e->visible ? 1.0 : 0.0;
    if (name == "picture") return e->resource_id;
    if (name == "index") return e->picture_index;
    if (name == "angle") return e->needle_degrees;
    if (name == "x") return e->offset_x;
    if (name == "y") return e->offset_y;
    if (name == "fx") return e->fraction_x;
    if (name == "fy") return e->fraction_y;
    if (name == "rotation") return e->angle_degrees;
    if (name == "failure") return static_cast<double>(e->failure);
    // Strings: the first highlighted character (-1 none) and how many are.
    if (name == "highlight") return e->highlights.empty() ? -1.0 : e->highlights.front().first;
    // Adds up the lengths of the runs, the second member of each pair: runs (2,3) and (8,1) give
    // 4.
    if (name == "highlighted") {
        int n = 0;
        for (const auto& run : e->highlights) n += run.second;
        return n;
    }
    return std::nullopt;
}

bool is_button(std::string_view s) { return s == "left" || s == "right"; }

// A word of "type": one key of the select mode, or "esc".
std::optional<char> typed_key(std::string_view word) {
    // The escape key has to be spelled out as "esc"; the raw character is refused by the next line
    // even if it is a select key.
    if (word == "esc") return select::kEscape;
    if (word.size() == 1 && word[0] != select::kEscape && is_select_key(word[0])) return word[0];
    return std::nullopt;
}

// "NAME=VALUE": a non-empty name before the first '=', any value after it.
std::optional<std::pair<std::string, std::string>> assignment(std::string_view word) {
    // Splitting at the first "=" keeps later ones in the value: A=B=C gives the name A and the
    // value B=C. A= is accepted with an empty value.
    const auto eq = word.find('=');
    if (eq == 0 || eq == std::string_view::npos) return std::nullopt;
    return std::pair<std::string, std::string>{std::string(word.substr(0, eq)), std::string(word.substr(eq + 1))};
}

// Checks one command's shape; returns an error text or empty.
std::string check(const std::vector<std::string>& w) {
    // The list must hold at least the command word; parse_scenario drops blank and comment lines
    // before calling. A new command needs a branch here and one in Runner::run, and the two must
    // agree on positions and number forms.
    const std::string& c = w[0];
    const std::size_t n = w.size();
    // Both helpers test the index first, so optional trailing words can be probed. Conditions that
    // dereference a parsed number come after the helper call in the same && chain, because an
    // empty optional must not be read.
    auto num = [&](std::size_t i) { return i < n && to_number(w[i]).has_value(); };
    auto integer = [&](std::size_t i) { return i < n && integer_of(w[i]).has_value(); };
    if (c == "set") return n == 3 ? "" : "set VAR VALUE";
    // Time a line may move the clock: 0 to 100000000 (frames, or ms: 27
    // hours), so that a run ends and the clock's sum cannot overflow.
    const auto within = [&](std::size_t i) { return integer(i) && *integer_of(w[i]) >= 0 && *integer_of(w[i]) <= kLongestStep; };
    const std::string range = " (0 to " + std::to_string(kLongestStep) + ")";
    if (c == "frames") return n == 2 && within(1) ? "" : "frames N" + range;
    if (c == "wait") return n == 2 && within(1) ? "" : "wait MS" + range;
    // The button word is the optional last one, so its position is fixed by the word count and
    // differs for "hold", which has a duration before it.
    if (c == "click" || c == "press")
        return (n == 4 || (n == 5 && is_button(w[4]))) && num(2) && num(3) ? "" : c + " GAUGE X Y [left|right]";
    if (c == "clickwin")
        return (n == 4 || (n == 5 && is_button(w[4]))) && integer(1) && integer(2) && integer(3) ? "" : "clickwin IDENT X Y [left|right]";
    if (c == "hold")
        return (n == 5 || (n == 6 && is_button(w[5]))) && num(2) && num(3) && within(4) ? ""
                                                                                          : "hold GAUGE X Y MS [left|right] (MS" + range + ")";
    if (c == "move") return n == 3 && num(1) && num(2) ? "" : "move X Y";
    if (c == "reinstall" || c == "reconnect") {
        for (std::size_t i = 1; i < n; ++i)
            if (!assignment(w[i])) return c + " [NAME=VALUE ...]";
        return "";
    }
    if (c == "release" || c == "reload" || c == "clearkeys" || c == "clearsounds") return n == 1 ? "" : c;
    // Both ends are included, so 0 and 1 are valid; the number test has to come first because the
    // range tests dereference the same parse.
    if (c == "night") return n == 2 && num(1) && *to_number(w[1]) >= 0 && *to_number(w[1]) <= 1 ? "" : "night F (0 to 1)";
    if (c == "block") return n == 4 ? "" : "block BLOCK FIELD VALUE";
    if (c == "open" || c == "close" || c == "toggle") return n == 2 && integer(1) ? "" : c + " IDENT";
    if (c == "fail") return n == 3 && integer(1) && (w[2] == "on" || w[2] == "off") ? "" : "fail N on|off";
    if (c == "select") return n == 2 && integer(1) && *integer_of(w[1]) >= 0 ? "" : "select N (0 for none)";
    if (c == "type") {
        for (std::size_t i = 1; i < n; ++i)
            if (!typed_key(w[i])) return "type KEY ... (c n a t 1 2 3 4 + = - esc)";
        return n >= 2 ? "" : "type KEY ...";
    }
    if (c == "env") return n == 3 ? "" : "env NAME VALUE";
    // Latitude stays strictly inside the poles while longitude may be exactly 180 either way. The
    // elevation is optional and must be less than 30000 feet from zero in either direction.
    if (c == "place")
        return (n == 4 || (n == 5 && num(4) && std::fabs(*to_number(w[4])) < 30000)) && num(1) && std::fabs(*to_number(w[1])) < 90 && num(2) &&
                       std::fabs(*to_number(w[2])) <= 180 && num(3)
                   ? ""
                   : "place LAT LON HEADING [ELEVATION_FT]";
    // Slots run from 0 to 95. The identifier must fit 32 unsigned bits and the vertical speed 16
    // signed bits, because the runner narrows both before copying them into the record.
    if (c == "traffic")
        return n == 7 && integer(1) && *integer_of(w[1]) >= 0 && *integer_of(w[1]) < 96 && num(2) && *to_number(w[2]) >= 0 &&
                       *to_number(w[2]) <= 4294967295.0 && num(3) && num(4) && num(5) && integer(6) &&
                       std::abs(*integer_of(w[6])) <= 32767
                   ? ""
                   : "traffic SLOT ID LAT LON ALT VS";
    if (c == "model") return n == 2 && (w[1] == "on" || w[1] == "off" || w[1] == "flight") ? "" : "model on|off|flight";
    // The lower height must be strictly below the upper one, so a layer of zero thickness is
    // refused. The direction may be any number, since the runner wraps it into one turn.
    if (c == "wind")
        return n == 5 && num(1) && num(2) && *to_number(w[1]) < *to_number(w[2]) && num(3) && num(4) && *to_number(w[4]) >= 0 &&
                       *to_number(w[4]) < 1000
                   ? ""
                   : "wind LOW_FT HIGH_FT DIR_DEG SPEED_KT";
    if (c == "pause" || c == "trace" || c == "radios") return n == 2 && (w[1] == "on" || w[1] == "off") ? "" : c + " on|off";
    if (c == "fsuipc") return n == 4 && offset_size(w, 1) && num(3) ? "" : "fsuipc OFFSET SIZE VALUE";
    if (c == "print") {
        if (n < 2) return "print WHAT";
        const std::string& what = w[1];
        if (what == "keys" || what == "gauges" || what == "services" || what == "sounds" || what == "reads")
            return n == 2 ? "" : "print " + what;
        // Names of variables, gauges and environment entries are taken as they come here; an
        // unknown variable or a gauge without a frame is reported when the line runs, after
        // earlier lines have had their effect.
        if (what == "var" || what == "env" || what == "elements" || what == "drawn") return n == 3 ? "" : "print " + what + " NAME";
        if (what == "window") return n == 3 && integer(2) ? "" : "print window IDENT";
        if (what == "block") return n == 4 ? "" : "print block BLOCK FIELD";
        if (what == "tooltip") return n == 5 && num(3) && num(4) ? "" : "print tooltip GAUGE X Y";
        if (what == "fsuipc") return n == 4 && offset_size(w, 2) ? "" : "print fsuipc OFFSET SIZE";
        return "print: unknown \"" + what + "\"";
    }
    if (c == "expect") {
        if (n < 2) return "expect WHAT";
        const std::string& what = w[1];
        if (what == "var") return (n == 5 || (n == 6 && num(5))) && is_op(w[3]) && num(4) ? "" : "expect var VAR OP VALUE [TOL]";
        if (what == "key") return n == 3 || (n == 4 && num(3)) ? "" : "expect key NAME [VALUE]";
        if (what == "nokey") return n == 3 ? "" : "expect nokey NAME";
        if (what == "keycount") return n == 4 && integer(3) ? "" : "expect keycount NAME N";
        // The value is not tested as a number because whether the field holds text or a number is
        // found out when the line runs.
        if (what == "block") return n == 6 && is_op(w[4]) ? "" : "expect block BLOCK FIELD OP VALUE";
        if (what == "window") return n == 4 && integer(2) && (w[3] == "open" || w[3] == "closed") ? "" : "expect window IDENT open|closed";
        if (what == "tooltip") return n == 6 && num(3) && num(4) ? "" : "expect tooltip GAUGE X Y TEXT";
        if (what == "env") return n == 4 ? "" : "expect env NAME TEXT";
        if (what == "fsuipc") return n == 6 && offset_size(w, 2) && is_op(w[4]) && num(5) ? "" : "expect fsuipc OFFSET SIZE OP VALUE";
        // The field name is tested by asking element_field without an element. That test is what
        // lets expect() dereference the same lookup later.
        if (what == "element")
            return (n == 7 || (n == 8 && num(7))) && integer(3) && element_field(w[4]) && is_op(w[5]) && num(6)
                       ? ""
                       : "expect element GAUGE INDEX FIELD OP VALUE [TOL]";
        if (what == "text") return n == 5 && integer(3) ? "" : "expect text GAUGE INDEX TEXT";
        if (what == "drawn") return n == 4 ? "" : "expect drawn GAUGE TEXT";
        if (what == "sound")
            return n == 4 && (w[3] == "playing" || w[3] == "looping" || w[3] == "stopped") ? "" : "expect sound NAME playing|looping|stopped";
        if (what == "soundcount") return n == 4 && integer(3) ? "" : "expect soundcount NAME N";
        if (what == "box") return n == 3 ? "" : "expect box TEXT";
        return "expect: unknown \"" + what + "\"";
    }
    return "unknown command \"" + c + "\"";
}

// Writes one field into the mapping from outside, as the peer program
// does: a number for word fields, a text of at most 8 bytes for idents.
bool write_block(std::string_view block, std::string_view field, const std::string& value, std::string& error) {
    // Lookup and value conversion come before the mapping, so an unknown field or a bad value
    // leaves the shared block untouched.
    const auto f = locate_block_field(block, field, error);
    if (!f) return false;
    // The zero fill pads short idents: "AB" is stored as two characters and six zero bytes, which
    // overwrites the rest of a longer earlier ident. A text of exactly 8 characters has no
    // terminator.
    unsigned char bytes[8] = {};
    std::size_t size = 4;
    if (f->type == blocks::FieldType::Ident) {
        if (value.size() > 8) {
            error = "more than 8 characters: \"" + value + "\"";
            return false;
        }
        std::memcpy(bytes, value.data(), value.size());
        size = 8;
    } else {
        const auto v = to_number(value);
        if (!v) {
            error = "not a number: \"" + value + "\"";
            return false;
        }
        if (f->type == blocks::FieldType::Float32) {
            const float x = static_cast<float>(*v);
            std::memcpy(bytes, &x, 4);
        } else {
            // The range is tested before the cast because converting an out-of-range double to an
            // integer is undefined. It is the signed range, so 0xFFFFFFFF (4294967295) is refused
            // and all bits set must be written as -1.
            if (!(*v >= -2147483648.0 && *v <= 2147483647.0) || *v != std::trunc(*v)) {
                error = "not a 32-bit integer: \"" + value + "\"";
                return false;
            }
            const auto x = static_cast<std::int32_t>(*v);
            std::memcpy(bytes, &x, 4);
        }
    }
    MappedBlock m;
    if (!map_block(m, f->block, true, error)) return false;
    // Copies just this field's 4 or 8 bytes, so neighbouring fields that the peer may be changing
    // keep their values.
    std::memcpy(m.base + f->offset, bytes, size);
    return true;
}

std::string format_number(double v) {
    char buf[64];
    // Negative zero compares equal to 0, so the assignment replaces it and drops the sign.
    if (v == 0) v = 0;  // prints 0, never -0
    // Whole numbers print in full and others with six significant digits: 1234567 stays 1234567,
    // while 1234567.5 becomes 1.23457e+06. The limit keeps long values within the buffer, and
    // failure messages therefore may show a rounded value.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string format_var(Variables& vars, std::uint32_t token) {
    switch (panel::var::var_type(token)) {
        case panel::kVarString:
            return "\"" + vars.text(token) + "\"";
        // BCD holds one decimal digit in four bits, so hex output shows the digits directly: the
        // word 0x1234 prints as 0x1234 and not as 4660.
        case panel::kVarBcd: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%04X", vars.word(token));
            return buf;
        }
        default:
            return format_number(vars.number(token));
    }
}

// A missing word means the left button. The caller passes the index where the word would stand, 4
// for clicks and presses and 5 for "hold".
std::uint32_t button_of(const std::vector<std::string>& w, std::size_t i) {
    return i < w.size() && w[i] == "right" ? panel::mouse::kRightSingle : panel::mouse::kLeftSingle;
}

// Carries out checked commands one at a time. It keeps references to the host, the output and the
// result, so these must outlive it; apart from the current line number its state lives in them.
class Runner {
public:
    Runner(Host& host, std::ostream& out, ScenarioResult& result) : host_(host), out_(out), result_(result) {}

    void run(const ScenarioCommand& cmd) {
        // Stored before anything else because fail() puts this number into its messages.
        line_ = cmd.line;
        const auto& w = cmd.words;
        const std::string& c = w[0];
        if (c == "set") return do_set(w[1], w[2]);
        // The cast to int cannot lose anything, as check() limits the count to 100000000.
        if (c == "frames") return host_.run_frames(static_cast<int>(*integer_of(w[1])));
        if (c == "wait") return host_.advance(*integer_of(w[1]));
        if (c == "click" || c == "press") {
            if (!host_.press(w[1], *to_number(w[2]), *to_number(w[3]), button_of(w, 4)))
                return fail("no hot spot of " + w[1] + " at " + w[2] + "," + w[3]);
            // "press" leaves the button down until a later "release" line, so clock steps can be
            // placed between. "click" releases at once without moving the clock.
            if (c == "click") host_.release();
            return;
        }
        if (c == "clickwin") {
            if (!host_.press_window(static_cast<std::uint32_t>(*integer_of(w[1])), static_cast<int>(*integer_of(w[2])),
                                    static_cast<int>(*integer_of(w[3])), button_of(w, 4)))
                return fail("no hot spot in window " + w[1] + " at " + w[2] + "," + w[3]);
            host_.release();
            return;
        }
        if (c == "hold") {
            if (!host_.press(w[1], *to_number(w[2]), *to_number(w[3]), button_of(w, 5)))
                return fail("no hot spot of " + w[1] + " at " + w[2] + "," + w[3]);
            // The clock moves while the button is down, so the host sees the press last for the
            // given time. A missed hot spot has returned earlier, and then the clock does not
            // move.
            host_.advance(*integer_of(w[4]));
            host_.release();
            return;
        }
        if (c == "move") return host_.move(*to_number(w[1]), *to_number(w[2]));
        if (c == "release") return host_.release();
        if (c == "reload") {
            if (!host_.reload()) fail("reload failed: " + host_.error());
            return;
        }
        if (c == "reinstall" || c == "reconnect") {
            std::vector<std::pair<std::string, std::string>> env;
            // The dereference rests on check() having accepted each word as an assignment. Order
            // and repeated names are passed on as written.
            for (std::size_t i = 1; i < w.size(); ++i) env.push_back(*assignment(w[i]));
            if (!host_.rebuild_panels(c == "reconnect", env)) fail(c + ": no module is running");
            return;
        }
        if (c == "block") {
            std::string error;
            if (!write_block(w[1], w[2], w[3], error)) fail(error);
            return;
        }
        if (c == "night") return host_.set_night(*to_number(w[1]));
        if (c == "clearkeys") return host_.keys().clear_log();
        if (c == "clearsounds") return host_.clear_sounds();
        if (c == "open" || c == "close" || c == "toggle") {
            const auto ident = static_cast<std::uint32_t>(*integer_of(w[1]));
            const bool ok = c == "open" ? host_.open_window(ident) : c == "close" ? host_.close_window(ident) : host_.toggle_window(ident);
            if (!ok) fail("no window " + w[1]);
            return;
        }
        if (c == "fail") return host_.failures().set(static_cast<int>(*integer_of(w[1])), w[2] == "on");
        if (c == "select") return host_.elements().set_select(static_cast<int>(*integer_of(w[1])));
        if (c == "type") {
            for (std::size_t i = 1; i < w.size(); ++i) host_.type_key(*typed_key(w[i]));
            return;
        }
        if (c == "env") {
            if (!ws::env_set(w[1], w[2])) fail("cannot set " + w[1]);
            return;
        }
        if (c == "pause") return host_.set_paused(w[1] == "on");
        if (c == "radios") return host_.radios().set_enabled(w[1] == "on");
        if (c == "model") {
            // The two switches are set together: "on" gives the aircraft model without the flight
            // model, "flight" turns on both and "off" turns off both.
            host_.set_flight_model(w[1] == "flight");
            return host_.set_aircraft_model(w[1] != "off");
        }
        if (c == "place") {
            const double elevation = w.size() > 4 ? *to_number(w[4]) : 0.0;
            // The variable takes metres times 256, the placement below takes feet: 1000 ft is
            // 304.8 m and is stored as 78028.8. Both are set from the same number so that the
            // ground and the aircraft agree; a missing elevation counts as 0.
            host_.variables().set(panel::var::kGroundElevation, elevation * 0.3048 * 256.0);
            host_.aircraft_model().flight_model().place(*to_number(w[1]), *to_number(w[2]), elevation, *to_number(w[3]), 0);
            return;
        }
        if (c == "wind") {
            const double low = *to_number(w[1]), high = *to_number(w[2]);
            // std::fmod keeps the sign of its input, so one turn is added and the remainder taken
            // again: -10 becomes 350, and 370 becomes 10, then 370, then 10.
            const double from = std::fmod(std::fmod(*to_number(w[3]), 360.0) + 360.0, 360.0);
            // Adds a layer to the wind model, so repeated "wind" lines go through add() rather
            // than replacing a value here.
            host_.aircraft_model().wind().add({low, high, from, *to_number(w[4])});
            return;
        }
        if (c == "trace") return host_.set_trace(w[1] == "on");
        if (c == "fsuipc") {
            const auto off = static_cast<std::uint32_t>(*to_number(w[1]));
            const auto size = static_cast<std::uint32_t>(*integer_of(w[2]));
            const double v = *to_number(w[3]);
            // A negative double cannot be converted directly to an unsigned type, so it goes
            // through a signed one and keeps its two's complement bits: -2 written with size 2
            // stores the bytes FE FF. Fractions are cut toward zero.
            const auto bits = v < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) : static_cast<std::uint64_t>(v);
            host_.fsuipc_write(off, size, &bits);  // little-endian: the low bytes
            return;
        }
        if (c == "traffic") {
            // Starts as zeros, so the bytes that the copies below do not cover, such as those at
            // 16 to 19, are written as zero and clear what the slot held before.
            unsigned char rec[fsuipc::kTrafficRecordSize] = {};
            const auto id = static_cast<std::uint32_t>(*to_number(w[2]));
            const float lat = static_cast<float>(*to_number(w[3]));
            const float lon = static_cast<float>(*to_number(w[4]));
            const float alt = static_cast<float>(*to_number(w[5]));
            const auto vs = static_cast<std::int16_t>(*integer_of(w[6]));
            std::memcpy(rec, &id, 4);
            std::memcpy(rec + 4, &lat, 4);
            std::memcpy(rec + 8, &lon, 4);
            std::memcpy(rec + 12, &alt, 4);
            std::memcpy(rec + 20, &vs, 2);
            const auto slot = static_cast<std::uint32_t>(*integer_of(w[1]));
            // Records lie one after another, so slot 2 starts two record sizes past the table's
            // beginning. The whole record goes out in one write.
            host_.fsuipc().writeBytes(fsuipc::kOffTraffic + slot * fsuipc::kTrafficRecordSize, sizeof rec, rec);
            return;
        }
        if (c == "print") return print(w);
        if (c == "expect") return expect(w);
    }

private:
    void fail(const std::string& what) {
        const std::string msg = "line " + std::to_string(line_) + ": " + what;
        result_.errors.push_back(msg);
        result_.ok = false;
        out_ << "FAIL " << msg << "\n";
    }

    // Reports an unknown name itself, so callers just return on an empty result; another fail()
    // there would list the same problem twice.
    std::optional<std::uint32_t> token(const std::string& name) {
        auto t = panel::var::var_token(name);
        if (!t) fail("no variable \"" + name + "\"");
        return t;
    }

    void do_set(const std::string& name, const std::string& value) {
        auto t = token(name);
        if (!t) return;
        // Text variables take the word unparsed, so a value such as 0x10 is stored as those four
        // characters. This has to come before the number test, which would refuse ordinary text.
        if (panel::var::var_type(*t) == panel::kVarString) return host_.variables().set_text(*t, value);
        auto v = to_number(value);
        if (!v) return fail("not a number: \"" + value + "\"");
        // The spelling picks the route: a hex value is stored as a raw word, a decimal one goes
        // through the numeric setter. For a BCD variable, 0x1234 therefore sets the digits as
        // bits. The prefix test must match the one in to_number.
        if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
            host_.variables().set_word(*t, static_cast<std::uint32_t>(*v));
        else
            host_.variables().set(*t, *v);
    }

    // A signed little-endian integer of the FSUIPC memory (8 bytes: as a
    // signed 64-bit number).
    double fsuipc_value(const std::string& offset, const std::string& size) {
        const auto off = static_cast<std::uint32_t>(*to_number(offset));
        const auto n = static_cast<std::uint32_t>(*integer_of(size));
        // Zeroed first because the read fills just the low n bytes.
        std::uint64_t bits = 0;
        host_.fsuipc_read(off, n, &bits);
        // Narrowing to the field's size brings back the sign: the bytes FF FF read as -1 with size
        // 2 but as 65535 with size 4 when zeros follow. A value written as 65535 in two bytes must
        // thus be expected as -1.
        switch (n) {
            case 1: return static_cast<std::int8_t>(bits);
            case 2: return static_cast<std::int16_t>(bits);
            case 4: return static_cast<std::int32_t>(bits);
            default: return static_cast<double>(static_cast<std::int64_t>(bits));
        }
    }

    std::optional<std::uint32_t> key(const std::string& name) {
        auto id = panel::key::key_id(name);
        if (!id) fail("no key event \"" + name + "\"");
        return id;
    }

    void print(const std::vector<std::string>& w) {
        const std::string& what = w[1];
        if (what == "var") {
            if (auto t = token(w[2])) out_ << w[2] << " = " << format_var(host_.variables(), *t) << "\n";
        } else if (what == "keys") {
            // Printing leaves the log as it is; "clearkeys" empties it. An event without a known
            // name is shown by its number in hex.
            for (const auto& k : host_.keys().log()) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "0x%05X", k.id);
                const auto name = panel::key::key_name(k.id);
                out_ << "key " << (name.empty() ? std::string(buf) : std::string(name)) << " " << k.value << " at " << k.time_ms << " ms\n";
            }
        } else if (what == "block") {
            std::string error;
            if (auto v = read_block(w[2], w[3], error))
                out_ << w[2] << "." << w[3] << " = " << (v->is_text ? "\"" + v->text + "\"" : format_number(v->number)) << "\n";
            else
                fail(error);
        } else if (what == "tooltip") {
            const TooltipAt t = host_.tooltip(w[2], *to_number(w[3]), *to_number(w[4]));
            out_ << "tooltip \"" << t.text << "\" help " << t.help_id << " cursor " << t.cursor << "\n";
        } else if (what == "drawn") {
            for (const std::string& t : host_.drawn_texts(w[2])) out_ << "drawn " << w[2] << " \"" << t << "\"\n";
        } else if (what == "elements") {
            const auto* list = host_.evaluated(w[2]);
            // A null list means there is no evaluated frame for this gauge, for instance when no
            // "frames" line has run yet, and is reported as a failure rather than printed as
            // empty.
            if (!list) return fail("no frame of " + w[2]);
            int i = 0;
            for (const auto& e : *list) {
                // The number in brackets is the position in the list, counted from 0, and is the
                // INDEX that "expect element" and "expect text" take.
                out_ << w[2] << "[" << i++ << "] kind " << e.kind << " picture " << e.resource_id << (e.visible ? " shown" : " hidden");
                switch (e.kind) {
                    case panel::kElementNeedle: out_ << " angle " << format_number(e.needle_degrees); break;
                    case panel::kElementString:
                        out_ << " text \"" << e.text << "\"";
                        for (const auto& [start, count] : e.highlights) out_ << " highlight " << start << "+" << count;
                        break;
                    case panel::kElementIcon: out_ << " index " << e.picture_index; break;
                    case panel::kElementSlider: out_ << " offset " << format_number(e.offset_x) << "," << format_number(e.offset_y); break;
                    case panel::kElementMoving: out_ << " at " << format_number(e.fraction_x) << "," << format_number(e.fraction_y); break;
                    case panel::kElementSprite: out_ << " rotation " << format_number(e.angle_degrees); break;
                    default: break;
                }
                if (e.failure) out_ << " failure " << e.failure;
                out_ << "\n";
            }
        } else if (what == "window") {
            auto open = host_.window_open(static_cast<std::uint32_t>(*integer_of(w[2])));
            if (!open) return fail("no window " + w[2]);
            out_ << "window " << w[2] << (*open ? " open" : " closed") << "\n";
        } else if (what == "env") {
            // An entry that is not set prints the same as one set to an empty text; "expect env"
            // treats the two alike as well.
            out_ << w[2] << " = \"" << ws::env_value(w[2]).value_or("") << "\"\n";
        } else if (what == "fsuipc") {
            out_ << "fsuipc " << w[2] << " = " << format_number(fsuipc_value(w[2], w[3])) << "\n";
        } else if (what == "services") {
            for (const auto& call : host_.services()) out_ << "service " << call.gauge << " " << call.service << "\n";
            // Unlike the key log, the list is emptied by printing, so the next "print services"
            // shows just the calls made since.
            host_.clear_services();
        } else if (what == "sounds") {
            snd::RecordingDevice* rec = host_.sound_recorder();
            if (!rec) return fail("no recorded sound (not headless)");
            for (const snd::Buffer* b : rec->live_buffers())
                out_ << "sound " << b->label() << " " << sound_state(b) << " starts " << rec->starts(b->label()) << "\n";
        } else if (what == "reads") {
            out_ << "reads";
            for (const std::uint32_t t : host_.variables().read_tokens()) out_ << " " << t;
            out_ << "\n";
        } else if (what == "gauges") {
            int slot = 0;
            for (auto* g : host_.module().gauges()) out_ << slot++ << " " << (g->gauge_name ? g->gauge_name : "") << "\n";
        }
    }

    // Counts the expectation whether or not it holds. Problems that prevent a comparison, such as
    // an unknown variable, go to fail() directly: they fail the run but appear in neither counter.
    void check_that(bool ok, const std::string& what) {
        ++result_.expectations;
        if (!ok) {
            ++result_.failures;
            fail("expected " + what);
        }
    }

    void expect(const std::vector<std::string>& w) {
        const std::string& what = w[1];
        if (what == "var") {
            auto t = token(w[2]);
            if (!t) return;
            // Without a TOL word the tolerance is 1e-9, which absorbs rounding in the last digits
            // but not a real difference in a scaled value.
            const double tol = w.size() == 6 ? *to_number(w[5]) : 1e-9;
            const double v = host_.variables().number(*t);
            check_that(compare(v, w[3], *to_number(w[4]), tol), w[2] + " " + w[3] + " " + w[4] + ", is " + format_number(v));
        } else if (what == "key" || what == "nokey" || what == "keycount") {
            auto id = key(w[2]);
            if (!id) return;
            // Every event since the last clearkeys, however long the run.
            const std::size_t count = what == "key" && w.size() == 4
                                          ? host_.keys().count(*id, static_cast<std::int32_t>(*to_number(w[3])))
                                          : host_.keys().count(*id);
            if (what == "key")
                check_that(count > 0, "key " + w[2] + (w.size() == 4 ? " " + w[3] : ""));
            else if (what == "nokey")
                check_that(count == 0, "no key " + w[2] + ", sent " + std::to_string(count));
            else
                check_that(static_cast<std::int64_t>(count) == *integer_of(w[3]), "key " + w[2] + " " + w[3] + " times, sent " + std::to_string(count));
        } else if (what == "block") {
            std::string error;
            auto v = read_block(w[2], w[3], error);
            if (!v) return fail(error);
            if (v->is_text) {
                const bool eq = v->text == w[5];
                // Texts can be equal or not; an ordering operator such as "<" passes the shape
                // check but counts as an unmet expectation here.
                check_that(w[4] == "==" ? eq : w[4] == "!=" ? !eq : false, w[2] + "." + w[3] + " " + w[4] + " \"" + w[5] + "\", is \"" + v->text + "\"");
            } else {
                auto b = to_number(w[5]);
                // Reported as a plain failure without touching the expectation count, since no
                // comparison took place.
                if (!b) return fail("not a number: \"" + w[5] + "\"");
                check_that(compare(v->number, w[4], *b, 1e-6), w[2] + "." + w[3] + " " + w[4] + " " + w[5] + ", is " + format_number(v->number));
            }
        } else if (what == "window") {
            auto open = host_.window_open(static_cast<std::uint32_t>(*integer_of(w[2])));
            if (!open) return fail("no window " + w[2]);
            check_that(*open == (w[3] == "open"), "window " + w[2] + " " + w[3]);
        } else if (what == "tooltip") {
            const TooltipAt t = host_.tooltip(w[2], *to_number(w[3]), *to_number(w[4]));
            check_that(t.text == w[5], "tooltip \"" + w[5] + "\", is \"" + t.text + "\"");
        } else if (what == "element" || what == "text") {
            const auto* list = host_.evaluated(w[2]);
            // A negative index is raised to 0 so that the unsigned conversion cannot wrap to a
            // huge number, and the next line still refuses it by looking at the original word.
            const auto index = static_cast<std::size_t>(std::max<std::int64_t>(*integer_of(w[3]), 0));
            if (!list || *integer_of(w[3]) < 0 || index >= list->size()) return fail("no element " + w[3] + " of " + w[2] + " in the last frame");
            const EvaluatedElement& e = (*list)[index];
            if (what == "text") {
                check_that(e.text == w[4], w[2] + "[" + w[3] + "] text \"" + w[4] + "\", is \"" + e.text + "\"");
            } else {
                const double v = *element_field(w[4], &e);
                // The default tolerance is 1e-6, wider than the 1e-9 used for variables.
                check_that(compare(v, w[5], *to_number(w[6]), w.size() == 8 ? *to_number(w[7]) : 1e-6),
                           w[2] + "[" + w[3] + "] " + w[4] + " " + w[5] + " " + w[6] + ", is " + format_number(v));
            }
        } else if (what == "drawn") {
            const std::vector<std::string> texts = host_.drawn_texts(w[2]);
            // One exact match among the drawn texts is enough; a text that merely contains the
            // expected words does not count.
            check_that(std::find(texts.begin(), texts.end(), w[3]) != texts.end(), w[2] + " drew \"" + w[3] + "\"");
        } else if (what == "fsuipc") {
            const double v = fsuipc_value(w[2], w[3]);
            check_that(compare(v, w[4], *to_number(w[5]), 1e-9), "fsuipc " + w[2] + " " + w[4] + " " + w[5] + ", is " + format_number(v));
        } else if (what == "env") {
            const std::string v = ws::env_value(w[2]).value_or("");
            check_that(v == w[3], w[2] + " = \"" + w[3] + "\", is \"" + v + "\"");
        } else if (what == "sound" || what == "soundcount") {
            snd::RecordingDevice* rec = host_.sound_recorder();
            if (!rec) return fail("no recorded sound (not headless)");
            if (what == "soundcount") {
                const int n = rec->starts(w[2]);
                // Counts starts since the recorder began counting, not buffers now sounding, so a
                // sound that has already ended still counts.
                return check_that(n == *integer_of(w[3]), "sound " + w[2] + " started " + w[3] + " times, started " + std::to_string(n));
            }
            const snd::Buffer* b = rec->find_labelled(w[2]);
            if (!b) return fail("no sound " + w[2]);
            const std::string is = sound_state(b);
            // "playing" is also met by a looping sound, while "looping" and "stopped" must match
            // exactly.
            const bool ok = w[3] == "playing" ? is != "stopped" : is == w[3];
            check_that(ok, "sound " + w[2] + " " + w[3] + ", is " + is);
        } else if (what == "box") {
            bool shown = false;
            // Looks through the boxes the host reports and needs one whose text is exactly equal.
            for (const auto& box : host_.boxes()) shown = shown || box.text == w[2];
            check_that(shown, "box \"" + w[2] + "\"");
        }
    }

    static std::string sound_state(const snd::Buffer* b) {
        std::uint32_t flags = 0;
        b->status(flags);
        // The playing flag is tested first, so a buffer that has the looping flag but is not
        // playing counts as stopped.
        if (!(flags & snd::status_playing)) return "stopped";
        return (flags & snd::status_looping) ? "looping" : "playing";
    }

    Host& host_;
    std::ostream& out_;
    ScenarioResult& result_;
    int line_ = 0;
};

}  // namespace

std::optional<std::string> read_scenario_file(const std::filesystem::path& file, std::string* why) {
    return ws::read_regular_file(file, why, kScenarioFileLimit);
}

// Goes on after a faulty line, so one pass reports the problems of the whole text, with line
// numbers counted from 1 and blank and comment lines included.
ScenarioParse parse_scenario(std::string_view text) {
    ScenarioParse p;
    int line_no = 0;
    std::size_t start = 0;
    // With "<=" a text that ends in a line break gets one more empty line, which yields no
    // command; an empty text is handled the same way. Carriage returns count as blanks in split(),
    // so CRLF files work.
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++line_no;
        std::vector<std::string> words;
        std::string error;
        if (!split(line, words, error)) {
            p.errors.push_back("line " + std::to_string(line_no) + ": " + error);
        } else if (!words.empty()) {
            // The check has to see the words before they are moved into the command.
            const std::string problem = check(words);
            if (problem.empty())
                p.commands.push_back({line_no, std::move(words)});
            else
                p.errors.push_back("line " + std::to_string(line_no) + ": " + problem);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return p;
}

ScenarioResult run_scenario(Host& host, std::string_view text, std::ostream& out) {
    ScenarioResult result;
    ScenarioParse parsed = parse_scenario(text);
    // One faulty line stops the whole scenario before the host is touched, so a typing error near
    // the end cannot leave it half changed.
    if (!parsed.errors.empty()) {
        result.ok = false;
        result.errors = parsed.errors;
        for (const auto& e : parsed.errors) out << "ERROR " << e << "\n";
        return result;
    }
    Runner runner(host, out, result);
    for (const auto& cmd : parsed.commands) {
        // Tested between commands, so a command that has begun is left to return first. Stopping
        // marks the run as failed but adds no entry to the error list.
        if (ws::StopRequested()) {
            // Asked to end (SIGTERM, Ctrl-C): the rest of the scenario is not run.
            result.ok = false;
            out << "STOPPED by signal " << ws::StopSignal() << "\n";
            break;
        }
        runner.run(cmd);
    }
    return result;
}

}  // namespace simhost
