#include "tools/tripsheet/log_files.h"

#include <algorithm>
#include <system_error>

#include "platform/winsys/name_text.h"
#include "platform/winsys/profile.h"

namespace tripsheet {
namespace fs = std::filesystem;
namespace {

// What a failed stream says of its file.
DamagedFile::Kind kind_of(const Stream& s) {
    return s.fault() == StreamFault::truncated ? DamagedFile::Kind::cut_short : DamagedFile::Kind::damaged;
}

std::string detail(const Stream& s) { return s.fault_text() + " at byte " + std::to_string(s.fault_offset()); }

// The figures a log shows and adds up, each within what a flight can have;
// a log with one outside is refused whole (its sums would be nonsense or
// overflow).
struct Figure {
    const char* name;
    std::int32_t low, high;
};
constexpr Figure kElevation{"elevation", -2'000, 30'000}, kFuel{"fuel", 0, 1'000'000}, kTime{"time", 0, 100'000},
    kLevel{"flight level", 0, 1'000}, kHeading{"heading", -360, 720}, kDistance{"distance", 0, 25'000},
    kSpeed{"true airspeed", 0, 2'000}, kFixType{"fix type", 0, 3};

std::string figure_refusal(const TFlightLog& log) {
    std::string why;
    const auto check = [&why](const std::string& where, const Figure& f, std::int32_t v) {
        if (why.empty() && (v < f.low || v > f.high))
            why = where + f.name + " " + std::to_string(v) + " out of range " + std::to_string(f.low) + " to " +
                  std::to_string(f.high);
    };
    check("departure ", kElevation, log.departure_elevation);
    check("arrival ", kElevation, log.arrival_elevation);
    for (std::size_t i = 0; i < log.alternates.size(); ++i) {
        const TAlternate& a = log.alternates[i];
        const std::string where = "alternate " + std::to_string(i + 1) + " ";
        check(where, kHeading, a.heading);
        check(where, kDistance, a.distance);
        check(where, kTime, a.time);
        check(where, kFuel, a.fuel);
    }
    check("reserve ", kFuel, log.reserve_fuel);
    check("reserve ", kTime, log.reserve_time);
    check("taxi ", kFuel, log.taxi_fuel);
    check("", kLevel, log.flight_level);
    check("trip ", kFuel, log.trip_fuel());
    for (std::size_t i = 0; i < log.waypoints.size(); ++i) {
        const TWaypoint& w = log.waypoints[i];
        const std::string where = "waypoint " + std::to_string(i + 1) + " ";
        check(where, kFixType, w.fix_type);
        check(where, kHeading, w.heading);
        check(where, kDistance, w.distance);
        check(where + "to go ", kDistance, w.distance_to_go);
        check(where, kSpeed, w.true_airspeed);
    }
    return why;
}

bool iends_with(const std::string& name, std::string_view tail) {
    return name.size() >= tail.size() && ws::iequal_1252(std::string_view(name).substr(name.size() - tail.size()), tail);
}

// The airport file of the folder: the exact name, else the first name that
// matches it in another letter case.  Whatever lies there is found (a
// folder, a FIFO or a device too): the reader refuses it with the reason,
// rather than the file being told missing.
std::optional<fs::path> find_airport_file(const fs::path& folder) {
    std::error_code ec;
    const fs::path exact = folder / kAirportFileName;
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    std::vector<fs::path> hits;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (ws::iequal_1252(name, kAirportFileName)) hits.push_back(it->path());
    }
    if (hits.empty()) return std::nullopt;
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

// Reads the file and its magic; false (with the damage noted) when either
// fails.
bool open_file(const fs::path& path, const char* magic, bool airports, Stream& stream, LoadReport& report) {
    DamagedFile damage{ws::path_text(path.filename()), DamagedFile::Kind::unreadable, "", 0, 0, airports,
                       ws::path_text(path)};
    std::string why;
    auto bytes = ReadWholeFile(path, &why);
    if (!bytes) {
        damage.detail = "the file " + why;
        report.files.push_back(std::move(damage));
        return false;
    }
    stream = Stream(std::move(*bytes));
    std::string tag;
    if (!ReadStreamTag(stream, 8, tag) || tag != magic) {
        damage.kind = DamagedFile::Kind::wrong_kind;
        damage.detail = "magic \"" + tag + "\" where \"" + magic + "\" belongs";
        report.files.push_back(std::move(damage));
        return false;
    }
    return true;
}

// "3 von 5 Flugpl\xe4nen wurden gelesen." and its English twin.
std::pair<std::string, std::string> what_was_read(const DamagedFile& f) {
    if (f.kept == 0)
        return f.airports ? std::pair<std::string, std::string>{"Kein Flughafen daraus wurde gelesen.",
                                                                "None of its airports could be read."}
                          : std::pair<std::string, std::string>{"Kein Flugplan daraus wurde gelesen.",
                                                                "None of its flight logs could be read."};
    const bool one = f.kept == 1;
    const std::string n = std::to_string(f.kept);
    if (f.listed > 0) {
        const std::string of = std::to_string(f.listed);
        return {n + " von " + of + (f.airports ? " Flugh\xe4" "fen" : " Flugpl\xe4nen") +
                    (one ? " wurde gelesen." : " wurden gelesen."),
                n + " of its " + of + (f.airports ? " airports" : " flight logs") + (one ? " was read." : " were read.")};
    }
    return {n + (f.airports ? (one ? " Flughafen" : " Flugh\xe4" "fen") : (one ? " Flugplan" : " Flugpl\xe4ne")) +
                (one ? " wurde gelesen." : " wurden gelesen."),
            n + (f.airports ? (one ? " airport" : " airports") : (one ? " flight log" : " flight logs")) +
                (one ? " was read." : " were read.")};
}

}  // namespace

std::string ListedText(const TAirport& airport) { return airport.name + " [" + airport.icao + "]"; }

std::string LoadReport::message() const {
    if (files.empty()) return {};
    std::string text =
        "Nicht alle Dateien konnten vollst\xe4ndig gelesen werden.\r"
        "Not every file could be read in full.";
    for (const DamagedFile& f : files) {
        const std::string quoted = "\"" + f.name + "\"";
        std::string de = "Die Datei " + quoted, en = "The file " + quoted;
        switch (f.kind) {
            case DamagedFile::Kind::damaged:
                de += " ist besch\xe4" "digt.";
                en += " is damaged.";
                break;
            case DamagedFile::Kind::cut_short:
                de += " ist unvollst\xe4ndig: sie endet vorzeitig.";
                en += " is cut short.";
                break;
            case DamagedFile::Kind::wrong_kind:
                de += f.airports ? " ist keine Flughafendatei." : " ist keine Flugplandatei.";
                en += f.airports ? " is no airport file." : " is no flight-log file.";
                break;
            case DamagedFile::Kind::unreadable:
                de += " kann nicht gelesen werden.";
                // The reader's reason, where the detail holds it.
                en += f.detail.starts_with("the file ") ? " cannot be read: it " + f.detail.substr(9) + "."
                                                        : std::string(" cannot be read.");
                break;
        }
        const auto [read_de, read_en] = what_was_read(f);
        text += "\r\r" + de + " " + read_de + "\r" + en + " " + read_en;
    }
    return text;
}

std::vector<std::string> LoadReport::log_lines() const {
    std::vector<std::string> lines;
    for (const DamagedFile& f : files)
        lines.push_back(f.path + ": " + f.detail + "; " + std::to_string(f.kept) +
                        (f.listed > 0 ? " of " + std::to_string(f.listed) : std::string()) +
                        (f.airports ? " airports" : " flight logs") + " read");
    return lines;
}

bool LoadAirports(const fs::path& folder, AirportList& airports, LoadReport& report) {
    const auto path = find_airport_file(folder);
    if (!path) return false;
    airports.clear();
    Stream s;
    if (!open_file(*path, kAirportMagic, true, s, report)) return false;
    std::int32_t count = 0;
    bool complete = ReadStreamCount(s, kAirportMinBytes, count);
    const std::size_t listed = complete ? static_cast<std::size_t>(count) : 0;
    for (std::int32_t i = 0; complete && i < count; ++i) {
        TAirport airport;
        if (!airport.LoadFromStream(s)) {
            complete = false;
            break;
        }
        std::string text = ListedText(airport);
        airports.push_back({std::move(text), std::move(airport)});
    }
    if (!complete)
        report.files.push_back(
            {ws::path_text(path->filename()), kind_of(s), detail(s), airports.size(), listed, true, ws::path_text(*path)});
    return complete;
}

void LoadFlightLogs(const fs::path& folder, FlightLogList& logs, LoadReport& report) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code type_ec;
        if (name.empty() || name.front() == '.' || !iends_with(name, ".flg") || !it->is_regular_file(type_ec))
            continue;
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });

