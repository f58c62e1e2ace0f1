#pragma once
// The load record of the editor and everything computed from it: model
// defaults, the weights with their label texts, the seat fills, and the
// station loads a save writes.  No windows here.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/paxcargo/model_table.h"

namespace paxcargo {

struct TACConfig {
    double DOW = 0;   // kg
    double PCW = 0;   // kg
    double ZFW = 0;   // kg
    double MTOW = 0;  // kg
    double MFW = 0;   // kg
    std::int32_t PaxWeight = 0;
    std::int32_t Crew = 0;
    std::int32_t FAFront = 0;
    std::int32_t FARear = 0;
    std::array<std::array<bool, kMaxSeats>, kMaxRows> Seats{};  // [row - 1][seat - 1]
    std::int32_t CargoFwd = 0;
    std::int32_t CargoAft = 0;
    std::int32_t CargoAft2 = 0;

    bool& seat(int row, int s) { return Seats[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(s - 1)]; }
    bool seat(int row, int s) const {
        return Seats[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(s - 1)];
    }
};

// Pounds and kilograms with the factor 0.45359 in extended precision,
// rounded to whole numbers, halves to the even neighbour.
double PoundsToKilograms(long double pounds);
double KilogramsToPounds(long double kilograms);

// The defaults of a model into the record (MTOW, unit weight, crew,
// attendants, holds), every seat cleared.
void ApplyModelDefaults(TACConfig& c, const ModelSpec& m);
// Brings every counter value of the record into the model's ranges.
void ClampToCounters(TACConfig& c, const ModelSpec& m);
// Clears the flags of the map's blank positions, and of every position
// beyond the map (a load file may hold flags there that no station takes).
void ClearBlockedSeats(TACConfig& c, const ModelSpec& m);

// Fills over the whole grid of the model (blank positions included).
// `random_below(n)` gives a whole number from 0 to n - 1.
using RandomSource = std::function<int(int)>;
void FillRandom(TACConfig& c, const ModelSpec& m, const RandomSource& random_below);
void FillFull(TACConfig& c, const ModelSpec& m);
void FillEmpty(TACConfig& c, const ModelSpec& m);

// Occupied usable positions of one row / of the whole map.
int OccupiedInRow(const TACConfig& c, const ModelSpec& m, int row);
int OccupiedSeats(const TACConfig& c);

enum class Tint { normal, green, red };

// Every text the window shows for the weights.
struct WeightTexts {
    std::string lDOWLbs, lPax, lFwd, lAft, lAft2;  // "(= 185 lbs)"
    std::string lCrew, lFAFront, lFARear;          // "= 168 kg / 370 lbs"
    std::string lPaxe;                             // "46 Passengers on board"
    std::string lDOW, lPCW, lZFW, lMTOW, lMFW;     // "11199 kg / 24690 lbs"
    Tint zfw = Tint::green;
    Tint mfw = Tint::green;
};

// Clears the blank positions, recomputes PCW, ZFW and MFW, and gives the
// texts.  The crew weighs 84 kg each on the cargo models.
WeightTexts UpdateWeights(TACConfig& c, const ModelSpec& m);

// The question a save asks first when the load is past the model's limit
// (ZFW above MTOW, the maximum fuel weight below 0: the two labels drawn
// red); empty when it is within.
std::string OverLimitQuestion(const TACConfig& c);

// One station load of a save: "station_load.<station>" gets `pounds`.
struct StationLoad {
    int station;
    double pounds;
};
// The station loads of a save in the order written: crew, attendants and
// holds, then one station per seat-map row.
std::vector<StationLoad> SaveStations(const TACConfig& c, const ModelSpec& m);

}  // namespace paxcargo
