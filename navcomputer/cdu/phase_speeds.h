// The speed limits of PERF LIMITS as bands, and the level a cruise speed is
// worked out at: what the CRZ page, its EXEC, the ECON speeds and the
// limits themselves share, so that the speed a page shows is the one sent.
#pragma once

#include <cstdint>

#include "navcomputer/cdu/page_records.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/navdata/aviation_formulas.h"

namespace nc {

// The level of conversions before any cruise altitude is known.
inline constexpr std::int32_t kDefaultCruiseLevel = 26400;

// The CRZ page's altitude, else the cruise altitude in force, else the
// default level.
inline std::int32_t cruise_level() {
  if (g_crz_page.crz_page_alt_entered != 0 && g_crz_page.crz_page_alt > 0) return g_crz_page.crz_page_alt;
  return g_flags.crz_alt_entered != 0 && g_fmc.crz_alt > 0 ? g_fmc.crz_alt : kDefaultCruiseLevel;
}

// The cruise altitude in force (not the page's pending one).
inline std::int32_t cruise_level_in_force() {
  return g_flags.crz_alt_entered != 0 && g_fmc.crz_alt > 0 ? g_fmc.crz_alt : kDefaultCruiseLevel;
}

inline SpeedBand speed_band(SpeedPhase phase) {
  const FmcState& f = g_fmc;
  switch (phase) {
    case SpeedPhase::climb: return {double(f.min_clb_spd), double(f.max_clb_spd), f.min_clb_mach, f.max_clb_mach};
    case SpeedPhase::cruise: return {double(f.min_crz_spd), double(f.max_crz_spd), f.min_crz_mach, f.max_crz_mach};
    case SpeedPhase::descent: return {double(f.min_des_spd), double(f.max_des_spd), f.min_des_mach, f.max_des_mach};
  }
  return {};
}

// A cruise speed within PERF LIMITS at `level`; `computed` for ECON and LRC.
inline void keep_cruise_within_limits(std::int16_t& cas, float& mach, std::int32_t level, bool computed) {
  keep_speed_within(cas, mach, level, speed_band(SpeedPhase::cruise), computed);
}

}  // namespace nc
