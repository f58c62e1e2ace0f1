#include "tools/tripsheet/tests/fixture.h"

#include <atomic>
#include <unistd.h>

#include "tools/tripsheet/log_writer.h"

namespace tripsheet::test {

TAirport MakeAirport(std::string icao, std::string name) {
    return {"Germany", std::move(icao), "EU", std::move(name)};
}

std::vector<TAirport> SampleAirports() {
    return {MakeAirport("EDLW", "Dortmund-Wickede"), MakeAirport("EDDH", "Hamburg"),
            MakeAirport("EDDW", "Bremen"),          MakeAirport("EDDV", "Hannover"),
            MakeAirport("EDHL", "L\xfc" "beck"),     MakeAirport("EDDM", "M\xfcnchen")};
}

TFlightLog MakeLog(std::string dep, std::string arr, std::string aircraft) {
    TFlightLog log;
    log.departure.icao = std::move(dep);
    log.arrival.icao = std::move(arr);
    log.unused = 7;
    log.departure_elevation = 425;
    log.arrival_elevation = 53;
    log.aircraft = std::move(aircraft);
    const char* codes[] = {"EDDW", "EDDV", "EDHL", "EDXX"};
    for (int i = 0; i < 4; ++i) {
        TAlternate& a = log.alternates[static_cast<std::size_t>(i)];
        a.airport.icao = codes[i];
        a.heading = -90 + 30 * i;
        a.distance = 50 + i;
        a.time = 15 + i;
        a.fuel = 400 + i;
    }
    log.reserve_fuel = 1000;
    log.reserve_time = 45;
    log.taxi_fuel = 100;
    log.flight_level = 180;
    log.sid = "HMM1K";
    log.star = "LBE1A";
    for (int i = 0; i < 7; ++i) log.trips[static_cast<std::size_t>(i)].values = {i, i, i, 10 * i, i, i};
    log.trips[3].values[3] = 1300;
    log.route_legs = {{"OSN", "R15", 1, 2}, {"WSR", "DCT", 3, 4}};
    TWaypoint p;
    p.ident = "DOR";
    p.fix_type = 1;
    p.frequency = "108.65";
    p.heading = -90;
    p.distance = 10;
    p.distance_to_go = 180;
    p.true_airspeed = 250;
    log.waypoints.push_back(p);
    p.ident = "DWI";
    p.fix_type = 2;
    p.frequency = "357";
    p.heading = 15;
    log.waypoints.push_back(p);
    p.ident = "EDDH";
    p.fix_type = 0;
    p.frequency = "";
    p.heading = 360;
    log.waypoints.push_back(p);
    return log;
}

TempFolder::TempFolder() {
    static std::atomic<int> serial{0};
    path = fs::temp_directory_path() /
           ("tripsheet-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(path);
    fs::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const { SaveBytes(path / name, bytes); }

}  // namespace tripsheet::test
