/*
 * Keeps one record of take-off speeds and selector targets and one torque table per family, and
 * picks the weight band to read them with. A model number is mapped to a family, whose constant
 * figures fill_performance copies into module-wide storage. Readers get references to that
 * storage, so a fill has to come first: until then the figures read as 0. The band depends on the
 * zero-fuel weight in the shared state and on the simulator's fuel at the moment of the call, so
 * the same question can get a different answer later in a flight.
 */
#include "gaugepack/systems/performance.h"

#include <cmath>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/systems/torque_data.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

namespace pv = panel::var;

constexpr double kFuelPoundsToKg = 0.4536;

// One family's figures as typed once: bands, speeds and selector targets.
struct FamilyData {
  // Has to match the row's place in kFamilies, because data_of indexes the array by the enum value
  // and does not search for this field.
  PerfFamily family;
  const char* name;
  bool second_half;
  std::int32_t band_count;
  // v1 and v2 share this index, and entries past band_count are 0. A family with a second half
  // needs twice its band_count within kTorqueRows: 11 bands take 22 of the 24 rows.
  std::int32_t band_weight[kMaxBands];
  std::int32_t v1[kMaxBands];  // VR is the same
  std::int32_t v2[kMaxBands];
  std::int32_t prop_to, prop_clb, prop_crz;
  double torque_to, torque_mct, torque_clb_low;
  const TorqueCells* torque;
};

constexpr FamilyData kFamilies[kFamilyCount] = {
    {PerfFamily::k42300, "42-300", true, 5,
     {13000, 14000, 15000, 16000, 16900},
     {92, 92, 96, 100, 103},
     {99, 99, 102, 105, 109},
     100, 86, 77, 92.0, 85.0, 90.0, &torque_data::k42300},
    {PerfFamily::k42500, "42-500", false, 8,
     {12000, 13000, 14000, 15000, 16000, 17000, 18000, 18600},
     {105, 105, 105, 105, 105, 105, 108, 110},
     {112, 112, 112, 112, 112, 112, 112, 115},
     100, 82, 82, 90.0, 100.0, 109.8, &torque_data::k42500},
    {PerfFamily::k72200, "72-200", true, 11,
     {13000, 14000, 15000, 16000, 17000, 18000, 19000, 20000, 21000, 21500, 22000},
     {100, 100, 100, 100, 100, 104, 107, 111, 114, 115, 117},
     {105, 105, 105, 105, 105, 108, 111, 114, 117, 118, 120},
     100, 86, 77, 90.0, 90.9, 92.7, &torque_data::k72200},
    {PerfFamily::k72212, "72-212", true, 8,
     {14000, 15000, 18000, 19000, 20000, 21000, 21500, 22000},
     {106, 106, 106, 106, 106, 108, 110, 111},
     {112, 112, 112, 112, 112, 112, 113, 114},
     100, 86, 77, 90.0, 90.9, 92.7, &torque_data::k72212},
    {PerfFamily::k72500, "72-500", false, 12,
     {13000, 14000, 15000, 16000, 17000, 18000, 19000, 20000, 21000, 21500, 22000, 22500},
     {104, 104, 104, 104, 104, 104, 104, 105, 108, 109, 111, 112},
     {110, 110, 110, 110, 110, 110, 110, 110, 111, 113, 114, 115},
     100, 82, 82, 90.0, 90.9, 92.7, &torque_data::k72500},
};

const FamilyData& data_of(PerfFamily f) { return kFamilies[static_cast<int>(f)]; }

ModelPerformance g_records[kFamilyCount];
TorqueTable g_tables[kFamilyCount];

}  // namespace

std::optional<PerfFamily> family_of_model(std::int32_t model) {
  switch (model) {
    case 42300: return PerfFamily::k42300;
    case 42500: return PerfFamily::k42500;
    case 72200:
    case 72201:
    case 72202: return PerfFamily::k72200;
    case 72212: return PerfFamily::k72212;
    case 72500: return PerfFamily::k72500;
    default: return std::nullopt;
  }
}

const char* family_name(PerfFamily f) { return data_of(f).name; }
bool family_has_second_half(PerfFamily f) { return data_of(f).second_half; }

