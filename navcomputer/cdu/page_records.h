// The climb, cruise and descent pages' own records (the values edited on
// each page and its page state), and the small page states that EXEC
// clears or reads.
#pragma once

#include <cstdint>

namespace nc {

// Page state, the same for the three pages: 0 modified while the phase is
// not active, 1 not active, 2 modified while active ("MOD"), 3 active.
struct ClimbPageRecord {
  std::int16_t clb_page_state = 0;
  std::int16_t climb_mode = 0;  // 0 ECON, 1 MAX RATE, 2 MAX ANGLE, 3 selected speed
  float clb_page_mach = 0;
  std::int16_t clb_page_cas = 0;
  std::int32_t clb_page_alt = 0;

  template <class Self, class F>
  static constexpr void visit(Self& r, F& f) {
    f(r.clb_page_state), f(r.climb_mode), f(r.clb_page_mach), f(r.clb_page_cas), f(r.clb_page_alt);
  }
  bool operator==(const ClimbPageRecord&) const = default;
};

struct CruisePageRecord {
  std::int16_t crz_page_state = 0;
  std::int16_t crz_speed_mode = 0;  // 0 ECON, 1 selected speed, 2 LRC
  float crz_page_mach = 0;
  std::int16_t crz_page_cas = 0;
  std::int32_t crz_page_alt = 0;
  std::int16_t crz_page_alt_entered = 0;
  std::int16_t step_entered = 0;
  std::int32_t step_alt = 0;
  std::int16_t step_savings_valid = 0;
  float step_savings = 0;
  float step_point_dist = 0;
  float step_point_eta = 0;

  template <class Self, class F>
  static constexpr void visit(Self& r, F& f) {
    f(r.crz_page_state), f(r.crz_speed_mode), f(r.crz_page_mach), f(r.crz_page_cas), f(r.crz_page_alt),
        f(r.crz_page_alt_entered), f(r.step_entered), f(r.step_alt), f(r.step_savings_valid), f(r.step_savings),
        f(r.step_point_dist), f(r.step_point_eta);
  }
  bool operator==(const CruisePageRecord&) const = default;
};

struct DescentPageRecord {
  std::int16_t des_page_state = 0;
  std::int16_t des_speed_mode = 0;  // 0 ECON, 1 selected speed
  std::int16_t des_path_mode = 0;   // 0 PATH DES, 1 SPD DES
  float des_page_mach = 0;
  std::int16_t des_page_cas = 0;

  template <class Self, class F>
  static constexpr void visit(Self& r, F& f) {
    f(r.des_page_state), f(r.des_speed_mode), f(r.des_path_mode), f(r.des_page_mach), f(r.des_page_cas);
  }
  bool operator==(const DescentPageRecord&) const = default;
};

// The records of an empty plan (what clearing the route restores): phase
// not active, ECON, nothing entered, speeds and altitudes 0.
inline constexpr ClimbPageRecord kEmptyPlanClimbPage{1, 0, 0, 0, 0};
inline constexpr CruisePageRecord kEmptyPlanCruisePage{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr DescentPageRecord kEmptyPlanDescentPage{1, 0, 0, 0, 0};

extern ClimbPageRecord g_clb_page;
extern CruisePageRecord g_crz_page;
extern DescentPageRecord g_des_page;

// Page states beside the records.
struct PageStates {
  bool rte_to_pending = false;          // RTE: a TO entry waits for EXEC
  bool legs_intercept_entered = false;  // LEGS: an intercept course was entered
  bool settings_changed = false;        // FMC SETTINGS: a change waits for EXEC
  std::int16_t previous_page = 0;       // the page shown before FMC SETTINGS
  std::int16_t lock_fmc_position = 0;   // FMC SETTINGS 3R: the window may not be dragged
};
extern PageStates g_page_states;

// The state change of EXEC on a CLB, CRZ or DES page: 0 -> 1 and 2 -> 3
// (true: the gauge's phase status must be cleared); 1 and 3 stay.
bool execute_page_state(std::int16_t& state);

// A modification by a line-select key of the CLB, CRZ or DES page: an
// active page (3) becomes MOD (2), with the phase's status in FM_Change set
// to 2 and queued; any other state becomes 0. The FmcState copy
// (clb_state, crz_state, des_state) follows the record.
enum class FlightPhasePage { climb, cruise, descent };
void modify_page_state(FlightPhasePage page);

}  // namespace nc
