#include "tools/tripsheet/sked_types.h"

#include <string>

#include "tools/tripsheet/info_dialogs.h"

namespace tripsheet {
namespace {

bool read_all(Stream& s, std::initializer_list<std::int32_t*> fields) {
    for (std::int32_t* f : fields)
        if (!ReadStreamInteger(s, *f)) return false;
    return true;
}

void index_error(const char* property) {
    // "Invalid index accessing property ...; index 1 is returned."
    ShowError(std::string("Ung\xfcltiger Index bei Zugriff auf Eigenschaft \"") + property +
              "\". Index 1 wird zur\xfc" "ckgegeben.");
}

}  // namespace

bool TAirport::LoadFromStream(Stream& s) {
    return ReadRecordTag(s, "ARPT") && ReadStreamString(s, first_text) && ReadStreamString(s, icao) &&
           ReadStreamString(s, second_text) && ReadStreamString(s, name);
}

bool TAlternate::LoadFromStream(Stream& s) {
    return ReadRecordTag(s, "ALTN") && ReadStreamString(s, airport.icao) &&
           read_all(s, {&heading, &distance, &time, &fuel, &unused});
}

bool TRouteLeg::LoadFromStream(Stream& s) {
    return ReadRecordTag(s, "RLEG") && ReadStreamString(s, first_text) && ReadStreamString(s, second_text) &&
           read_all(s, {&value1, &value2});
}

bool TTripInfo::LoadFromStream(Stream& s) {
    if (!ReadRecordTag(s, "TRIP")) return false;
    for (std::int32_t& v : values)
        if (!ReadStreamInteger(s, v)) return false;
    return true;
}

bool TWaypoint::LoadFromStream(Stream& s) {
    std::int32_t type = 0;
    if (!ReadRecordTag(s, "WPNT") || !ReadStreamString(s, ident) || !ReadStreamInteger(s, type) ||
        !ReadStreamString(s, frequency) || !read_all(s, {&heading, &distance, &distance_to_go, &true_airspeed}))
        return false;
    fix_type = static_cast<std::uint8_t>(type);  // held in one byte
    for (int i = 0; i < 7; ++i)
        if (!ReadStreamInteger(s, firsts[i]) || !ReadStreamInteger(s, seconds[i])) return false;
    return true;
}

bool TFlightLog::LoadFromStream(Stream& s) {
    if (!ReadRecordTag(s, "FLOG") || !ReadStreamString(s, departure.icao) || !ReadStreamString(s, arrival.icao) ||
        !read_all(s, {&unused, &departure_elevation, &arrival_elevation}) || !ReadStreamString(s, aircraft))
        return false;
    for (TAlternate& a : alternates)
        if (!a.LoadFromStream(s)) return false;
    if (!read_all(s, {&reserve_fuel, &reserve_time, &taxi_fuel, &flight_level}) || !ReadStreamString(s, sid) ||
        !ReadStreamString(s, star))
        return false;
    for (TTripInfo& t : trips)
        if (!t.LoadFromStream(s)) return false;

    std::int32_t count = 0;
    route_legs.clear();
    if (!ReadStreamCount(s, kRouteLegMinBytes, count)) return false;
    route_legs.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        if (!route_legs.emplace_back().LoadFromStream(s)) return false;

    waypoints.clear();
    if (!ReadStreamCount(s, kWaypointMinBytes, count)) return false;
    waypoints.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        if (!waypoints.emplace_back().LoadFromStream(s)) return false;
    return true;
}

const TAlternate& TFlightLog::GetAlternates(int index) const {
    if (index < 1 || index > 4) {
        index_error("Alternates");
        index = 1;
    }
    return alternates[static_cast<std::size_t>(index - 1)];
}

const TTripInfo& TFlightLog::GetTripInfo(int index) const {
    if (index < 1 || index > 7) {
        index_error("TripInfo");
        index = 1;
    }
    return trips[static_cast<std::size_t>(index - 1)];
}

}  // namespace tripsheet
