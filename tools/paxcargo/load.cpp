#include "tools/paxcargo/load.h"

#include <cmath>

#include "platform/runtime/number_text.h"

namespace paxcargo {
namespace {

constexpr long double kKgPerPound = 0.45359L;
constexpr int kCargoCrewWeight = 84;

std::string num(double v) { return rt::number_text(v, '.'); }

std::string pounds_label(double kg) { return "(= " + num(KilogramsToPounds(kg)) + " lbs)"; }

std::string both_label(double kg) { return num(kg) + " kg / " + num(KilogramsToPounds(kg)) + " lbs"; }

// "= 168 kg / 370 lbs": the pounds of one person, then multiplied.
std::string people_label(std::int64_t each, std::int64_t count) {
    return "= " + num(static_cast<double>(each * count)) + " kg / " +
           num(KilogramsToPounds(static_cast<long double>(each)) * static_cast<double>(count)) + " lbs";
}

std::int32_t crew_weight(const TACConfig& c, const ModelSpec& m) { return m.cargo ? kCargoCrewWeight : c.PaxWeight; }

}  // namespace

double PoundsToKilograms(long double pounds) { return static_cast<double>(std::nearbyintl(pounds * kKgPerPound)); }

double KilogramsToPounds(long double kilograms) {
    return static_cast<double>(std::nearbyintl(kilograms / kKgPerPound));
}

void ApplyModelDefaults(TACConfig& c, const ModelSpec& m) {
    c.MTOW = m.mtow;
    c.PaxWeight = m.unit_default;
    c.Crew = 2;
    c.FAFront = m.attendants;
    c.FARear = m.attendants;
    c.CargoFwd = m.fwd.fallback;
    c.CargoAft = m.aft.fallback;
    c.CargoAft2 = m.aft2.on ? m.aft2.fallback : 0;
    c.Seats = {};
}

void ClampToCounters(TACConfig& c, const ModelSpec& m) {
    const CounterRanges r = counter_ranges(m);
    c.PaxWeight = r.unit.clamp(c.PaxWeight);
    c.Crew = r.crew.clamp(c.Crew);
    c.FAFront = r.attendants.clamp(c.FAFront);
    c.FARear = r.attendants.clamp(c.FARear);
    c.CargoFwd = r.fwd.clamp(c.CargoFwd);
    c.CargoAft = r.aft.clamp(c.CargoAft);
    c.CargoAft2 = r.aft2.clamp(c.CargoAft2);
}

void ClearBlockedSeats(TACConfig& c, const ModelSpec& m) {
    for (int row = 1; row <= kMaxRows; ++row)
        for (int seat = 1; seat <= kMaxSeats; ++seat)
            if (!is_on_map(m, row, seat)) c.seat(row, seat) = false;
}

void FillRandom(TACConfig& c, const ModelSpec& m, const RandomSource& random_below) {
    for (int row = 1; row <= m.rows; ++row)
        for (int seat = 1; seat <= m.seats; ++seat) c.seat(row, seat) = random_below(100) > 50;
}

void FillFull(TACConfig& c, const ModelSpec& m) {
    for (int row = 1; row <= m.rows; ++row)
        for (int seat = 1; seat <= m.seats; ++seat) c.seat(row, seat) = true;
}

void FillEmpty(TACConfig& c, const ModelSpec& m) {
    for (int row = 1; row <= m.rows; ++row)
        for (int seat = 1; seat <= m.seats; ++seat) c.seat(row, seat) = false;
}

int OccupiedInRow(const TACConfig& c, const ModelSpec& m, int row) {
    int n = 0;
    for (int seat = 1; seat <= m.seats; ++seat) n += c.seat(row, seat) && !is_blank(m, row, seat);
    return n;
}

int OccupiedSeats(const TACConfig& c) {
    int n = 0;
    for (const auto& row : c.Seats)
        for (bool s : row) n += s;
    return n;
}

WeightTexts UpdateWeights(TACConfig& c, const ModelSpec& m) {
    ClearBlockedSeats(c, m);
    WeightTexts t;
    t.lDOWLbs = pounds_label(c.DOW);
    t.lPax = pounds_label(c.PaxWeight);
    t.lFwd = pounds_label(c.CargoFwd);
    t.lAft = pounds_label(c.CargoAft);
    t.lAft2 = pounds_label(c.CargoAft2);
    const std::int64_t w = crew_weight(c, m);
    t.lCrew = people_label(w, c.Crew);
    t.lFAFront = people_label(c.PaxWeight, c.FAFront);
    t.lFARear = people_label(c.PaxWeight, c.FARear);

    const int count = OccupiedSeats(c);
    const std::int64_t pcw = w * c.Crew + std::int64_t{c.PaxWeight} * (std::int64_t{c.FAFront} + c.FARear) +
                             c.CargoFwd + c.CargoAft + c.CargoAft2 + std::int64_t{c.PaxWeight} * count;
    c.PCW = static_cast<double>(pcw);
    c.ZFW = c.DOW + c.PCW;
    c.MFW = c.MTOW - c.ZFW;

    t.lPaxe = m.cargo ? num(static_cast<double>(std::int64_t{count} * c.PaxWeight)) + "kg cargo on board"
                      : std::to_string(count) + " Passengers on board";
    t.lDOW = both_label(c.DOW);
    t.lPCW = both_label(c.PCW);
    t.lZFW = both_label(c.ZFW);
    t.lMTOW = both_label(c.MTOW);
    t.lMFW = both_label(c.MFW);
    t.zfw = c.ZFW > c.MTOW ? Tint::red : Tint::green;
    t.mfw = c.MFW >= 0 ? Tint::green : Tint::red;
    return t;
}

std::vector<StationLoad> SaveStations(const TACConfig& c, const ModelSpec& m) {
    auto lb = [](std::int64_t kg) { return KilogramsToPounds(static_cast<long double>(kg)); };
    std::vector<StationLoad> out = {
        {0, lb(std::int64_t{crew_weight(c, m)} * c.Crew)},
        {1, lb(std::int64_t{c.FAFront} * c.PaxWeight)},
        {2, lb(std::int64_t{c.FARear} * c.PaxWeight)},
        {3, lb(c.CargoFwd)},
        {4, lb(c.CargoAft)},
    };
    if (m.aft2.on) out.push_back({5, lb(c.CargoAft2)});
    const int first = m.aft2.on ? 6 : (m.fwd.on ? 5 : 1);
    for (int row = 1; row <= m.rows; ++row)
        out.push_back({first + row - 1, lb(std::int64_t{c.PaxWeight} * OccupiedInRow(c, m, row))});
    return out;
}

std::string OverLimitQuestion(const TACConfig& c) {
    if (!(c.ZFW > c.MTOW)) return {};
    return "The Zero Fuel Weight (ZFW) of " + num(c.ZFW) + " kg is above the Maximum Takeoff Weight (MTOW) of " +
           num(c.MTOW) + " kg: no fuel can be loaded. Save anyway?";
}

}  // namespace paxcargo
