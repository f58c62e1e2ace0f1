/*
 * Turns the selector position into a torque and a propeller-speed target per engine, then nudges
 * the levers toward them with key events. The fixed targets come from the current family's record;
 * climb from 7500 ft up and cruise take torque from the family's table, interpolated over altitude
 * and temperature in the row for the present weight. A target that cannot be computed travels as
 * NaN, which lever_law refuses and the bugs ignore. The law remembers each engine's last reading
 * in the shared state, so it depends on being called step after step. The family's record and
 * table have to be filled beforehand.
 */
#include "gaugepack/systems/power_management.h"

#include <cmath>
#include <limits>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

// Reloaded from the simulator's lever positions on each step in which the levers are available, so
// a step builds on where the lever is now and not on the last value sent.
double pm_throttle_command1 = 0.0, pm_throttle_command2 = 0.0;
double pm_prop_lever_command1 = 0.0, pm_prop_lever_command2 = 0.0;

namespace {

namespace pv = panel::var;
namespace pk = panel::key;

// Marks a target that cannot be computed. Adding the climb margin to it still gives NaN, so no
// separate flag is needed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kClimbLowAltitude = 7500.0;
constexpr double kClimbTableMargin = 2.0;
constexpr double kHighPropSpeed = 0.8;
constexpr double kTakeoffThrottleInAir = 0.95;

// Null for a model without a family. A known family yields its record even before it is filled,
// and the targets are then 0, not NaN.
const ModelPerformance* current_record() {
  const auto f = family_of_model(state.ATR_MSYS_MODEL);
  return f ? &performance_record(*f) : nullptr;
}

bool is_rising_family(PerfFamily f) { return f == PerfFamily::k42500 || f == PerfFamily::k72500; }

void table_lookup(PerfFamily f, double& engine1, double& engine2) {
  const double altitude = sim_var(pv::kAltitude);
  const double oat = sim_var(pv::kOutsideTemperature);
  // Has to come before the point lookups, which count a value that is not a number as 0 and would
  // return a plausible torque for it.
  if (!std::isfinite(altitude) || !std::isfinite(oat)) {
    engine1 = engine2 = kNaN;
    return;
  }
  const ModelPerformance& r = performance_record(f);
  const TorqueTable& t = torque_table(f);
  bool high1 = false, high2 = false;
  if (family_has_second_half(f)) high_prop_speed_flags(high1, high2);
  const int band = weight_band_index(r);
  const PointIndex temp = temperature_point_index();
  const PointIndex alt = altitude_point_index();
  auto row = [&](bool high) {
    const int n = high ? band + r.band_count : band;
    // torque_at does not check its row, so an index outside the table falls back to row 0 here.
    return n >= 0 && n < kTorqueRows ? n : 0;
  };
  engine1 = torque_at(t, row(high1), alt, temp);
  engine2 = is_rising_family(f) ? engine1 : torque_at(t, row(high2), alt, temp);
}

}  // namespace

void table_torque_42300(double& e1, double& e2) { table_lookup(PerfFamily::k42300, e1, e2); }
void table_torque_42500(double& e1, double& e2) { table_lookup(PerfFamily::k42500, e1, e2); }
void table_torque_72200(double& e1, double& e2) { table_lookup(PerfFamily::k72200, e1, e2); }
void table_torque_72212(double& e1, double& e2) { table_lookup(PerfFamily::k72212, e1, e2); }
void table_torque_72500(double& e1, double& e2) { table_lookup(PerfFamily::k72500, e1, e2); }

void table_torque(double& e1, double& e2) {
  const auto f = family_of_model(state.ATR_MSYS_MODEL);
  if (!f) {
    e1 = e2 = kNaN;
    return;
  }
  switch (*f) {
    case PerfFamily::k42300: return table_torque_42300(e1, e2);
    case PerfFamily::k42500: return table_torque_42500(e1, e2);
    case PerfFamily::k72200: return table_torque_72200(e1, e2);
    case PerfFamily::k72212: return table_torque_72212(e1, e2);
    case PerfFamily::k72500: return table_torque_72500(e1, e2);
  }
}

void high_prop_speed_flags(bool& engine1, bool& engine2) {
  // The simulator's speed is a fraction, and the limit is exclusive: exactly 0.8 still uses the
  // first half of the table.
  engine1 = sim_var(pv::kPropeller1Speed) > kHighPropSpeed;
  engine2 = sim_var(pv::kPropeller2Speed) > kHighPropSpeed;
}

PointIndex temperature_point_for(double altitude_ft, double outside_c) {
  // Standard-atmosphere temperature at this altitude. The table is indexed by how much colder than
  // that the air is, so a positive d means cold air.
  const double isa = altitude_ft <= 36000.0 ? 15.0 - 0.00198 * altitude_ft : -56.5;
  const std::int32_t d = saturate_i32(isa - outside_c);
  if (d < -10) return {0, 0, 1.0};
  if (d >= 20) return {6, 6, 1.0};
  // The seven points lie 5 degrees apart from -10 to 20. At 10000 ft the standard is -4.8; with
  // -12 outside, d is 7, k is 17 / 5 = 3 and the fraction is 2 * 0.2 = 0.4 of the way to point 4.
  const int k = (d + 10) / 5;  // 0 .. 5
  return {k, k + 1, (d + 10 - 5 * k) * 0.2};
}

