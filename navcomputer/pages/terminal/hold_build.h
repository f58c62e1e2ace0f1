// The racetrack of a hold: its corners from the turn side, the pattern
// width from speed and altitude, the entry into the hold with the points of
// its path, the guide points beyond the legs, and the export of every hold
// to the gauge.
#pragma once

#include <cstdint>
#include <string_view>

namespace nc {

// Entry types of a hold.
inline constexpr std::int16_t kEntryNone = 0, kEntryParallel = 1, kEntryTeardrop = 2, kEntryDirect = 3;

// The parallel entry's outbound search: at most this many steps of 0.1 NM.
inline constexpr int kParallelSearchSteps = 1000;
inline constexpr double kParallelSearchStep = 0.1;  // NM

// Adds 360 once when below 0, then subtracts 360 once when above 360; 360
// stays 360.  Stores the result back and returns it.
float normalize_heading(float& course) noexcept;

// The distance added to 0.75 NM to give the pattern width at a speed (kt)
// and altitude (ft); 0 outside -9999 to 99999 ft.
float calc_hold_pattern_factor(float speed, std::int32_t altitude) noexcept;

// The entry by the sector of the course to the fix relative to the
// inbound course (both true): 1 parallel, 2 teardrop, 3 direct, 0 when
// the turn is neither "R" nor "L".
std::int16_t calc_hold_entry(float course_to_fix, float inbound, std::string_view turn) noexcept;

// Writes entry_type's path into hold `index`: entry_last, the entry points
// and guide point 2.  A direct entry (or none) puts every entry point and
// guide point 2 on the fix with entry_last 0.
void calc_hold_points(float course_to_fix, float inbound, std::int16_t entry_type, float fix_lat, float fix_lon,
                      std::string_view turn, float width, float altitude, float speed, std::int16_t index);

// Computes hold `index` (0 to 4) and exports every hold: stages the hold_pt
// records and queues FLTP hold_pt, FLTP num_hold_pt and CHNG fltplan_change
// with 2.  An index outside the table does nothing.
void build_hold(std::int16_t& index);

}  // namespace nc
