#pragma once
// The planner's rules and texts without any window: the aircraft type of a
// log, pounds from kilograms, the search, and every value the log dialog and
// the print page show.  Texts are Windows-1252 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tripsheet/log_files.h"

namespace tripsheet {

inline constexpr const char* kAll = "<Alle/all>";

// The aircraft list in its order (index 0 is "<Alle/all>").
const std::array<const char*, 11>& AircraftItems();

// The list index of a log's aircraft text: the first key it begins with
// (upper-cased), -1 for none.
int AircraftTypeIndex(std::string_view aircraft);
inline int AircraftTypeIndex(const TFlightLog& log) { return AircraftTypeIndex(log.aircraft); }

// Pounds from kilograms (/ 0.454), halves to even.
std::int64_t KgToLbs(std::int64_t kilograms);

// The search: a null airport or an aircraft index of 0 matches every log.
struct SearchQuery {
    const TAirport* departure = nullptr;
    const TAirport* arrival = nullptr;
    int aircraft_index = 0;
};
// The positions of the matching logs, in list order.
std::vector<std::size_t> SearchLogs(const FlightLogList& logs, const SearchQuery& query);

// The four input errors of the search (two lines joined by a carriage return).
inline constexpr const char* kNoDeparture = "Kein Abflughafen ausgew\xe4hlt!\rNo departure airport selected!";
inline constexpr const char* kNoArrival = "Kein Zielflughafen ausgew\xe4hlt!\rNo arrival airport selected!";
inline constexpr const char* kSameAirports =
    "Ab- und Zielflughafen sind identisch!\rDeparture and arrival airports are the same!";
inline constexpr const char* kNoAircraft = "Kein Flugzeugtyp ausgew\xe4hlt!\rNo aircraft type selected!";

// Texts of single values.
std::string AlternateAirportText(const TAirport& airport);  // the code alone without a name
std::string HeadingText(std::int32_t heading);              // "270 deg" for -90
// An alternate's heading as stored: only the waypoints' headings are turned
// into 0..359, so "-90 deg" for -90 (dialog and print page alike).
std::string AlternateHeadingText(std::int32_t heading);
std::string FlightLevelText(std::int32_t level);            // "FL180 = 18000ft"
std::string StarText(std::string_view star);                // "n/a" for "DCT"
std::string FixTypeText(std::uint8_t type);                 // "Airport", "VOR", "NDB", "Intersection"
// The route string: departure, the SID when there is one, each leg's second
// and first text, the STAR unless empty or "n/a", the arrival.
std::string RouteString(const TFlightLog& log, std::string_view sid, std::string_view star_shown);

// Everything the dialog and the print page show of one log.
struct LogTexts {
    std::string departure, arrival;  // listed texts
    std::string departure_elevation, arrival_elevation;
    std::string aircraft;
    std::array<std::array<std::string, 6>, 4> alternates;  // the six columns
    std::string reserve_fuel, reserve_time, taxi_fuel, trip_fuel, min_takeoff_fuel;
    std::string flight_level;
    std::string sid, star;
    std::vector<std::array<std::string, 7>> waypoints;  // the seven columns
    std::string route;
};
LogTexts MakeLogTexts(const TFlightLog& log);

}  // namespace tripsheet
