#pragma once
// Performance records of the five families: take-off speeds by weight band,
// the fixed targets of the power-management selector, and the torque tables
// by weight band, altitude point and temperature point.  The current family's
// record and table are filled at every post-install.

#include <array>
#include <cstdint>
#include <optional>

#include "gaugepack/core/aircraft_state.h"

namespace gp {

inline constexpr int kMaxBands = 20;
inline constexpr int kTorqueRows = 24;
inline constexpr int kAltitudePoints = 10;
inline constexpr int kTemperaturePoints = 7;

struct ModelPerformance {
  std::int32_t band_weight[kMaxBands] = {};  // kg, ascending
  std::int32_t band_count = 0;
  std::int32_t v1_speed[kMaxBands] = {};
  std::int32_t vr_speed[kMaxBands] = {};
  std::int32_t v2_speed[kMaxBands] = {};
  std::int32_t prop_speed_to = 0;   // percent, selector position 0
  std::int32_t prop_speed_clb = 0;  // position 2
  std::int32_t prop_speed_crz = 0;  // position 3
  double torque_to = 0.0;           // percent, position 0
  double torque_mct = 0.0;          // position 1
  double torque_clb_low = 0.0;      // position 2 below 7500 ft
};

// Torque in percent, [row][altitude point][temperature point]; rows are the
// weight bands, then for two-half families the same bands again for an
// engine whose propeller speed is above 80 percent.
using TorqueCells = std::array<std::array<std::array<double, kTemperaturePoints>, kAltitudePoints>, kTorqueRows>;
struct TorqueTable {
  TorqueCells cells{};
};

enum class PerfFamily : std::uint8_t { k42300, k42500, k72200, k72212, k72500 };
inline constexpr int kFamilyCount = 5;

// The family of a ModelId (72201 and 72202 fly the 72-200 figures).
std::optional<PerfFamily> family_of_model(std::int32_t model);
const char* family_name(PerfFamily f);
// True for the families whose table has a second half.
bool family_has_second_half(PerfFamily f);

// The global record and table of each family (zero until filled).
ModelPerformance& performance_record(PerfFamily f);
TorqueTable& torque_table(PerfFamily f);

void clear_performance_record(ModelPerformance& record);
void fill_performance_42300();
void fill_performance_42500();
void fill_performance_72200();
void fill_performance_72212();
void fill_performance_72500();
void fill_performance(PerfFamily f);

// Zero-fuel weight plus the fuel of both tanks, kg (simulator values read now;
// a value that is not a number counts as no fuel).
std::int32_t gross_weight_kg(const AircraftState& s = state);

// The band nearest to weight w: a weight at the midpoint between two bands
// takes the lighter one.
std::int32_t weight_band_for(const ModelPerformance& record, std::int32_t w);
// The band of the present gross weight.
std::int32_t weight_band_index(const ModelPerformance& record);

// V1, VR and V2 of the current model at the present gross weight (all 0 for
// a model without a record).
void takeoff_speeds(std::int32_t& v1, std::int32_t& vr, std::int32_t& v2);

}  // namespace gp