    for (const fs::path& path : files) {
        Stream s;
        if (!open_file(path, kFlightLogMagic, false, s, report)) continue;
        std::int32_t count = 0;
        std::size_t kept = 0;
        bool complete = ReadStreamCount(s, kFlightLogMinBytes, count);
        const std::size_t listed = complete ? static_cast<std::size_t>(count) : 0;
        std::string refused;  // the first log refused for a figure, the file read on
        for (std::int32_t i = 0; complete && i < count; ++i) {
            TFlightLog log;
            const std::size_t start = s.position();
            if (!log.LoadFromStream(s)) {
                complete = false;
                break;
            }
            if (const std::string why = figure_refusal(log); !why.empty()) {
                if (refused.empty())
                    refused = "flight log " + std::to_string(i + 1) + " at byte " + std::to_string(start) + ": " + why;
                continue;
            }
            logs.push_back(std::move(log));
            ++kept;
        }
        if (!complete || !refused.empty())
            report.files.push_back({ws::path_text(path.filename()), complete ? DamagedFile::Kind::damaged : kind_of(s),
                                    complete ? refused : detail(s), kept, listed, false, ws::path_text(path)});
    }
}

void MergeAirportNames(const AirportList& airports, FlightLogList& logs) {
    const auto merge = [](const TAirport& from, TAirport& into) {
        if (from.icao != into.icao) return;
        into.first_text = from.first_text;
        into.name = from.name;
        into.second_text = from.second_text;
    };
    for (TFlightLog& log : logs) {
        for (const ListedAirport& listed : airports) {
            merge(listed.airport, log.departure);
            merge(listed.airport, log.arrival);
            for (TAlternate& a : log.alternates) merge(listed.airport, a.airport);
        }
    }
}

