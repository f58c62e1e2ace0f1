#include "tools/tripsheet/log_writer.h"

#include <fstream>

#include "tools/tripsheet/log_files.h"

namespace tripsheet {

void StreamWriter::integer(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((u >> (8 * i)) & 0xFF);
}

void StreamWriter::string(std::string_view text) {
    integer(static_cast<std::int32_t>(text.size() + 1));
    bytes_ += text;
    bytes_ += '\0';
}

void StreamWriter::tag(std::string_view text) {
    bytes_ += text;
    bytes_ += '\0';
}

void WriteRecord(StreamWriter& w, const TAirport& a) {
    w.tag("ARPT");
    w.string(a.first_text);
    w.string(a.icao);
    w.string(a.second_text);
    w.string(a.name);
}

void WriteRecord(StreamWriter& w, const TAlternate& a) {
    w.tag("ALTN");
    w.string(a.airport.icao);
    for (std::int32_t v : {a.heading, a.distance, a.time, a.fuel, a.unused}) w.integer(v);
}

void WriteRecord(StreamWriter& w, const TRouteLeg& leg) {
    w.tag("RLEG");
    w.string(leg.first_text);
    w.string(leg.second_text);
    w.integer(leg.value1);
    w.integer(leg.value2);
}

void WriteRecord(StreamWriter& w, const TTripInfo& trip) {
    w.tag("TRIP");
    for (std::int32_t v : trip.values) w.integer(v);
}

void WriteRecord(StreamWriter& w, const TWaypoint& p) {
    w.tag("WPNT");
    w.string(p.ident);
    w.integer(p.fix_type);
    w.string(p.frequency);
    for (std::int32_t v : {p.heading, p.distance, p.distance_to_go, p.true_airspeed}) w.integer(v);
    for (int i = 0; i < 7; ++i) {
        w.integer(p.firsts[i]);
        w.integer(p.seconds[i]);
    }
}

void WriteRecord(StreamWriter& w, const TFlightLog& log) {
    w.tag("FLOG");
    w.string(log.departure.icao);
    w.string(log.arrival.icao);
    for (std::int32_t v : {log.unused, log.departure_elevation, log.arrival_elevation}) w.integer(v);
    w.string(log.aircraft);
    for (const TAlternate& a : log.alternates) WriteRecord(w, a);
    for (std::int32_t v : {log.reserve_fuel, log.reserve_time, log.taxi_fuel, log.flight_level}) w.integer(v);
    w.string(log.sid);
    w.string(log.star);
    for (const TTripInfo& t : log.trips) WriteRecord(w, t);
    w.integer(static_cast<std::int32_t>(log.route_legs.size()));
    for (const TRouteLeg& leg : log.route_legs) WriteRecord(w, leg);
    w.integer(static_cast<std::int32_t>(log.waypoints.size()));
    for (const TWaypoint& p : log.waypoints) WriteRecord(w, p);
}

std::string FlightLogBytes(const TFlightLog& log) {
    StreamWriter w;
    WriteRecord(w, log);
    return w.bytes();
}

std::string AirportFileBytes(const std::vector<TAirport>& airports) {
    StreamWriter w;
    w.tag(kAirportMagic);
    w.integer(static_cast<std::int32_t>(airports.size()));
    for (const TAirport& a : airports) WriteRecord(w, a);
    return w.bytes();
}

std::string FlightLogFileBytes(const std::vector<TFlightLog>& logs) {
    StreamWriter w;
    w.tag(kFlightLogMagic);
    w.integer(static_cast<std::int32_t>(logs.size()));
    for (const TFlightLog& log : logs) WriteRecord(w, log);
    return w.bytes();
}

bool SaveBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();  // what is still buffered can fail too
    return !out.fail();
}

}  // namespace tripsheet
