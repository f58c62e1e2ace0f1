#include "gaugepack/systems/performance.h"

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/model_options.h"
#include "gaugepack/core/sim_link.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

struct SpeedBands {
  std::int32_t count;
  std::int32_t weight[12];
  std::int32_t v1[12];  // VR is the same in every band
  std::int32_t v2[12];
};

constexpr SpeedBands k42300{5, {13000, 14000, 15000, 16000, 16900}, {92, 92, 96, 100, 103}, {99, 99, 102, 105, 109}};
constexpr SpeedBands k42500{8,
                            {12000, 13000, 14000, 15000, 16000, 17000, 18000, 18600},
                            {105, 105, 105, 105, 105, 105, 108, 110},
                            {112, 112, 112, 112, 112, 112, 112, 115}};
constexpr SpeedBands k72200{11,
                            {13000, 14000, 15000, 16000, 17000, 18000, 19000, 20000, 21000, 21500, 22000},
                            {100, 100, 100, 100, 100, 104, 107, 111, 114, 115, 117},
                            {105, 105, 105, 105, 105, 108, 111, 114, 117, 118, 120}};
constexpr SpeedBands k72212{8,
                            {14000, 15000, 18000, 19000, 20000, 21000, 21500, 22000},
                            {106, 106, 106, 106, 106, 108, 110, 111},
                            {112, 112, 112, 112, 112, 112, 113, 114}};
constexpr SpeedBands k72500{12,
                            {13000, 14000, 15000, 16000, 17000, 18000, 19000, 20000, 21000, 21500, 22000, 22500},
                            {104, 104, 104, 104, 104, 104, 104, 105, 108, 109, 111, 112},
                            {110, 110, 110, 110, 110, 110, 110, 110, 111, 113, 114, 115}};

const SpeedBands* family_of(std::int32_t model) {
  switch (model) {
    case kModel42300: return &k42300;
    case kModel42500: return &k42500;
    case kModel72200:
    case kModel72201:
    case kModel72202: return &k72200;
    case kModel72212: return &k72212;
    case kModel72500: return &k72500;
    default: return nullptr;
  }
}

std::int64_t gross_weight() {
  namespace v = panel::var;
  const double fuel = (sim_var(v::kFuelRightTank) + sim_var(v::kFuelLeftTank)) * sim_var(v::kFuelWeightPerUnit);
  return std::int64_t{state.ATR_MSYS_ZFW} + sim_trunc_i32(fuel * 0.4536);
}

int band_of(const SpeedBands& b, std::int64_t w) {
  const int n = b.count;
  int i = n - 1;
  while (i >= 0 && b.weight[i] > w) --i;
  if (i < 0) return 0;
  if (i == n - 1) return n - 1;
  const std::int32_t lo = b.weight[i];
  const std::int32_t mid = lo + (b.weight[i + 1] - lo) / 2;
  return w > mid ? i + 1 : i;
}

}  // namespace

void takeoff_speeds(std::int32_t& v1, std::int32_t& vr, std::int32_t& v2) {
  const SpeedBands* b = family_of(state.ATR_MSYS_MODEL);
  if (b == nullptr) {
    v1 = vr = v2 = 0;
    return;
  }
  const int i = band_of(*b, gross_weight());
  v1 = vr = b->v1[i];
  v2 = b->v2[i];
}

}  // namespace gp
