// gp_perf_probe: prints what the performance data and the thrust targets give
// for chosen conditions, without a simulator.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gaugepack/core/steps.h"
#include "gaugepack/core/tests/fakes.h"
#include "gaugepack/guidance/thrust.h"
#include "gaugepack/systems/power_management.h"
#include "platform/panel/variables.h"

namespace {

namespace pv = panel::var;

constexpr const char* kUsage =
    "usage: gp_perf_probe COMMAND ARGS...\n"
    "  speeds MODEL KG                           weight band and V1/VR/V2\n"
    "  torque MODEL KNOB FEET OAT [--weight KG] [--prop FRACTION]\n"
    "                                            torque targets of both engines\n"
    "  takeoff-n1 RATING OAT FEET [--sel C]      takeoff N1 (assumed temperature with --sel)\n"
    "  climb-n1 OAT FEET CLBTYPE                 climb N1\n"
    "MODEL is 42300, 42500, 72200, 72201, 72202, 72212 or 72500; KNOB 0 take-off,\n"
    "1 maximum continuous, 2 climb, 3 cruise; negative numbers are values.\n";

int usage_error() {
  // Goes to stderr with status 2, while a requested --help prints the same text to stdout with
  // status 0.
  std::fputs(kUsage, stderr);
  return 2;
}

// Accepts the text only if all of it is one finite number: "12x" stops strtod before the end,
// "1e999" sets ERANGE, and "nan" fails the finite test.
std::optional<double> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // strtod needs a terminating null, which a string_view does not promise, so it reads a copy.
  const std::string s(text);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success; an older ERANGE would
  // refuse a good number.
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Positional values and --name value options; "-5" is a value.
struct Args {
  std::vector<double> values;
  std::optional<double> weight, prop, sel;
  bool ok = true;
};

Args parse(int argc, char** argv, int from) {
  Args a;
  for (int i = from; i < argc; ++i) {
    const std::string_view w = argv[i];
    // Only a leading double dash marks an option, so "-5" falls through to the values below.
    if (w.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return a.ok = false, a;
      // Stepping i here takes the option's value out of the loop, so it is not also counted as a
      // positional value.
      const auto v = number(argv[++i]);
      if (!v) return a.ok = false, a;
      if (w == "--weight") a.weight = v;
      else if (w == "--prop") a.prop = v;
      else if (w == "--sel") a.sel = v;
      else return a.ok = false, a;
      continue;
    }
    const auto v = number(w);
    if (!v) return a.ok = false, a;
    a.values.push_back(*v);
  }
  return a;
}

// The comparison is exact, so 42300.5 is refused. The commands rely on this check before they cast
// the model to an integer and dereference its family.
bool known_model(double m) {
  for (int id : {42300, 42500, 72200, 72201, 72202, 72212, 72500})
    if (m == id) return true;
  return false;
}

// Puts the whole weight into ATR_MSYS_ZFW and empties both tanks, so that no fuel from them adds
// to the given figure.
void set_weight(gp::test::Rig& rig, double kg) {
  gp::state.ATR_MSYS_ZFW = gp::saturate_i32(kg);
  rig.sim.vars[pv::kFuelRightTank] = rig.sim.vars[pv::kFuelLeftTank] = 0;
}

int speeds(gp::test::Rig& rig, const Args& a) {
  // Options this command does not use are refused instead of being silently ignored.
  if (a.values.size() != 2 || !known_model(a.values[0]) || a.weight || a.prop || a.sel) return usage_error();
  // The model goes into the shared state first, because the load below takes no argument to name
  // it.
  gp::state.ATR_MSYS_MODEL = static_cast<std::int32_t>(a.values[0]);
  gp::load_performance_record();
  set_weight(rig, a.values[1]);
  const auto& r = gp::performance_record(*gp::family_of_model(gp::state.ATR_MSYS_MODEL));
  std::int32_t v1, vr, v2;
  gp::takeoff_speeds(v1, vr, v2);
  const std::int32_t band = gp::weight_band_index(r);
  std::printf("family %s  band %d (%d kg)  V1 %d  VR %d  V2 %d\n",
              gp::family_name(*gp::family_of_model(gp::state.ATR_MSYS_MODEL)), band, r.band_weight[band], v1, vr,
              v2);
  return 0;
}

int torque(gp::test::Rig& rig, const Args& a) {
  if (a.values.size() != 4 || !known_model(a.values[0]) || a.sel) return usage_error();
  const double knob = a.values[1];
  if (!(knob == 0 || knob == 1 || knob == 2 || knob == 3)) return usage_error();
  gp::state.ATR_MSYS_MODEL = static_cast<std::int32_t>(a.values[0]);
  gp::load_performance_record();
  const auto family = *gp::family_of_model(gp::state.ATR_MSYS_MODEL);
  // Without --weight, the weight is the first entry of the family's own band table, so the record
  // must be loaded by now.
  set_weight(rig, a.weight.value_or(gp::performance_record(family).band_weight[0]));
  rig.sim.vars[pv::kAltitude] = a.values[2];
  rig.sim.vars[pv::kOutsideTemperature] = a.values[3];
  rig.sim.vars[pv::kPropeller1Speed] = rig.sim.vars[pv::kPropeller2Speed] = a.prop.value_or(0.8);
  rig.sim.vars[pv::kOnGround] = 1;
  // The step takes its conditions from the state and the simulator variables, not from arguments:
  // everything is set before it runs, and the targets are read back from the state.
  gp::state.ATR_MSYS_PMGT_KNOB = static_cast<std::int32_t>(knob);
  gp::power_management_step();
  const gp::PointIndex t = gp::temperature_point_index();
  const gp::PointIndex al = gp::altitude_point_index();
  std::printf("family %s  band %d  altitude points %d-%d (%.2f)  temperature points %d-%d (%.2f)\n",
              gp::family_name(family), gp::weight_band_index(gp::performance_record(family)), al.lo, al.hi,
              al.fraction, t.lo, t.hi, t.fraction);
  std::printf("torque target engine 1 %.2f  engine 2 %.2f\n", gp::state.pm_target_torque1, gp::state.pm_target_torque2);
  return 0;
}

int takeoff(const Args& a) {
  if (a.values.size() != 3 || a.weight || a.prop) return usage_error();
  const auto rating = static_cast<float>(a.values[0]);
  const auto oat = static_cast<float>(a.values[1]);
  const auto feet = static_cast<float>(a.values[2]);
  float n1;
  if (!a.sel) {
    n1 = gp::takeoff_n1(oat, feet, rating);
  } else {
    const auto sel = static_cast<float>(*a.sel);
    // With OAT 15, --sel 40 takes the assumed-temperature calculation, while --sel 10 gives the
    // plain takeoff N1 at 10, not at 15.
    n1 = sel > oat ? gp::assumed_temperature_n1(oat, sel, feet, rating) : gp::takeoff_n1(sel, feet, rating);
  }
  std::printf("takeoff N1 %.2f\n", n1);
  return 0;
}

int climb(const Args& a) {
  if (a.values.size() != 3 || a.weight || a.prop || a.sel) return usage_error();
  std::printf("climb N1 %.2f\n", gp::climb_n1(static_cast<float>(a.values[0]), static_cast<float>(a.values[1]),
                                              static_cast<float>(a.values[2])));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is recognised only as the sole argument; "speeds --help" reaches parse as an option
  // without a value and ends in the usage error.
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) return usage_error();
  const std::string_view command = argv[1];
  const Args a = parse(argc, argv, 2);
  if (!a.ok) return usage_error();
  // Built once the arguments have parsed, and kept alive until the command returns. The two N1
  // commands get their conditions as arguments, so they are not handed the rig.
  gp::test::Rig rig;
  if (command == "speeds") return speeds(rig, a);
  if (command == "torque") return torque(rig, a);
  if (command == "takeoff-n1") return takeoff(a);
  if (command == "climb-n1") return climb(a);
  return usage_error();
}
