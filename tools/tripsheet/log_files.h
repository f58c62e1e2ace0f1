#pragma once
// Loading the airport file and the flight-log files, and the merge of the
// airport names into the logs.
//
// A damaged file never hides the others: a flight-log file with another
// magic is skipped; one that breaks off (short, a wrong record tag, a length
// or count the file cannot hold) keeps the logs read before the damage, drops
// the damaged one and the rest of that file, and the next file is read.  Each
// file not read in full is named in the LoadReport.  A missing airport file
// is no damage.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/tripsheet/sked_types.h"

namespace tripsheet {

inline constexpr const char* kAirportFileName = "TRIPSHEET.APT";
inline constexpr const char* kAirportMagic = "ARPT0100";
inline constexpr const char* kFlightLogMagic = "FLOG0100";

// An airport as listed: name + " [" + ICAO + "]".
struct ListedAirport {
    std::string text;
    TAirport airport;
};
using AirportList = std::vector<ListedAirport>;
using FlightLogList = std::vector<TFlightLog>;

// One file not read in full.
struct DamagedFile {
    enum class Kind {
        damaged,     // a record or value that cannot be right
        cut_short,   // the file ends inside a record
        wrong_kind,  // another magic: no airport / flight-log file at all
        unreadable,  // the file could not be read
    };
    std::string name;         // the file name, without the folder (program text)
    Kind kind = Kind::damaged;
    std::string detail;       // for the log: "a count of 7 where at most 0 fit at byte 1749"
                              // (unreadable: "the file " and the reader's reason)
    std::size_t kept = 0;     // records taken from it
    std::size_t listed = 0;   // records its header announced (0 when unknown)
    bool airports = false;    // the airport file (else a flight-log file)
    std::string path;         // the whole path, for the log
};

struct LoadReport {
    std::vector<DamagedFile> files;
    bool empty() const { return files.empty(); }
    // The one message for the user naming every damaged file, German and
    // English (Windows-1252, lines joined by carriage returns): which file,
    // that it is damaged, cut short or of another kind, and what of it was
    // still read.  Empty without damage.
    std::string message() const;
    // One line per damaged file with the reader's detail, for the log.
    std::vector<std::string> log_lines() const;
};

// The airport file of `folder` (the name in any letter case).  Without one
// the list stays as it was and false is returned; with one the list is
// emptied and filled from it, true when the file was read in full.
bool LoadAirports(const std::filesystem::path& folder, AirportList& airports, LoadReport& report);

// The error box's text when the planner starts without its data: no
// airport file in `current_folder` (`no_airports`), no flight-log file in
// `program_folder` (`no_logs`).  German and English (Windows-1252, lines
// joined by carriage returns), each folder named; empty when neither.
std::string MissingDataText(const std::filesystem::path& current_folder, const std::filesystem::path& program_folder,
                            bool no_airports, bool no_logs);

// Appends the logs of every "*.flg" file of `folder` (any letter case,
// regular files whose names do not begin with ".", in name order).
void LoadFlightLogs(const std::filesystem::path& folder, FlightLogList& logs, LoadReport& report);

// Copies the texts of each listed airport into the logs' airports of the
// same code (exact comparison), later list entries over earlier ones.
void MergeAirportNames(const AirportList& airports, FlightLogList& logs);

// The text an airport is listed under.
std::string ListedText(const TAirport& airport);

}  // namespace tripsheet
