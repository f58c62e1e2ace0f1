#pragma once
// Flight logs and folders of the tests' own, written with the tool's writer.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/tripsheet/sked_types.h"

namespace tripsheet::test {

namespace fs = std::filesystem;

// A complete log: SID "HMM1K", STAR "LBE1A", legs R15 OSN / DCT WSR,
// alternates EDDW, EDDV, EDHL and EDXX, FL180, reserve 1000 kg, taxi
// 100 kg, trip fuel 1300 kg, three waypoints (one heading -90).
TFlightLog MakeLog(std::string dep = "EDLW", std::string arr = "EDDH", std::string aircraft = "ATR 72-500");

TAirport MakeAirport(std::string icao, std::string name);

// The airports the sample logs name (EDXX is left out on purpose).
std::vector<TAirport> SampleAirports();

// A folder removed with the object.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    fs::path path;
    void write(const std::string& name, const std::string& bytes) const;
};

}  // namespace tripsheet::test
