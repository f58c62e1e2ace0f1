// The altitude Gaugepack's vertical guidance flies to next: the first hold
// or constraint that caps the climb before the top of climb (else the cruise
// altitude), and the first one at or after the top of descent that the
// descent must respect (else 1000 ft above the destination), with the
// lowest constraint ahead and the route point the descent is aimed at.
// Both work on the working route and keep their results in the FMC state.
#pragma once

#include <cstdint>

namespace nc::vnav {

inline constexpr std::int16_t kClimbTargetIsCruise = 888;
inline constexpr std::int16_t kNoDescentTarget = 999;
inline constexpr std::int32_t kNoEdAltitude = 99999;

// Sets clb_tgt_alt / clb_tgt_index; with export, sets and queues PERF
// tgt_altitude for every point examined.
void calc_climb_target_altitude(std::int16_t start, bool do_export);
// Sets des_tgt_alt / des_tgt_index and ed_alt; with export, queues
// tgt_altitude like the climb; queues PERF descent_pt on every call.
void calc_descent_target_altitude(std::int16_t start, bool do_export);

// Installs both as the frame's hooks.
void install_target_hooks();

}  // namespace nc::vnav
