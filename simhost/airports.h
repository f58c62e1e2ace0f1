#pragma once
// The world's airports as the simulator knows them: every airport of the
// navigation database the build lays out (the airport and runway files of
// the FMC program's Data folder), with its reference point, elevation and
// runways (threshold, true heading, length, the ILS serving that end).
// The stand-in starts the aircraft at one of them, draws them on its GPS
// map, and the flight runner checks that a flight starts on a runway.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

struct Runway {
    std::string ident;          // as the database names it ("05"; "RW05" in older data)
    double lat = 0, lon = 0;    // threshold, degrees (east positive)
    double heading = 0;         // degrees true, towards the far end
    double length_ft = 0;
    double ils_mhz = 0;         // 0: no ILS
    double ils_course = 0;      // the localiser's front course
    // The far end of the runway (the threshold moved along its heading by its length).
    std::pair<double, double> far_end() const;
};

struct Airport {
    std::string icao;
    double lat = 0, lon = 0;  // reference point
    double elevation_ft = 0;
    std::vector<Runway> runways;
    // A runway by its ident, with or without the "RW" ("05", "RW05", any case).
    const Runway* runway(std::string_view ident) const;
};

class AirportTable {
public:
    AirportTable() = default;
    // From the bytes of the airport file and the runway file.
    AirportTable(std::span<const std::uint8_t> airports, std::span<const std::uint8_t> runways);
    // The table of a laid-out simulator root (empty when its files are
    // missing), read once a process per root.
    static std::shared_ptr<const AirportTable> load(const std::filesystem::path& simroot);

    const std::vector<Airport>& airports() const { return airports_; }
    // Records left out for a position off the earth (an airport with its
    // runways, or one runway).
    std::size_t skipped() const { return skipped_; }
    bool empty() const { return airports_.empty(); }
    // An airport by its ICAO ident (any case); null when unknown.
    const Airport* find(std::string_view icao) const;
    // The airports whose reference point lies within `nm` of a position.
    std::vector<const Airport*> near(double lat, double lon, double nm) const;
    // The runway ("EDDH 05") a position lies on: within `margin_nm` of a
    // threshold, or of the centre line between the threshold and the far end.
    std::optional<std::string> runway_at(double lat, double lon, double margin_nm) const;

private:
    std::vector<Airport> airports_;  // in the file's order (by ident)
    std::size_t skipped_ = 0;
};

// The FMC program's Data folder under a simulator root, and its airport and
// runway files.
std::filesystem::path navdata_folder(const std::filesystem::path& simroot);
std::filesystem::path airport_file(const std::filesystem::path& simroot);
std::filesystem::path runway_file(const std::filesystem::path& simroot);

}  // namespace simhost
