#include "tools/paxcargo/model_table.h"

namespace paxcargo {
namespace {

constexpr const char* kPax = "Average &Passenger Weight";
constexpr const char* kPaxRange = "(60 - 150kg)";
constexpr Hold kNoThird{"(n/a)", 0, 0, false};

// Hold labels are spelled out beside the maxima so that the table reads as
// the window shows it.
const std::array<ModelSpec, kModelCount> kModels = {{
    {"ATR 42-300 (46 Seats)", "ATR 42-300", "ATR 42-300 Aerovane Pro", 16900, kPax, kPaxRange, 60, 150, 84, 3, 1,
     {"(0 - 960kg)", 960, 720, true}, {"(0 - 720kg)", 720, 540, true}, kNoThird,
     12, 4, SeatLayout::four, 50, -37, -7, {{{12, 1}, {12, 2}, {0, 0}, {0, 0}}}, 46, false},
    {"ATR 42-500 (48 Seats)", "ATR 42-500", "ATR 42-500 Aerovane Pro", 18600, kPax, kPaxRange, 60, 150, 84, 3, 1,
     {"(0 - 768kg)", 768, 576, true}, {"(0 - 720kg)", 720, 540, true}, kNoThird,
     13, 4, SeatLayout::four, 45, -32, -2, {{{13, 1}, {13, 2}, {1, 3}, {1, 4}}}, 48, false},
    {"ATR 72-200 (66 Seats)", "ATR 72-200", "ATR 72-200 Aerovane Pro", 22000, kPax, kPaxRange, 60, 150, 84, 3, 1,
     {"(0 - 736kg)", 736, 552, true}, {"(0 - 768kg)", 768, 576, true}, kNoThird,
     17, 4, SeatLayout::four, 35, -25, 3, {{{17, 1}, {17, 2}, {0, 0}, {0, 0}}}, 66, false},
    {"ATR 72-200/72 (72 Seats)", "ATR 72-200/72", "ATR 72-200_72 Aerovane Pro", 22000, kPax, kPaxRange, 60, 150, 84, 3,
     1, {"(0 - 486kg)", 486, 364, true}, {"(0 - 768kg)", 768, 576, true}, kNoThird,
     20, 4, SeatLayout::four, 29, -19, 6, {{{1, 1}, {1, 2}, {20, 3}, {20, 4}}}, 76, false},
    {"ATR 72-200 Freighter", "ATR 72-200F", "ATR 72-200F Aerovane Pro", 22000, "Cargo &Unit Weight", "(0 - 790kg)", 0,
     790, 790, 3, 0, {"", 0, 0, true}, {"", 0, 0, true}, kNoThird,
     10, 1, SeatLayout::one, 58, -46, 9, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 10, true},
    {"ATR 72-212 (68 Seats)", "ATR 72-212", "ATR 72-212 Aerovane Pro", 22000, kPax, kPaxRange, 60, 150, 84, 3, 1,
     {"(0 - 720kg)", 720, 540, true}, {"(0 - 768kg)", 768, 576, true}, kNoThird,
     18, 4, SeatLayout::four, 33, -23, 5, {{{18, 1}, {18, 2}, {1, 3}, {1, 4}}}, 68, false},
    {"ATR 72-500 (68 Seats)", "ATR 72-500", "ATR 72-500 Aerovane Pro", 22000, kPax, kPaxRange, 60, 150, 84, 3, 1,
     {"(0 - 736kg)", 736, 552, true}, {"(0 - 768kg)", 768, 576, true}, kNoThird,
     18, 4, SeatLayout::four, 33, -23, 5, {{{18, 1}, {18, 2}, {1, 3}, {1, 4}}}, 68, false},
    {"BAe 146-200 (92 Seats)", "BAe 146-200", "BAe 146-200 Aerovane Pro", 42184, kPax, kPaxRange, 60, 150, 84, 3, 2,
     {"(0 - 1500kg)", 1500, 1130, true}, {"(0 - 600kg)", 600, 450, true}, kNoThird,
     19, 5, SeatLayout::five, 31, -23, -2, {{{19, 1}, {19, 2}, {19, 3}, {0, 0}}}, 92, false},
    {"BAe 146-300 (107 Seats)", "BAe 146-300", "BAe 146-300 Aerovane Pro", 46040, kPax, kPaxRange, 60, 150, 84, 3, 2,
     {"(0 - 2130kg)", 2130, 1600, true}, {"(0 - 800kg)", 800, 600, true}, kNoThird,
     22, 5, SeatLayout::five, 27, -19, 2, {{{22, 1}, {22, 2}, {22, 3}, {0, 0}}}, 107, false},
    {"BAe 146-300 Quiet Trader", "BAe 146-300QT", "BAe 146-300QT Aerovane Pro", 46040, "Average &Unit Weight",
     "(0 - 1200kg)", 0, 1200, 1200, 3, 0, {"(0 - 0kg)", 0, 0, false}, {"(0 - 0kg)", 0, 0, false}, kNoThird,
     12, 1, SeatLayout::one, 48, -36, 9, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 12, true},
    {"Airbus A319-100 (142 Seats)", "Airbus A319-100", "Airbus A319 Aerovane Pro", 70000, kPax, kPaxRange, 60, 150, 84,
     4, 2, {"(0 - 1370kg)", 1370, 1030, true}, {"(0 - 630kg)", 630, 430, true}, {"(0 - 500kg)", 500, 375, true},
     24, 6, SeatLayout::six, 25, -22, -2, {{{24, 3}, {24, 4}, {0, 0}, {0, 0}}}, 142, false},
    {"Airbus A320-200 (150 Seats)", "Airbus A320-200", "Airbus A320 Aerovane Pro", 73500, kPax, kPaxRange, 60, 150, 84,
     4, 2, {"(0 - 4000kg)", 4000, 3000, true}, {"(0 - 4000kg)", 4000, 3000, true}, {"(0 - 2000kg)", 2000, 1500, true},
     25, 6, SeatLayout::six, 24, -21, -2, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 150, false},
}};

}  // namespace

const std::array<ModelSpec, kModelCount>& models() { return kModels; }

const ModelSpec* find_model(int index) {
    return index >= 0 && index < kModelCount ? &kModels[static_cast<std::size_t>(index)] : nullptr;
}

SeatRect seat_rect(const ModelSpec& m, int row, int seat) {
    SeatRect r{};
    r.left = m.left_mul * row + m.left_add;
    r.right = m.left_mul * row + m.right_add;
    switch (m.layout) {
        case SeatLayout::four:
            r.top = seat <= 2 ? 33 * seat - 31 : 33 * seat - 15;
            r.bottom = r.top + 30;
            break;
        case SeatLayout::five:
            r.top = seat <= 3 ? 25 * seat - 20 : 25 * seat - 4;
            r.bottom = r.top + 23;
            break;
        case SeatLayout::six:
            r.top = seat <= 3 ? 22 * seat - 20 : 22 * seat - 4;
            r.bottom = r.top + 20;
            break;
        case SeatLayout::one:
            r.top = 10;
            r.bottom = 140;
            break;
    }
    return r;
}

bool is_blank(const ModelSpec& m, int row, int seat) {
    for (const auto& b : m.blanks)
        if (b[0] == row && b[1] == seat) return true;
    return false;
}

bool is_on_map(const ModelSpec& m, int row, int seat) {
    return row >= 1 && row <= m.rows && seat >= 1 && seat <= m.seats && !is_blank(m, row, seat);
}

std::optional<SeatHit> HitTestSeat(const ModelSpec& m, int x, int y) {
    for (int row = 1; row <= m.rows; ++row)
        for (int seat = 1; seat <= m.seats; ++seat)
            if (!is_blank(m, row, seat) && seat_rect(m, row, seat).contains(x, y)) return SeatHit{row, seat};
    return std::nullopt;
}

CounterRanges counter_ranges(const ModelSpec& m) {
    CounterRanges r{};
    r.unit = {m.unit_min, m.unit_max};
    r.crew = {2, m.crew_max};
    // Cargo models carry no attendants: their counters stay at 0.
    r.attendants = m.cargo ? Range{0, 0} : Range{1, 4};
    r.fwd = {0, m.fwd.on ? m.fwd.max : 0};
    r.aft = {0, m.aft.on ? m.aft.max : 0};
    r.aft2 = {0, m.aft2.on ? m.aft2.max : 0};
    return r;
}

}  // namespace paxcargo