ModelPerformance& performance_record(PerfFamily f) { return g_records[static_cast<int>(f)]; }
TorqueTable& torque_table(PerfFamily f) { return g_tables[static_cast<int>(f)]; }

// Leaves band_count, the propeller speeds and the torques alone; fill_performance overwrites those
// itself.
void clear_performance_record(ModelPerformance& record) {
  for (int i = 0; i < kMaxBands; ++i) {
    record.band_weight[i] = 0;
    record.v1_speed[i] = 0;
    record.vr_speed[i] = 0;
    record.v2_speed[i] = 0;
  }
}

void fill_performance(PerfFamily f) {
  const FamilyData& d = data_of(f);
  ModelPerformance& r = performance_record(f);
  clear_performance_record(r);
  r.band_count = d.band_count;
  for (int i = 0; i < d.band_count; ++i) {
    r.band_weight[i] = d.band_weight[i];
    r.v1_speed[i] = d.v1[i];
    r.vr_speed[i] = d.v1[i];
    r.v2_speed[i] = d.v2[i];
  }
  r.prop_speed_to = d.prop_to;
  r.prop_speed_clb = d.prop_clb;
  r.prop_speed_crz = d.prop_crz;
  r.torque_to = d.torque_to;
  r.torque_mct = d.torque_mct;
  r.torque_clb_low = d.torque_clb_low;
  torque_table(f).cells = *d.torque;
}

void fill_performance_42300() { fill_performance(PerfFamily::k42300); }
void fill_performance_42500() { fill_performance(PerfFamily::k42500); }
void fill_performance_72200() { fill_performance(PerfFamily::k72200); }
void fill_performance_72212() { fill_performance(PerfFamily::k72212); }
void fill_performance_72500() { fill_performance(PerfFamily::k72500); }

void load_performance_record() {
  // A model outside the five families changes nothing, so records filled earlier keep their
  // figures.
  if (const auto f = family_of_model(state.ATR_MSYS_MODEL)) fill_performance(*f);
}

std::int32_t gross_weight_kg(const AircraftState& s) {
  // Both tanks are summed in fuel units, then turned into pounds and kilograms. 1000 units at 6.7
  // pounds each give 3039 kg.
  const double fuel = (sim_var(pv::kFuelRightTank) + sim_var(pv::kFuelLeftTank)) * sim_var(pv::kFuelWeightPerUnit) *
                      kFuelPoundsToKg;
  // Added in 64 bits because the sum of two 32-bit values can overflow; the result is then clamped
  // to the 32-bit range.
  const std::int64_t w = std::int64_t{s.ATR_MSYS_ZFW} + saturate_i32(fuel);
  return w > INT32_MAX ? INT32_MAX : w < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(w);
}

// Searches down from the heaviest band to the first one not above w, then lets the midpoint decide
// between it and the next. With the 42-300 bands, 13500 stays in band 0 and 13501 goes to band 1.
// The result is not negative even for a record without bands.
std::int32_t weight_band_for(const ModelPerformance& record, std::int32_t w) {
  const std::int32_t n = record.band_count < 0 ? 0 : record.band_count > kMaxBands ? kMaxBands : record.band_count;
  std::int32_t i = n - 1;
  while (i >= 0 && record.band_weight[i] > w) --i;
  if (i == -1) return 0;
  // At or above the heaviest band there is no next entry, so the code below must not read i + 1.
  if (i == n - 1) return n - 1;
  const std::int64_t lo = record.band_weight[i];
  const std::int64_t hi = record.band_weight[i + 1];
  const std::int64_t mid = lo + (hi - lo) / 2;
  return w > mid ? i + 1 : i;
}

std::int32_t weight_band_index(const ModelPerformance& record) { return weight_band_for(record, gross_weight_kg()); }

void takeoff_speeds(std::int32_t& v1, std::int32_t& vr, std::int32_t& v2) {
  v1 = vr = v2 = 0;
  const auto f = family_of_model(state.ATR_MSYS_MODEL);
  if (!f) return;
  const ModelPerformance& r = performance_record(*f);
  const std::int32_t b = weight_band_index(r);
  v1 = r.v1_speed[b];
  vr = r.vr_speed[b];
  v2 = r.v2_speed[b];
}

}  // namespace gp