PointIndex altitude_point_for(double altitude_ft) {
  const std::int32_t f = saturate_i32(altitude_ft * 0.01);
  // Below the first point both indices are equal, so the fraction has no effect and the edge value
  // is held.
  if (f < 80) return {0, 0, 1.0};
  if (f >= 250) return {9, 9, 1.0};
  // The last interval is 1000 ft wide instead of 2000, hence its own branch and factor: f = 245
  // gives points 8 and 9 at 0.5.
  if (f >= 240) return {8, 9, (f - 240) * 0.1};
  // In hundreds of feet: f = 130 gives k = 50 / 20 = 2 and a fraction of 10 * 0.05 = 0.5.
  const int k = (f - 80) / 20;  // 0 .. 7
  return {k, k + 1, (f - 80 - 20 * k) * 0.05};
}

PointIndex temperature_point_index() {
  return temperature_point_for(sim_var(pv::kAltitude), sim_var(pv::kOutsideTemperature));
}

PointIndex altitude_point_index() { return altitude_point_for(sim_var(pv::kAltitude)); }

double torque_at(const TorqueTable& table, int row, PointIndex a, PointIndex t) {
  const auto& r = table.cells[static_cast<std::size_t>(row)];
  auto cell = [&](int ai, int ti) { return r[static_cast<std::size_t>(ai)][static_cast<std::size_t>(ti)]; };
  // Interpolates along altitude at both temperature points first, then between the two results.
  // With x0 = 80, x1 = 84 and a temperature fraction of 0.5 the torque is 82.
  const double x0 = cell(a.lo, t.lo) + (cell(a.hi, t.lo) - cell(a.lo, t.lo)) * a.fraction;
  const double x1 = cell(a.lo, t.hi) + (cell(a.hi, t.hi) - cell(a.lo, t.hi)) * a.fraction;
  return x0 + (x1 - x0) * t.fraction;
}

void to_torque_targets(double& e1, double& e2) {
  const ModelPerformance* r = current_record();
  e1 = e2 = r ? r->torque_to : kNaN;
}

void mct_torque_targets(double& e1, double& e2) {
  const ModelPerformance* r = current_record();
  e1 = e2 = r ? r->torque_mct : kNaN;
}

void clb_torque_targets(double& e1, double& e2) {
  const ModelPerformance* r = current_record();
  const double altitude = sim_var(pv::kAltitude);
  if (!r || !std::isfinite(altitude)) {
    e1 = e2 = kNaN;
    return;
  }
  // Exactly 7500 ft already uses the table. Just below it the 42-500 gets its fixed 109.8.
  if (altitude < kClimbLowAltitude) {
    e1 = e2 = r->torque_clb_low;
    return;
  }
  table_torque(e1, e2);
  e1 += kClimbTableMargin;
  e2 += kClimbTableMargin;
}

void crz_torque_targets(double& e1, double& e2) {
  if (!current_record()) {
    e1 = e2 = kNaN;
    return;
  }
  table_torque(e1, e2);
}

void to_prop_targets(double& e1, double& e2) {
  const ModelPerformance* r = current_record();
  if (!r) {
    e1 = e2 = kNaN;
    return;
  }
  e1 = e2 = r->prop_speed_to;
  const auto f = family_of_model(state.ATR_MSYS_MODEL);
  // A record exists only for a known family, so f holds a value here.
  if (is_rising_family(*f) && state.ATR_MSYS_PMGT_TO_AIR) {
    // Decided per engine: on a 42-500 with throttles at 0.96 and 0.90 the targets become 100 and
    // 82. The negated comparison makes a reading that is not a number count as below the limit.
    if (!(sim_var(pv::kThrottle1) >= kTakeoffThrottleInAir)) e1 = r->prop_speed_clb;
    if (!(sim_var(pv::kThrottle2) >= kTakeoffThrottleInAir)) e2 = r->prop_speed_clb;
  }
}

void clb_prop_targets(double& e1, double& e2) {
  const ModelPerformance* r = current_record();
  e1 = e2 = r ? r->prop_speed_clb : kNaN;
}

void crz_prop_targets(double& e1, double& e2) {
  const ModelPerformance* r = current_record();
  e1 = e2 = r ? r->prop_speed_crz : kNaN;
}

