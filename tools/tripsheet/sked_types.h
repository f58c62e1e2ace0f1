#pragma once
// The records of the airport and flight-log files as value types.  Each
// LoadFromStream reads the record's tag and, when it is the record's own,
// its fields; a wrong tag or a short file fails the stream and returns false.
// Texts are Windows-1252 bytes as the files hold them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tripsheet/stream_utils.h"

namespace tripsheet {

// Smallest stored sizes of the records (every text empty, every list empty),
// the bound of the counts read before them.
inline constexpr std::size_t kAirportMinBytes = 5 + 4 * 4;
inline constexpr std::size_t kAlternateMinBytes = 5 + 4 + 5 * 4;
inline constexpr std::size_t kTripInfoMinBytes = 5 + 6 * 4;
inline constexpr std::size_t kRouteLegMinBytes = 5 + 4 + 4 + 2 * 4;
inline constexpr std::size_t kWaypointMinBytes = 5 + 4 + 4 + 4 + 4 * 4 + 14 * 4;
inline constexpr std::size_t kFlightLogMinBytes =
    5 + 4 + 4 + 3 * 4 + 4 + 4 * kAlternateMinBytes + 4 * 4 + 4 + 4 + 7 * kTripInfoMinBytes + 4 + 4;

struct TAirport {
    std::string first_text;   // copied into the logs, not shown
    std::string icao;
    std::string second_text;  // copied into the logs, not shown
    std::string name;

    bool LoadFromStream(Stream& stream);
};

struct TAlternate {
    TAirport airport;  // only the code until the names are merged
    std::int32_t heading = 0;   // degrees
    std::int32_t distance = 0;  // nautical miles
    std::int32_t time = 0;      // minutes
    std::int32_t fuel = 0;      // kilograms
    std::int32_t unused = 0;

    bool LoadFromStream(Stream& stream);
};

struct TRouteLeg {
    std::string first_text;   // the fix the leg ends at
    std::string second_text;  // the airway (or DCT) that leads there
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;

    bool LoadFromStream(Stream& stream);
};

struct TTripInfo {
    std::array<std::int32_t, 6> values{};

    bool LoadFromStream(Stream& stream);
};

struct TWaypoint {
    std::string ident;
    std::uint8_t fix_type = 0;  // 0 airport, 1 VOR, 2 NDB, 3 intersection
    std::string frequency;
    std::int32_t heading = 0;  // degrees, may be negative
    std::int32_t distance = 0;
    std::int32_t distance_to_go = 0;
    std::int32_t true_airspeed = 0;  // knots
    std::array<std::int32_t, 7> firsts{};
    std::array<std::int32_t, 7> seconds{};

    bool LoadFromStream(Stream& stream);
};

class TFlightLog {
public:
    TAirport departure;  // only the codes until the names are merged
    TAirport arrival;
    std::int32_t unused = 0;
    std::int32_t departure_elevation = 0;  // feet
    std::int32_t arrival_elevation = 0;
    std::string aircraft;
    std::array<TAlternate, 4> alternates{};  // Alternates 1 to 4
    std::int32_t reserve_fuel = 0;  // kilograms
    std::int32_t reserve_time = 0;  // minutes
    std::int32_t taxi_fuel = 0;     // kilograms
    std::int32_t flight_level = 0;  // hundreds of feet
    std::string sid;   // empty: no SID
    std::string star;  // "DCT": no STAR
    std::array<TTripInfo, 7> trips{};  // TripInfo 1 to 7
    std::vector<TRouteLeg> route_legs;
    std::vector<TWaypoint> waypoints;

    // Reads one FLOG record; false when any part of it could not be read
    // (the stream then tells where).
    bool LoadFromStream(Stream& stream);

    // The alternate / trip record of index 1 to 4 / 1 to 7; another index
    // shows an error and gives element 1.
    const TAlternate& GetAlternates(int index) const;
    const TTripInfo& GetTripInfo(int index) const;

    // The trip fuel in kilograms: the fourth value of trip record 4.
    std::int32_t trip_fuel() const { return trips[3].values[3]; }
};

}  // namespace tripsheet
