// The fitted performance formulas of the route model: the highest cruise
// altitude a trip reaches, the ECON cruise and descent speeds, the
// turbulence N1, the optimum altitude and the fuel penalty of flying away
// from it. Weights in thousands of pounds unless noted, altitudes in feet.
#pragma once

#include <cstdint>

namespace nc {

struct CruisePageRecord;
struct DescentPageRecord;

// Feet, a multiple of 500, at most 37000; distance in NM, weight in pounds.
std::int32_t calc_max_crz_altitude(float distance, float weight);

// Only while a cost index counts as entered: refreshes the climb targets,
// then sets tgt_crz_mach/spd and tgt_des_spd/mach from the cost index and
// the cruise altitude (26000 ft when none is entered), exports them and
// queues PERF crzspd, crzmach, desspd, desmach and CHNG perf_change.
void calc_econ_speeds();

// Percent N1; 0 for an altitude outside 0 to 99999 ft.
float calc_turb_n1(std::int32_t altitude, float gross_weight);

// Feet, a multiple of 100, at most 37000, for tgt_crz_mach; the weight
// argument is overwritten with its weight band index. Sets opt_alt_computed.
std::int32_t calc_optimum_altitude(float& gross_weight);

// opt_alt_penalty from opt_alt, crz_alt and crz_state.
void calc_opt_alt_penalty();

// The ECON cruise and descent speeds of the cost index, the cruise at the
// entered cruise altitude (26000 ft when none is); nothing is stored.
struct EconSpeeds {
  std::int16_t cruise_cas = 0;
  float cruise_mach = 0;
  std::int16_t descent_cas = 0;
  float descent_mach = 0;
};
EconSpeeds econ_speeds();

// Those speeds into the CRZ and DES page records: what the pages show under
// ECON, and EXEC sends, before anything is entered on them.
void take_econ_page_speeds(const EconSpeeds& speeds, CruisePageRecord& cruise, DescentPageRecord& descent);

// At the end of the start values: the ECON speeds.
void install_perf_formulas();

}  // namespace nc