LeverMove lever_law(double measured_fraction, double& memory, double& command, double target, LeverThresholds th) {
  const double m = measured_fraction * 100.0;
  if (!std::isfinite(m)) return LeverMove::Invalid;
  // Looks ahead by 90 times the change since the last call, so a fast-moving engine is corrected
  // before it arrives. From 80.0 to 80.1 percent, p is 9 + 80.1 = 89.1.
  const double p = (m - memory) * 90.0 + m;
  // Stored before the target is checked, so the memory keeps following the engine while no target
  // exists and the next change is not measured from an old reading.
  memory = m;
  if (!std::isfinite(p) || !std::isfinite(target) || !std::isfinite(command)) return LeverMove::Invalid;
  const double e = std::fabs(target - p);
  const double factor = e < 1.0 ? 1.0 : 0.25;
  // With kLeverThresholds an error of 12 moves the command by 100 * 0.25 = 25, and one of 5 by 50
  // * 0.25 = 12.5.
  const double step = e >= th.large ? 100.0 : e >= th.medium ? 50.0 : 10.0;
  if (p < target) {
    command += step * factor;
    if (command >= kLeverMax) command = kLeverMax;
    return LeverMove::Up;
  }
  if (p > target) {
    command -= step * factor;
    if (command < 0.0) command = 0.0;
    return LeverMove::Down;
  }
  return LeverMove::Held;
}

void power_management_step() {
  AircraftState& s = state;
  const bool on_ground = sim_var(pv::kOnGround) != 0.0;
  // Touching the ground ends the airborne take-off mode, before the targets below read the flag.
  if (s.ATR_MSYS_PMGT_TO_AIR && on_ground) s.ATR_MSYS_PMGT_TO_AIR = false;

  double tq1 = 0, tq2 = 0, np1 = 0, np2 = 0;
  switch (s.ATR_MSYS_PMGT_KNOB) {
    case 0:
      to_torque_targets(tq1, tq2);
      to_prop_targets(np1, np2);
      break;
    case 1:
      mct_torque_targets(tq1, tq2);
      // Exactly 100 selects the high-speed key further down instead of the lever law.
      np1 = np2 = 100.0;
      break;
    case 2:
      clb_torque_targets(tq1, tq2);
      clb_prop_targets(np1, np2);
      break;
    case 3:
      crz_torque_targets(tq1, tq2);
      crz_prop_targets(np1, np2);
      break;
    default:
      return;  // no such selector position: nothing changes
  }
  // The bugs keep their last value while a target cannot be computed.
  if (std::isfinite(tq1)) s.pm_target_torque1 = tq1;
  if (std::isfinite(tq2)) s.pm_target_torque2 = tq2;

  if (s.ATR_CSTD_PL_AVAIL) {
    pm_throttle_command1 = sim_var(pv::kThrottle1Keys);
    pm_throttle_command2 = sim_var(pv::kThrottle2Keys);
    // The notch is tested first, so a lever outside it neither gets a key nor updates its reading
    // memory. Unlike the propeller levers, a throttle is also sent again when the law reports
    // Held.
    if (s.ATR_CSTD_PL1_NOTCH &&
        lever_law(sim_var(pv::kEngine1Torque), s.ATR_FDAU_TQ_DIFF1, pm_throttle_command1, tq1, kLeverThresholds) !=
            LeverMove::Invalid)
      sim_key(pk::kThrottle1Set, saturate_i32(pm_throttle_command1));
    if (s.ATR_CSTD_PL2_NOTCH &&
        lever_law(sim_var(pv::kEngine2Torque), s.ATR_FDAU_TQ_DIFF2, pm_throttle_command2, tq2, kLeverThresholds) !=
            LeverMove::Invalid)
      sim_key(pk::kThrottle2Set, saturate_i32(pm_throttle_command2));
  }

  if (s.ATR_CSTD_CL_AVAIL) {
    pm_prop_lever_command1 = sim_var(pv::kPropeller1Keys);
    pm_prop_lever_command2 = sim_var(pv::kPropeller2Keys);
    auto moved = [](LeverMove m) { return m == LeverMove::Up || m == LeverMove::Down; };
    if (s.ATR_CSTD_CL1_NOTCH) {
      // Exact comparison works because the target is either this literal or a whole number from
      // the record.
      if (np1 == 100.0)
        sim_key(pk::kPropeller1High, 0);
      else if (moved(lever_law(sim_var(pv::kPropeller1Speed), s.ATR_FDAU_NP_DIFF1, pm_prop_lever_command1, np1,
                               kLeverThresholds)))
        sim_key(pk::kPropeller1Set, saturate_i32(pm_prop_lever_command1));
    }
    if (s.ATR_CSTD_CL2_NOTCH) {
      if (np2 == 100.0)
        sim_key(pk::kPropeller2High, 0);
      else if (moved(lever_law(sim_var(pv::kPropeller2Speed), s.ATR_FDAU_NP_DIFF2, pm_prop_lever_command2, np2,
                               kProp2Thresholds)))
        sim_key(pk::kPropeller2Set, saturate_i32(pm_prop_lever_command2));
    }
  }
}

}  // namespace gp
