// The flight file and the CDU key script of a drawn flight.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "simhost/fly/gen/flight_gen.h"

namespace fly::gen {

namespace {

std::string restriction_text(const ProcedureLeg& l) {
    char b[64];
    switch (l.restriction) {
        case 'A': std::snprintf(b, sizeof b, "%s at or above %d", l.ident.c_str(), l.alt1); break;
        case 'B': std::snprintf(b, sizeof b, "%s at or below %d", l.ident.c_str(), l.alt1); break;
        case 'T': std::snprintf(b, sizeof b, "%s at %d", l.ident.c_str(), l.alt1); break;
        case 'M': std::snprintf(b, sizeof b, "%s %d to %d", l.ident.c_str(), std::min(l.alt1, l.alt2), std::max(l.alt1, l.alt2)); break;
        default: return l.ident;
    }
    return b;
}

std::string procedure_text(const PickedProcedure& p) {
    std::string s = p.procedure.name + " (" + p.procedure.transition + ", " + p.procedure.runway + "):";
    for (const ProcedureLeg& l : p.procedure.legs) s += " " + restriction_text(l) + ",";
    s.pop_back();
    return s;
}

// The route in words, as the flight file's comment and the key script's
// first line say it.
std::string route_text(const Drawn& d) {
    std::string s;
    if (d.sid) s += "the " + procedure_text(*d.sid) + "; ";
    for (const RouteStep& st : d.steps) s += st.airway.empty() ? "direct " + st.to.ident + "; " : st.airway + " to " + st.to.ident + "; ";
    if (d.star) {
        char b[96];
        std::snprintf(b, sizeof b, "; the approach fix %.1f NM out", d.fix_nm);
        s += "the " + procedure_text(*d.star) + b;
    } else {
        char b[200];
        std::snprintf(b, sizeof b, "a point %.1f NM before the approach fix (%.1f NM out) from which the last leg meets the final course at %.0f degrees from the %s",
                      d.join_leg_nm, d.fix_nm, d.join_deg, d.join_side > 0 ? "right" : "left");
        s += b;
    }
    return s;
}

// Rows of a list of `per_page` entries from row `first` on: NEXT to the
// entry's page, then its key.
void pick_row(std::string& s, int index, int per_page, int first, char side) {
    for (int p = 0; p < index / per_page; ++p) s += "NEXT\n";
    s += std::to_string(index % per_page + first) + side + "\n";
}

}  // namespace

std::string flight_text(const Drawn& d) {
    std::string notes;
    if (d.hold) {
        char h[160];
        std::snprintf(h, sizeof h, "\n# A hold at %s: %s turns, inbound %03d, a minute's legs at 210 kt, %d lap%s.", d.hold_fix.ident.c_str(),
                      d.hold_turns == 'L' ? "left" : "right", d.hold_inbound, d.hold_laps, d.hold_laps == 1 ? "" : "s");
        notes += h;
    }
    if (d.short_hop) notes += "\n# A short hop at the highest level the FMC takes for it: its top of descent met about where the climb ends.";
    for (const std::string& c : d.changes) notes += "\n# Changed from the draw: " + c + ".";
    const std::string route = " " + route_text(d);
    // The comment wrapped at about 100 columns.
    std::string wrapped, line = "#";
    for (std::size_t at = 0; at < route.size();) {
        const std::size_t sp = route.find(' ', at + 1);
        const std::string word = route.substr(at, sp == std::string::npos ? std::string::npos : sp - at);
        if (line.size() + word.size() > 100) wrapped += line + "\n", line = "#";
        line += word;
        at = sp == std::string::npos ? route.size() : sp;
    }
    wrapped += line + "; about " + std::to_string(static_cast<int>(d.route_nm + 0.5)) + " NM.";
    char b[4096];
    std::snprintf(
        b, sizeof b,
        "# Generated (seed %llu, flight %d): %s %s to %s %s in the ATR %s, FL%03d%s, %d %% fuel, a wind of\n"
        "# %.0f kt from %03.0f:\n"
        "%s%s\n"
        "# The ILS: its glide slope at %.2f degrees, its localiser %.1f degrees off the runway's course.\n"
        "aircraft \"%s\"\n"
        "keys %s.cdu\n"
        "start %.8f %.8f %.1f %d\n"
        "fuel %d\n"
        "wind 0 %d %03.0f %.0f\n"
        "autopilot 400\n"
        "approach ILS %s %s\n"
        "limit 7200\n"
        "%s"
        "stall 300\n"
        "expect sequenced ALL\n"
        "expect xtk 0.3\n"
        "%s"
        "expect tod 2\n"
        "expect constraints 100 10\n"
        "expect floors 100\n"
        "expect vfe 10\n"
        "%s",
        static_cast<unsigned long long>(d.seed), d.index, d.origin.icao.c_str(), d.origin_runway.ident.c_str(),
        d.destination.icao.c_str(), d.ils.runway.c_str(), d.model.name, d.cruise_fl,
        d.tod_in_climb ? " (the top of descent met in the climb)" : "", d.fuel_percent, d.wind_kt, d.wind_from, wrapped.c_str(),
        notes.c_str(), d.ils.glide_angle, localiser_offset_deg(d), d.model.folder, d.name.c_str(), d.origin_runway.lat,
        d.origin_runway.lon, d.origin_runway.heading_true, d.origin.elevation_ft, d.fuel_percent, d.cruise_fl * 100 + 2000,
        d.wind_from, d.wind_kt, d.destination.icao.c_str(), d.ils.runway.c_str(),
        d.hold ? ("hold laps " + std::to_string(d.hold_laps) + "\n").c_str() : "",
        // The top of descent met in the climb: the cruise level is not held,
        // the climb's end and the descent are measured from the point.
        d.tod_in_climb ? "" : "expect cruise 100\n", d.hold ? "expect hold 100 10\n" : "");
    return b;
}

std::string cdu_text(const Drawn& d) {
    std::string s;
    const auto line = [&s](const std::string& l) { s += l + "\n"; };
    const auto lines = [&line](std::initializer_list<const char*> ls) {
        for (const char* l : ls) line(l);
    };
    // An entry: typed, put in with its key, and taken: a refusal would
    // leave its message in the scratchpad, where every entry after it is
    // lost, so the script stops on the line that was refused.
    const auto enter = [&line](const std::string& text, const std::string& key) {
        line("type " + text);
        line(key);
        line(std::string(kEntryTaken));
    };
    char b[200];
    std::snprintf(b, sizeof b, "# %s (%s) to %s, runway %s at FL%03d:", d.origin.icao.c_str(), d.origin_runway.ident.c_str(),
                  d.destination.icao.c_str(), d.ils.runway.c_str(), d.cruise_fl);
    line(b);
    line("# " + route_text(d) + ".");
    line("# Every entry is followed by \"" + std::string(kEntryTaken) + "\": the FMC took it.");
    lines({"cycles 2", "INITREF", "6L", "2L"});
    enter(d.origin.icao, "2L");
    line("expect pos_init_complete -1");
    line("RTE");
    enter(d.origin.icao, "1L");
    enter(d.destination.icao, "1R");
    enter("RW" + d.origin_runway.ident, "3L");
    if (d.sid) {
        // DEPARTURES, the runway picked on RTE: the SIDs serving it.
        line("# DEPARTURES: " + d.sid->procedure.name + " and its transition " + d.sid->procedure.transition + ".");
        lines({"DEPARR", "1L"});
        pick_row(s, d.sid->row, 5, 1, 'L');
        pick_row(s, d.sid->transition_row, 4, 2, 'L');
        line("expect dep_proc_name " + d.sid->procedure.name);
        line("expect dep_trans_name " + d.sid->procedure.transition);
        line("RTE");
    }
    // RTE's VIA and TO rows: 4 and 5 of its first page, 1 to 5 of the next
    // ones; the SID fills the first.
    int page = 0;
    for (std::size_t j = 0; j < d.steps.size(); ++j) {
        const int k = static_cast<int>(j) + (d.sid ? 1 : 0);
        const int on = k < 2 ? 0 : 1 + (k - 2) / 5, row = k < 2 ? 4 + k : (k - 2) % 5 + 1;
        for (; page < on; ++page) line("NEXT");
        if (!d.steps[j].airway.empty()) enter(d.steps[j].airway, std::to_string(row) + "L");
        enter(d.steps[j].to.ident, std::to_string(row) + "R");
    }
    lines({"6R", "EXEC", "expect route_executed -1"});
    std::snprintf(b, sizeof b, "# ARRIVALS: runway %s (row %d of the list) with the approach fix %.1f NM out%s.", d.ils.runway.c_str(),
                  d.runway_row + 1, d.fix_nm, d.star ? (", then " + d.star->procedure.name + " and its transition").c_str() : ", no arrival");
    line(b);
    line("DEPARR");
    line("2R");
    pick_row(s, d.runway_row, 5, 1, 'R');
    std::snprintf(b, sizeof b, "%g", d.fix_nm);
    enter(b, "3R");
    if (d.star) {
        pick_row(s, d.star->row, 5, 1, 'L');
        pick_row(s, d.star->transition_row, 4, 2, 'L');
        line("expect arr_proc_name " + d.star->procedure.name);
        line("expect arr_trans_name " + d.star->procedure.transition);
    }
    line("expect arr_rwy_ident " + d.ils.runway);
    lines({"EXEC", "screen arrival"});
    // LEGS: the points before the first discontinuity (the SID's, the RTE
    // entries', the STAR's), then the last leg's start typed into it, and
    // the runway copied into the one after the approach fix.
    int points = 0;
    if (d.sid) points += static_cast<int>(d.sid->procedure.legs.size());
    for (const RouteStep& st : d.steps) points += static_cast<int>(st.points.size());
    if (d.star) points += static_cast<int>(d.star->procedure.legs.size());
    line(d.has_join ? "# LEGS: the point the last leg starts at into the first discontinuity, the runway copied into the second."
                    : "# LEGS: the runway copied into the discontinuity after the approach fix.");
    line("LEGS");
    int on = 0;
    const auto go_to = [&](int index) {
        for (; on < index / 5; ++on) line("NEXT");
        for (; on > index / 5; --on) line("PREV");
    };
    // A discontinuity's box, checked where it is before it is filled.
    const auto box = [&](int index) {
        go_to(index);
        line("expect line " + std::to_string(2 * (index % 5) + 3) + " \u25a1\u25a1\u25a1\u25a1\u25a1");
    };
    if (d.has_join) {
        box(points);
        enter(latlon_text(d.join_lat, d.join_lon), std::to_string(points % 5 + 1) + "L");
        ++points;
    }
    // Now the approach fix at `points`, a box after it, then the runway.
    box(points + 1);
    go_to(points + 2);
    line(std::to_string((points + 2) % 5 + 1) + "L");
    go_to(points + 1);
    line(std::to_string((points + 1) % 5 + 1) + "L");
    line(kEntryTaken);
    lines({"EXEC", "screen legs 1", "INITREF", "6L", "3L"});
    enter(d.model.zfw, "3L");
    enter("1.2", "4L");
    std::snprintf(b, sizeof b, "%03d", d.cruise_fl);
    enter(b, "1R");
    // The standard atmosphere's temperature at the cruise level.
    const int isa = static_cast<int>(std::lround(15 - 2.0 * d.cruise_fl / 10.0));
    std::snprintf(b, sizeof b, "state scratchpad %s%02d", isa < 0 ? "-" : "", std::abs(isa));
    line(b);
    lines({"4R", kEntryTaken, "EXEC", "expect perf_init_complete -1", "expect crz_alt_entered -1", "screen perf init"});
    line("# PERF LIMITS: the ATR's speed limits (VMO 250 kt, MMO 0.55).");
    line("NEXT");
    for (const char* row : {"2", "3", "4"}) {
        enter("180/.40", std::string(row) + "L");
        enter("250/.55", std::string(row) + "R");
    }
    lines({"screen perf limits", "PREV", "6R"});
    enter("15", "1L");
    line("expect oat_entered -1");
    line("# APPROACH REF: the flaps picked and no VREF typed: the crew flies its book's.");
    lines({"INITREF", "6L", "5L", "2R", "screen approach ref"});
    line("# The ATR's speeds: climb at 180 kt, cruise at 210 kt, descend at 240 kt.");
    line("CLB");
    enter("180", "2L");
    lines({"EXEC", "screen climb", "CRZ"});
    enter("210", "2L");
    lines({"EXEC", "screen cruise", "DES"});
    enter("/240", "2L");
    line("EXEC");
    enter("240/9000", "3L");
    line("screen descent");
    if (d.hold) {
        std::snprintf(b, sizeof b, "# HOLD AT %s: %s turns, inbound %03d, 1 minute, 210 kt, executed.", d.hold_fix.ident.c_str(),
                      d.hold_turns == 'L' ? "left" : "right", d.hold_inbound);
        line(b);
        lines({"LEGS", "HOLD"});
        enter(d.hold_fix.ident, "6L");
        enter(std::string(1, d.hold_turns), "2L");
        std::snprintf(b, sizeof b, "%03d", d.hold_inbound);
        enter(b, "3L");
        enter("1", "4L");
        enter("210", "1R");
        lines({"EXEC", "screen rte hold"});
    }
    lines({"cycles 4", "PROG", "screen progress"});
    return s;
}

}  // namespace fly::gen
