#pragma once
// The simulator values of one link cycle: read, converted into the units
// the guidance and Navcomputer use, kept for the guidance steps of the same
// cycle, exported to FM_FS2K, and the pause test on the simulator's second.

#include <cstdint>
#include <span>

namespace gp {

// The simulator variables the export reads, in reading order.
inline constexpr int kSimExportTokens[35] = {82,  74,  73,  2,   61,  64,  78,  71,  72,  86,  81,  303,
                                             305, 304, 292, 298, 290, 350, 626, 645, 65,  306, 6,   7,
                                             5,   8,   343, 344, 138, 173, 128, 163, 783, 103, 123};

struct SimSample {
  float sim_magvar = 0, sim_altitude = 0, sim_ground_elevation = 0, sim_airspeed = 0, sim_tas = 0;
  float sim_ground_speed = 0, sim_mach = 0, sim_latitude = 0, sim_longitude = 0;
  float sim_fuel_quantity = 0, sim_fuel_weight = 0, sim_heading_true = 0, sim_heading_mag = 0;
  std::int32_t sim_hour = 0, sim_minute = 0, sim_second = 0, sim_day = 0;
  float sim_height_agl = 0, sim_vertical_speed = 0, sim_wind_speed = 0, sim_wind_direction = 0;
  float sim_pitch = 0, sim_fuel_flow = 0, sim_temperature = 0;
  float sim_pitch_up = 0, sim_trim_value = 0, sim_eng1_n1 = 0, sim_eng2_n1 = 0;
  std::int32_t sim_autopilot_on = 0, sim_value_123 = 0, sim_value_128 = 0, sim_value_163 = 0;
};

extern SimSample sim_sample;
// Cycles in a row with an unchanged simulator second (the pause test).
extern std::int32_t sim_second_repeats;
inline constexpr std::int32_t kPauseCycles = 20;

// sqrt(w^2 + tas^2 - 2 w tas cos(heading - wind direction)).
double ground_speed_from_wind(float wind_speed, float wind_direction, float tas, float heading);

// Reads the simulator, fills sim_sample, writes FM_FS2K when it is mapped,
// marks it dirty and updates the pause state.
void export_fs_data();

}  // namespace gp
