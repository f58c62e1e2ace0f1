#include "tools/tripsheet/log_files.h"

#include <algorithm>
#include <system_error>

#include "platform/winsys/profile.h"

namespace tripsheet {
namespace fs = std::filesystem;
namespace {

// The German words for a stream fault.
std::string german(const Stream& s) {
    const std::string at = " bei Byte " + std::to_string(s.fault_offset());
    switch (s.fault()) {
        case StreamFault::truncated: return "Datei endet vorzeitig" + at;
        case StreamFault::bad_length: return "ung\xfcltige Textl\xe4nge" + at;
        case StreamFault::bad_count: return "ung\xfcltige Anzahl" + at;
        case StreamFault::wrong_tag: return "falsche Satzkennung" + at;
        case StreamFault::none: break;
    }
    return "unlesbar" + at;
}

std::string english(const Stream& s) { return s.fault_text() + " at byte " + std::to_string(s.fault_offset()); }

bool iends_with(const std::string& name, std::string_view tail) {
    return name.size() >= tail.size() && ws::iequal_1252(std::string_view(name).substr(name.size() - tail.size()), tail);
}

// The airport file of the folder: the exact name, else the first name that
// matches it in another letter case.
std::optional<fs::path> find_airport_file(const fs::path& folder) {
    std::error_code ec;
    const fs::path exact = folder / kAirportFileName;
    if (fs::is_regular_file(exact, ec)) return exact;
    std::vector<fs::path> hits;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (ws::iequal_1252(name, kAirportFileName) && it->is_regular_file(ec)) hits.push_back(it->path());
    }
    if (hits.empty()) return std::nullopt;
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

// Reads the file and its magic; false (with the damage noted) when either
// fails.
bool open_file(const fs::path& path, const char* magic, bool airports, Stream& stream, LoadReport& report) {
    DamagedFile damage{path.filename().string(), "", "", 0, 0, airports};
    std::string why;
    auto bytes = ReadWholeFile(path, &why);
    if (!bytes) {
        damage.reason = "the file " + why;
        damage.grund = why == "cannot be read" ? "Datei nicht lesbar" : "Datei zu gro\xdf";
        report.files.push_back(std::move(damage));
        return false;
    }
    stream = Stream(std::move(*bytes));
    std::string tag;
    if (!ReadStreamTag(stream, 8, tag) || tag != magic) {
        damage.reason = std::string(airports ? "not an airport" : "not a flight-log") + " file (magic \"" + tag +
                        "\" where \"" + magic + "\" belongs)";
        damage.grund = std::string("keine ") + (airports ? "Flughafendatei" : "Flugplandatei");
        report.files.push_back(std::move(damage));
        return false;
    }
    return true;
}

}  // namespace

std::string ListedText(const TAirport& airport) { return airport.name + " [" + airport.icao + "]"; }

std::string LoadReport::message() const {
    if (files.empty()) return {};
    std::string text =
        "Nicht alle Dateien konnten vollst\xe4ndig gelesen werden.\r"
        "Not every file could be read in full.";
    for (const DamagedFile& f : files) {
        const std::string what_de = f.airports ? " Flugh\xe4" "fen" : " Flugpl\xe4ne";
        const std::string what_en = f.airports ? " airports" : " flight logs";
        std::string kept_de = std::to_string(f.kept), kept_en = std::to_string(f.kept);
        if (f.listed > 0) {
            kept_de += " von " + std::to_string(f.listed);
            kept_en += " of " + std::to_string(f.listed);
        }
        text += "\r\r" + f.name + ":\r" + f.grund + "; " + kept_de + what_de + " \xfc" "bernommen.\r" + f.reason +
                "; " + kept_en + what_en + " kept.";
    }
    return text;
}

bool LoadAirports(const fs::path& folder, AirportList& airports, LoadReport& report) {
    const auto path = find_airport_file(folder);
    if (!path) return false;
    airports.clear();
    Stream s;
    if (!open_file(*path, kAirportMagic, true, s, report)) return false;
    std::int32_t count = 0;
    bool complete = ReadStreamCount(s, kAirportMinBytes, count);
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
        report.files.push_back({path->filename().string(), english(s), german(s), airports.size(),
                                static_cast<std::size_t>(count), true});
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
        for (std::int32_t i = 0; complete && i < count; ++i) {
            TFlightLog log;
            if (!log.LoadFromStream(s)) {
                complete = false;
                break;
            }
            logs.push_back(std::move(log));
            ++kept;
        }
        if (!complete)
            report.files.push_back(
                {path.filename().string(), english(s), german(s), kept, static_cast<std::size_t>(count), false});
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

}  // namespace tripsheet
