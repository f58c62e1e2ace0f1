#include "gaugepack/fmclink/sim_export.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "platform/panel/variables.h"
#include "sharedblocks/fs2k.h"

namespace gp {

SimSample sim_sample;
std::int32_t sim_second_repeats = 0;

namespace {

constexpr double kDegToRad = 0.017453277777777776;
constexpr double kKnotsPerMetrePerSecond = 3600.0 / 1852.0;

// The value of token t from this cycle's reads.
class Reads {
 public:
  Reads() {
    for (std::size_t i = 0; i < std::size(kSimExportTokens); ++i) values_[i] = sim_var(kSimExportTokens[i]);
  }
  double operator()(int token) const {
    for (std::size_t i = 0; i < std::size(kSimExportTokens); ++i)
      if (kSimExportTokens[i] == token) return values_[i];
    return 0.0;
  }

 private:
  double values_[std::size(kSimExportTokens)]{};
};

// Conversion toward zero to a 32-bit integer; values outside its range (or
// not numbers) give 0 rather than undefined behaviour.
std::int32_t trunc32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return static_cast<std::int32_t>(v);
}

float f32(double v) { return static_cast<float>(v); }

void write_fs2k(const SimSample& s) {
  namespace k = blocks::fs2k;
  const auto v = block_view<blocks::BlockId::FS2K>();
  if (!v) return;
  v->set(k::sim_magvar, s.sim_magvar);
  v->set(k::sim_altitude, s.sim_altitude);
  v->set(k::sim_ground_elevation, s.sim_ground_elevation);
  v->set(k::sim_airspeed, s.sim_airspeed);
  v->set(k::sim_tas, s.sim_tas);
  v->set(k::sim_ground_speed, s.sim_ground_speed);
  v->set(k::sim_mach, s.sim_mach);
  v->set(k::sim_latitude, s.sim_latitude);
  v->set(k::sim_longitude, s.sim_longitude);
  v->set(k::sim_fuel_quantity, s.sim_fuel_quantity);
  v->set(k::sim_fuel_weight, s.sim_fuel_weight);
  v->set(k::sim_heading_true, s.sim_heading_true);
  v->set(k::sim_heading_mag, s.sim_heading_mag);
  v->set(k::sim_hour, s.sim_hour);
  v->set(k::sim_minute, s.sim_minute);
  v->set(k::sim_second, s.sim_second);
  v->set(k::sim_height_agl, s.sim_height_agl);
  v->set(k::sim_vertical_speed, s.sim_vertical_speed);
  v->set(k::sim_wind_speed, s.sim_wind_speed);
  v->set(k::sim_wind_direction, s.sim_wind_direction);
  v->set(k::sim_pitch, s.sim_pitch);
  v->set(k::sim_fuel_flow, s.sim_fuel_flow);
  v->set(k::sim_day, s.sim_day);
  v->set(k::sim_temperature, s.sim_temperature);
}

}  // namespace

double ground_speed_from_wind(float wind_speed, float wind_direction, float tas, float heading) {
  const double w = wind_speed, t = tas;
  const double angle = (static_cast<double>(heading) - static_cast<double>(wind_direction)) * kDegToRad;
  const double square = w * w + t * t - 2.0 * w * t * std::cos(angle);
  return std::sqrt(square > 0.0 ? square : 0.0);
}

void export_fs_data() {
  const Reads t;
  SimSample& s = sim_sample;

  s.sim_value_128 = trunc32(t(128));
  s.sim_value_163 = trunc32(t(163));
  s.sim_autopilot_on = trunc32(t(103));
  s.sim_value_123 = trunc32(t(123));
  const double magvar = t(82);
  s.sim_magvar = f32(magvar > 180.0 ? magvar - 360.0 : magvar);
  s.sim_altitude = f32(t(74));
  s.sim_height_agl = f32((t(73) - t(2) * 0.00390625) * 3.28084);
  s.sim_airspeed = f32(t(61));
  s.sim_mach = f32(t(64) * 3.2 * 1.52587890625e-05);
  s.sim_pitch_up = f32(t(78) * -1.0);
  s.sim_pitch = f32(t(78));
  s.sim_latitude = f32(t(71) * 8.998430543236016e-06);
  const double lon = t(72) * 1.2789763768842566e-12;
  s.sim_longitude = f32(lon > 180.0 ? lon - 360.0 : lon);
  const double fuel = t(304) + t(305) + t(303);
  const double capacity = t(292) + t(290) + t(298);
  // Tanks of no capacity have no fraction to show: 0 per cent.
  s.sim_fuel_quantity = f32(capacity != 0.0 && std::isfinite(100.0 * fuel / capacity) ? 100.0 * fuel / capacity : 0.0);
  s.sim_fuel_weight = f32(fuel * t(306) * 0.001);
  s.sim_heading_true = f32(t(86));
  s.sim_heading_mag = f32(t(81));
  s.sim_temperature = f32(t(350) * 256.0);
  s.sim_eng1_n1 = f32(t(626));
  s.sim_eng2_n1 = f32(t(645));
  s.sim_vertical_speed = f32(t(65) * 0.00390625 * 3.281 * 60.0);
  s.sim_day = trunc32(t(8));
  s.sim_hour = trunc32(t(6));
  s.sim_minute = trunc32(t(7));

  const std::int32_t previous_second = s.sim_second;
  s.sim_second = trunc32(t(5));
  if (s.sim_second == previous_second) {
    if (fmc_link.sim_paused != 1 && ++sim_second_repeats >= kPauseCycles) {
      fmc_link.sim_paused = 1;
      sim_second_repeats = 0;
    }
  } else {
    fmc_link.sim_paused = 0;
    sim_second_repeats = 0;
  }

  // In the units of the trim key event, so an engagement repeats the
  // simulator's own trim.
  s.sim_trim_value = f32(t(783) * 67052.0);
  s.sim_wind_speed = f32(t(343) + t(343) + 0.01);
  s.sim_wind_direction = f32(t(344));
  s.sim_ground_elevation = f32(t(2) * 0.00390625 * 3.28084);

  const double mach = s.sim_mach;
  const double tas_square = (s.sim_temperature + 273.15) / (0.2 * mach * mach + 1.0);
  s.sim_tas = f32(39.0 * mach * std::sqrt(tas_square > 0.0 ? tas_square : 0.0));
  s.sim_ground_speed = f32(ground_speed_from_wind(s.sim_wind_speed, s.sim_wind_direction, s.sim_tas, s.sim_heading_true));
  // On the ground the wheels, not the air, carry the aircraft: the triangle
  // of airspeed and wind would give a parked aircraft the crosswind as its
  // speed.  There the simulator's own ground speed holds (0 when parked).
  if (sim_var(::panel::var::kOnGround) != 0)
    s.sim_ground_speed = f32(std::max(0.0, sim_var(::panel::var::kGroundSpeed)) * kKnotsPerMetrePerSecond);
  s.sim_fuel_flow = f32((t(173) + t(138)) * 0.001);

  write_fs2k(s);
  fmc_link.fs2k_dirty = 1;
}

}  // namespace gp
