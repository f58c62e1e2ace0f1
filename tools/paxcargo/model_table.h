#pragma once
// The twelve models of the load editor: identity and files, weights,
// counters and defaults, and the geometry of each seat map.  One row per
// model, indexed by the position of the model in the aircraft list.

#include <array>
#include <optional>

namespace paxcargo {

inline constexpr int kModelCount = 12;
inline constexpr int kMaxRows = 26;
inline constexpr int kMaxSeats = 6;
inline constexpr int kFreighter = 4;
inline constexpr int kQuietTrader = 9;

enum class SeatLayout { four, five, six, one };

struct Hold {
    const char* range;  // the range label
    int max;            // the counter's maximum (0 when off)
    int fallback;       // the default load, kg
    bool on;            // counter enabled
};

struct ModelSpec {
    // Identity and files.
    const char* item;     // text of the aircraft list
    const char* section;  // section of the load file
    const char* folder;   // aircraft folder under "Aircraft\"
    int mtow;             // kg
    // Weights and counters.
    const char* unit_label;  // caption of the weight counter
    const char* unit_range;  // its range label
    int unit_min, unit_max, unit_default;
    int crew_max;
    int attendants;  // default of each attendant counter
    Hold fwd, aft, aft2;
    // Seat map: x edges per row (left = left_mul * r + left_add, right the
    // same with right_add, exclusive), y edges by the layout.
    int rows, seats;
    SeatLayout layout;
    int left_mul, left_add, right_add;
    std::array<std::array<int, 2>, 4> blanks;  // (row, seat); row 0 ends the list
    int usable;                                // positions that are seats or cargo units
    bool cargo;                                // positions are cargo units
};

const std::array<ModelSpec, kModelCount>& models();
// The row of a model index; null outside 0 to 11.
const ModelSpec* find_model(int index);

struct SeatRect {
    int left, top, right, bottom;  // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

SeatRect seat_rect(const ModelSpec& m, int row, int seat);
bool is_blank(const ModelSpec& m, int row, int seat);
// A usable position of the model's seat map: within its rows and seats and
// not blank.  Only these are passengers or cargo units.
bool is_on_map(const ModelSpec& m, int row, int seat);

struct SeatHit {
    int row;
    int seat;
};
// The usable position under a point of the map (first in row, then seat
// order), or nothing.
std::optional<SeatHit> HitTestSeat(const ModelSpec& m, int x, int y);

// Counter ranges of a model.
struct Range {
    int min, max;
    int clamp(int v) const { return v < min ? min : (v > max ? max : v); }
};
struct CounterRanges {
    Range unit, crew, attendants, fwd, aft, aft2;
};
CounterRanges counter_ranges(const ModelSpec& m);

}  // namespace paxcargo
