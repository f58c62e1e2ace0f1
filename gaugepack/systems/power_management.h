#pragma once
// Power management: the PWR MGT selector turned into torque and propeller
// speed targets for both engines, the torque targets published for the
// indicator bugs, and the levers in their notches moved by key events until
// each engine meets its target.  power_management_step (steps.h) runs once a
// frame.

#include <cstdint>

#include "gaugepack/systems/performance.h"

namespace gp {

// The throttle and propeller-lever values being set (not saved).
extern double pm_throttle_command1, pm_throttle_command2;
extern double pm_prop_lever_command1, pm_prop_lever_command2;

// Torque targets (percent) of both engines by selector position.  A target
// is not a number when the simulator's altitude or temperature is not one or
// the model has no record; such a target moves no lever.
void to_torque_targets(double& engine1, double& engine2);
void mct_torque_targets(double& engine1, double& engine2);
void clb_torque_targets(double& engine1, double& engine2);
void crz_torque_targets(double& engine1, double& engine2);

// Propeller-speed targets (percent) by selector position; position 1 is
// 100 for both engines.
void to_prop_targets(double& engine1, double& engine2);
void clb_prop_targets(double& engine1, double& engine2);
void crz_prop_targets(double& engine1, double& engine2);

// The table torque of both engines for each family.
void table_torque_42300(double& engine1, double& engine2);
void table_torque_42500(double& engine1, double& engine2);
void table_torque_72200(double& engine1, double& engine2);
void table_torque_72212(double& engine1, double& engine2);
void table_torque_72500(double& engine1, double& engine2);
// The current model's table lookup.
void table_torque(double& engine1, double& engine2);

// Per engine: propeller speed above 80 percent.
void high_prop_speed_flags(bool& engine1, bool& engine2);

// Two neighbouring table points and the fraction toward the second.
struct PointIndex {
  int lo = 0;
  int hi = 0;
  double fraction = 0.0;
  bool operator==(const PointIndex&) const = default;
};
// From the simulator's altitude and outside temperature.
PointIndex temperature_point_index();
PointIndex altitude_point_index();
// The same from given values (altitude in feet, temperature in degrees C);
// values that are not numbers count as 0.
PointIndex temperature_point_for(double altitude_ft, double outside_c);
PointIndex altitude_point_for(double altitude_ft);

// Bilinear value of one table row.
double torque_at(const TorqueTable& table, int row, PointIndex altitude, PointIndex temperature);

// The lever law for one engine: the reading (a fraction) extrapolated from
// its change since the last step is compared with the target and the command
// moved by a step that shrinks near the target.  The thresholds split the
// error into large (at or above `large`), medium and small steps.
struct LeverThresholds {
  double large;
  double medium;
};
inline constexpr LeverThresholds kLeverThresholds{10.0, 4.0};
inline constexpr LeverThresholds kProp2Thresholds{5.0, 2.0};
inline constexpr double kLeverMax = 16300.0;

enum class LeverMove { Held, Up, Down, Invalid };
// Invalid (nothing moved, nothing to send) when the reading, the target or
// the command is not a finite number; the memory keeps the last finite
// reading.
LeverMove lever_law(double measured_fraction, double& memory, double& command, double target, LeverThresholds th);

}  // namespace gp