std::string MissingDataText(const fs::path& current_folder, const fs::path& program_folder, bool no_airports,
                            bool no_logs) {
    std::string de, en;
    if (no_airports) {
        const std::string where = "\"" + ws::path_text(current_folder) + "\"";
        de += std::string("Die Flughafendatei ") + kAirportFileName + " fehlt im aktuellen Ordner " + where +
              ": die Flughafenlisten bleiben leer.";
        en += std::string("The airport file ") + kAirportFileName + " is not in the current folder " + where +
              ": the airport lists stay empty.";
        std::error_code ec;
        if (!fs::equivalent(current_folder, program_folder, ec) && find_airport_file(program_folder)) {
            de += " Tripsheet aus seinem eigenen Ordner \"" + ws::path_text(program_folder) + "\" starten.";
            en += " Start Tripsheet from its own folder \"" + ws::path_text(program_folder) + "\".";
        }
    }
    if (no_logs) {
        const std::string where = "\"" + ws::path_text(program_folder) + "\"";
        de += std::string(de.empty() ? "" : "\r") + "Keine Flugplandatei (*.flg) im Programmordner " + where + ".";
        en += std::string(en.empty() ? "" : "\r") + "No flight-log file (*.flg) in the program folder " + where + ".";
    }
    return de.empty() ? std::string() : de + "\r\r" + en;
}

}  // namespace tripsheet
