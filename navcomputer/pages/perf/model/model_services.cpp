// The model in the route's services: the predictions and the predicted N1
// take these curves in place of their stand-ins.

#include "navcomputer/pages/perf/model/perf_model.h"
#include "navcomputer/route/recompute.h"

namespace nc::perf {

namespace {
std::int16_t word(std::int32_t v) { return static_cast<std::int16_t>(v); }
}  // namespace

void install_perf_model() {
  RouteServices& s = route_services();
  s.calc_continuous_n1 = [](float t, float h) { return calc_continuous_n1(t, h); };
  s.calc_fuel_flow = [](std::int32_t h, float n1) { return calc_fuel_flow(h, n1); };
  s.calc_takeoff_n1 = [](float t, float h, std::int32_t r) { return calc_takeoff_n1(t, h, word(r)); };
  s.calc_assumed_temp_n1 = [](float oat, float sel, float h, std::int32_t r) {
    return calc_assumed_temp_n1(oat, sel, h, word(r));
  };
  s.calc_climb_n1 = [](float t, float h, std::int32_t r) { return calc_climb_n1(t, h, word(r)); };
  s.calc_go_around_n1 = [](float t, float h, std::int32_t r) { return calc_go_around_n1(t, h, word(r)); };
}

}  // namespace nc::perf
