/*
 * Turns the text of a flight file into a Flight, and looks up the speed limit of a flap position.
 * The parser walks the text line by line, splits each into words and lets the first word choose
 * the branch that checks the rest and stores it. A bad statement adds an error with its line
 * number and parsing goes on, so one run reports the faults of many lines. What the file leaves
 * out keeps the default set in the header, so the result is meant to be used only when its error
 * list is empty.
 */
#include "simhost/fly/flight_file.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace fly {

// Takes the first entry that reaches the position, so the limits must be sorted by rising flap
// angle. The half degree lets a lever settling near its detent count as in it: with settings 15
// and 25, a position of 15.4 still gets the limit of 15, and 15.6 that of 25.
double vfe_for(const std::vector<FlapLimit>& limits, double flaps_deg) {
    if (flaps_deg < 0.5) return 0;
    for (const FlapLimit& l : limits)
        if (flaps_deg <= l.flaps_deg + 0.5) return l.vfe_kt;
    // Past the last setting its limit goes on applying.
    return limits.empty() ? 0 : limits.back().vfe_kt;
}

namespace {

// Returns no words both for a blank line and for an unclosed quote, so the caller has to look at
// error before it takes an empty result for a blank line.
std::vector<std::string> split_words(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A # ends the line here and also ends a bare word, so 50#half gives the word 50. Inside
        // quotes it is ordinary text.
        if (i >= line.size() || line[i] == '#') break;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "unclosed quote";
                return {};
            }
            // Two quotes with nothing between them give an empty word, which still counts as a
            // word.
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
        words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// Accepts a word only when the whole of it is a finite number.
std::optional<double> number(const std::string& s) {
    double v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars takes no leading plus sign, so it is stepped over here.
    if (b != e && *b == '+') ++b;
    const auto [p, ec] = std::from_chars(b, e, v);
    // p != e turns down trailing text such as 12ft. The isfinite test is needed because from_chars
    // reads inf and nan as valid numbers.
    if (ec != std::errc() || p != e || b == e || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

FlightParse parse_flight(std::string_view text) {
    FlightParse out;
    Flight& f = out.flight;
    int line_no = 0, statements = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // After the last line pos goes one past the size, which ends the loop. An empty text still
        // makes one pass, with no words.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line_no;
        std::string error;
        const auto words = split_words(line, error);
        const auto fail = [&](const std::string& what) { out.errors.push_back("line " + std::to_string(line_no) + ": " + what); };
        if (!error.empty()) {
            fail(error);
            continue;
        }
        if (words.empty()) continue;
        ++statements;
        const std::string& verb = words[0];
        // Numbers of words[first..]; false (with an error) when one is missing or bad.
        std::vector<double> n;
        const auto numbers = [&](std::size_t first, std::size_t count) {
            n.clear();
            // The count must match exactly, so a surplus word fails the statement just as a
            // missing one does.
            if (words.size() != first + count) {
                fail(verb + ": " + std::to_string(count) + " number" + (count == 1 ? "" : "s") + " expected");
                return false;
            }
            for (std::size_t i = first; i < words.size(); ++i) {
                const auto v = number(words[i]);
                if (!v) {
                    fail(verb + ": not a number: " + words[i]);
                    return false;
                }
                n.push_back(*v);
            }
            return true;
        };
        // Both bounds are allowed values.
        const auto in_range = [&](double v, double lo, double hi, const char* what) {
            if (v >= lo && v <= hi) return true;
            fail(verb + ": " + what + " out of range");
            return false;
        };
        if (verb == "aircraft" || verb == "model" || verb == "keys") {
            if (words.size() != 2 || words[1].empty()) {
                fail(verb + ": one word expected");
                continue;
            }
            // The test above has already turned down an empty word, so front() has a character to
            // read.
            if (verb == "keys" && (words[1].find("..") != std::string::npos || words[1].front() == '/')) {
                fail("keys: a file beside the flight file expected");
                continue;
            }
            (verb == "aircraft" ? f.aircraft : verb == "model" ? f.model : f.keys) = words[1];
        } else if (verb == "start") {
            if (!numbers(1, 4)) continue;
            // The chain stops at the first value out of range, so a statement gives one error, and
            // nothing is stored unless all four pass.
            if (!in_range(n[0], -90, 90, "latitude") || !in_range(n[1], -180, 180, "longitude") ||
                !in_range(n[2], 0, 360, "heading") || !in_range(n[3], -1500, 15000, "elevation"))
                continue;
            f.start_lat = n[0], f.start_lon = n[1], f.start_heading = n[2], f.start_elevation = n[3];
            f.has_start = true;
        } else if (verb == "fuel") {
            if (numbers(1, 1) && in_range(n[0], 1, 100, "percent")) f.fuel_percent = n[0];
        } else if (verb == "wind") {
            if (!numbers(1, 4)) continue;
            // The low height is the lower bound for the high one: a band from 5000 to 3000 fails
            // as high height out of range, while equal heights pass.
            if (!in_range(n[0], -1500, 60000, "low height") || !in_range(n[1], n[0], 60000, "high height") ||
                !in_range(n[2], 0, 360, "direction") || !in_range(n[3], 0, 250, "speed"))
                continue;
            f.winds.push_back({n[0], n[1], n[2], n[3]});
        } else if (verb == "autopilot") {
            if (numbers(1, 1) && in_range(n[0], 0, 10000, "height")) f.autopilot_height = n[0];
        } else if (verb == "limit" || verb == "stall") {
            if (numbers(1, 1) && in_range(n[0], 1, 86400, "time")) (verb == "limit" ? f.limit_s : f.stall_s) = n[0];
        } else if (verb == "end") {
            // A bare end leaves kind empty and falls through to the error below.
            const std::string kind = words.size() > 1 ? words[1] : "";
            EndCondition e;
            if (kind == "distance") {
                if (!numbers(2, 3)) continue;
                if (!in_range(n[0], -90, 90, "latitude") || !in_range(n[1], -180, 180, "longitude") ||
                    !in_range(n[2], 0, 1000, "distance"))
                    continue;
                e = {EndCondition::Kind::Distance, n[0], n[1], n[2]};
            } else if (kind == "height") {
                if (!numbers(2, 1) || !in_range(n[0], -1500, 60000, "height")) continue;
                e = {EndCondition::Kind::Height, 0, 0, n[0]};
            } else if (kind == "time") {
                if (!numbers(2, 1) || !in_range(n[0], 1, 86400, "time")) continue;
                e = {EndCondition::Kind::Time, 0, 0, n[0]};
            } else {
                fail("end: distance, height or time expected");
                continue;
            }
            // Conditions add up in file order, as wind bands do, whereas a repeated single-value
            // statement such as fuel replaces the earlier value.
            f.ends.push_back(e);
        } else if (verb == "expect") {
            const std::string what = words.size() > 1 ? words[1] : "";
            Checks& c = f.checks;
            if (what == "sequenced") {
                if (words.size() == 3 && words[2] == "ALL") {
                    c.all_sequenced = true;
                } else if (numbers(2, 1) && in_range(n[0], 0, 99, "count")) {
                    c.sequenced = static_cast<int>(n[0]);
                }
            } else if (what == "xtk") {
                if (numbers(2, 1) && in_range(n[0], 0, 100, "distance")) c.xtk_nm = n[0];
            } else if (what == "cruise") {
                if (numbers(2, 1) && in_range(n[0], 0, 10000, "tolerance")) c.cruise_ft = n[0];
            } else if (what == "tod") {
                if (numbers(2, 1) && in_range(n[0], 0, 100, "distance")) c.tod_nm = n[0];
            } else if (what == "constraints") {
                // The two tolerances are set together or not at all.
                if (numbers(2, 2) && in_range(n[0], 0, 10000, "altitude") && in_range(n[1], 0, 100, "speed"))
                    c.constraint_ft = n[0], c.constraint_kt = n[1];
            } else if (what == "floors") {
                if (numbers(2, 1) && in_range(n[0], 0, 10000, "altitude")) c.floor_ft = n[0];
            } else if (what == "vmo") {
                if (words.size() == 3 && (words[2] == "on" || words[2] == "off")) c.speed_limits = words[2] == "on";
                else fail("expect vmo: on or off expected");
            } else if (what == "vfe") {
                if (numbers(2, 1) && in_range(n[0], 0, 100, "speed")) c.vfe_margin_kt = n[0];
            } else if (what == "hold") {
                if (numbers(2, 2) && in_range(n[0], 0, 10000, "altitude") && in_range(n[1], 0, 100, "speed"))
                    c.hold_ft = n[0], c.hold_kt = n[1];
            } else {
                fail("expect: sequenced, xtk, cruise, tod, constraints, floors, vmo, vfe or hold expected");
            }
        } else if (verb == "hold") {
            if (words.size() != 3 || words[1] != "laps") {
                fail("hold: laps and a number expected");
                continue;
            }
            if (numbers(2, 1) && in_range(n[0], 1, 20, "laps")) {
                // The range test comes first, then 2.5 is refused here instead of being cut to 2
                // by the cast.
                if (n[0] != std::floor(n[0])) fail("hold: a whole number of laps expected");
                else f.hold_laps = static_cast<int>(n[0]);
            }
        } else if (verb == "approach") {
            if (words.size() != 4 || words[1] != "ILS") {
                fail("approach: ILS, an airport and a runway expected");
                continue;
            }
            const auto ident = [](const std::string& w, std::size_t lo, std::size_t hi) {
                if (w.size() < lo || w.size() > hi) return false;
                // isalnum is undefined for negative values, hence the cast to unsigned char.
                for (char c : w)
                    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
                return true;
            };
            // 08L passes and L08 does not, as a runway must begin with a digit. The length test
            // runs first, so words[3][0] exists.
            if (!ident(words[2], 3, 4) || !ident(words[3], 2, 3) || !std::isdigit(static_cast<unsigned char>(words[3][0]))) {
                fail("approach: an airport (EDDM) and a runway (08L) expected");
                continue;
            }
            f.approach = Approach{words[1], words[2], words[3]};
        } else {
            fail("unknown statement: " + verb);
        }
    }
    // An unclosed quote is not counted as a statement, so the error list is looked at too before
    // the file is called empty. Returning here gives one message instead of the three below.
    if (statements == 0 && out.errors.empty()) {
        out.errors.push_back("the flight file is empty");
        return out;
    }
    // These run even after line errors, so a start line with a bad latitude is reported both there
    // and here.
    if (!f.has_start) out.errors.push_back("no start position");
    if (f.keys.empty()) out.errors.push_back("no key script");
    // An approach brings its own end, the decision height, and so stands in for an end statement.
    if (f.ends.empty() && !f.approach) out.errors.push_back("no end condition");
    return out;
}

}  // namespace fly
