// ENG1 (torque, propeller speed, ITT and gas-generator dials with read-outs
// and bugs) and ENG2 (oil, fuel-flow dials and fuel-used counters).
#include <algorithm>
#include <cmath>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/gauges/gauge_links.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/indicators.h"
#include "gaugepack/gauges/knob_input.h"
#include "platform/panel/variables.h"

namespace gp {

// Feeds two engine gauges from simulator variables and the shared aircraft state. Callbacks bound
// to one engine turn a reading into a needle value, a picture index or text, and one static struct
// per gauge builds the elements around them and links these into a chain. Needles and read-outs go
// to zero or blank when the bus behind powered() is dead, except the oil-temperature needles and
// the torque bugs. Clicks write the bugs and fuel-used references back to state, where the next
// draw picks them up. eng2_callback must have filled eng2_fuel_unit_weight before the counters can
// count.
double eng2_fuel_unit_weight = 0.0;

namespace {

using namespace parts;
namespace v = panel::var;

// Variables of engines 1 and 2.
constexpr int kTorque[2] = {v::kEngine1Torque, v::kEngine2Torque};
constexpr int kNp[2] = {v::kPropeller1Speed, v::kPropeller2Speed};
constexpr int kItt[2] = {631, 650};
constexpr int kGg[2] = {v::kEngine1N1, v::kEngine2N1};
// Used in place of kGg by the second gas-generator needle of each engine, and only on models other
// than 42300.
constexpr int kGgSecond[2] = {625, 644};
constexpr int kOilPressure[2] = {562, 572};
constexpr int kOilTemperature[2] = {147, 182};
constexpr int kFuelFlow[2] = {638, 657};
constexpr int kTank[2] = {v::kFuelLeftTank, v::kFuelRightTank};

bool powered() { return state.ATR_MSYS_ELEC_DC_ESS_BUS; }
// Any number other than 2 selects engine 1, so the result is always a valid index into the
// two-entry tables above.
int index_of(int engine) { return engine == 2 ? 1 : 0; }

}  // namespace

// The variable is a fraction, so 0.873 is written as 87.3. Negative torque reads 0.0, but there is
// no upper limit here.
void eng1_torque_text(int engine, panel::ElementHeader* e) {
  if (!powered()) return clear_text(e);
  write_text(e, "%5.1f", std::max(sim_var(kTorque[index_of(engine)]), 0.0) * 100.0);
}

// The read-out stops at 102.0: a speed of 1.05 is clamped to 1.02 before scaling to percent.
void eng1_np_text(int engine, panel::ElementHeader* e) {
  if (!powered()) return clear_text(e);
  write_text(e, "%5.1f", std::clamp(sim_var(kNp[index_of(engine)]), 0.0, 1.02) * 100.0);
}

void eng1_itt_text(int engine, panel::ElementHeader* e) {
  if (!powered()) return clear_text(e);
  // Converts degrees Rankine to Celsius: 491.67 is the freezing point of water and the factor is
  // 5/9. A reading of 1931.67 gives 1440 * 5/9 = 800.
  const double celsius = (sim_var(kItt[index_of(engine)]) - 491.67) * 0.5555555555555556;
  write_text(e, "%5.0f", std::max(celsius, 0.0));
}

// Compares in Rankine, without converting: 2292 is just over 1000 degrees Celsius. The result is
// picture 0, the only one the icon has, or -1 for none, which is also the answer with the bus
// dead.
double eng1_itt_light(int engine) { return powered() && sim_var(kItt[index_of(engine)]) > 2292.0 ? 0 : -1; }

double eng1_gg_pointer(int engine, bool second) {
  if (!powered()) return 0;
  const int i = index_of(engine);
  // Each engine has two needles on one gas-generator dial. On model 42300 both read the same
  // variable and lie on top of each other; on other models the second one follows its own
  // variable.
  if (!second || state.ATR_MSYS_MODEL == 42300) return sim_var(kGg[i]);
  return sim_var(kGgSecond[i]);
}

double eng1_np_needle(int engine, bool lit) {
  if (!powered()) return 0;
  const double np = sim_var(kNp[index_of(engine)]);
  // Only the unlit needle is capped. At 1.05 it gets 1.02, like the read-out, while the lit copy
  // gets the full 1.05.
  return lit ? np : std::min(np, 1.02);
}

void eng1_torque_bug_step(int engine, std::uint32_t flags) {
  // A reference into the state, so the steps below move the needle drawn by bug1 or bug2 without
  // any further store.
  double& bug = engine == 2 ? state.ATR_MSYS_ENG1_TRQ2_BUG : state.ATR_MSYS_ENG1_TRQ1_BUG;
  // The limits allow for the rounding of the hundredth steps.
  constexpr double kSlack = 1e-9;
  // The bug runs from 0 to 1 in steps of one percent torque. If rounding leaves it at
  // 0.99999999999, it already fails the upper test and cannot step on to 1.01; the lower test
  // stops a tiny remainder above 0 from going negative in the same way.
  if (knob_event(flags).right) {
    if (bug < 1.0 - kSlack) bug += 0.01;
  } else if (bug > kSlack) {
    bug -= 0.01;
  }
}

// The result is in percent, unlike the propeller speed variable, which is a fraction. That is why
// the tooltip arguments use a scale of 1.0 for this value and 100.0 for the variable. A knob
// position outside 0 to 3 gives 0.
double eng1_np_target() {
  double np1 = 0, np2 = 0;
  switch (state.ATR_MSYS_PMGT_KNOB) {
    case 0: to_prop_targets(np1, np2); break;
    case 1: np1 = 100.0; break;
    case 2: clb_prop_targets(np1, np2); break;
    case 3: crz_prop_targets(np1, np2); break;
    default: break;
  }
  return np1;
}

void eng2_fuel_used_text(int engine, panel::ElementHeader* e) {
  // Leaving here also keeps the reference untouched, so fuel added while the bus is dead is only
  // noticed at the first powered draw.
  if (!powered()) return clear_text(e);
  const int i = index_of(engine);
  std::int32_t& ref = engine == 2 ? state.ATR_MSYS_ENG2_FU2_START : state.ATR_MSYS_ENG2_FU1_START;
  // Tank quantity times unit weight, times 0.4536 to turn pounds into kilograms, as a whole
  // number.
  const auto q = static_cast<std::uint32_t>(to_i32(eng2_fuel_unit_weight * sim_var(kTank[i]) * 0.4536));
  // The reference never stays below the present quantity, so the unsigned subtraction that follows
  // cannot wrap. With a reference of 1500 and 1380 left the counter shows 0120; after refuelling
  // to 1600 the reference rises to 1600 and it shows 0000.
  if (static_cast<std::uint32_t>(ref) < q) ref = static_cast<std::int32_t>(q);
  write_text(e, "%04d", static_cast<int>(static_cast<std::uint32_t>(ref) - q));
}

void eng2_fuel_used_reset(int engine) {
  std::int32_t& ref = engine == 2 ? state.ATR_MSYS_ENG2_FU2_START : state.ATR_MSYS_ENG2_FU1_START;
  // Must stay the same formula as in eng2_fuel_used_text, or the counter would not restart from
  // 0000. It works without bus power too.
  ref = to_i32(eng2_fuel_unit_weight * sim_var(kTank[index_of(engine)]) * 0.4536);
}

// 25 is the number of chain entries ahead of the first lit copy, c11: the face, ten read-outs and
// lights, and fourteen needles. Adding an element before c11 changes that count.
void eng1_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) { follow_panel_lighting(g, service, 25); }

void eng2_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  // Read at post-install only; both the counter and its reset use the stored value afterwards. The
  // 9 below counts the face, two counters and six needles ahead of the lit copy c3.
  if (service == panel::kPostInstall) eng2_fuel_unit_weight = sim_var(v::kFuelWeightPerUnit);
  follow_panel_lighting(g, service, 9);
}

namespace {

// ---------------------------------------------------------------- ENG1 values
double gg2_second(panel::ElementHeader*) { return eng1_gg_pointer(2, true); }
double gg2_first(panel::ElementHeader*) { return eng1_gg_pointer(2, false); }
double gg1_second(panel::ElementHeader*) { return eng1_gg_pointer(1, true); }
double gg1_first(panel::ElementHeader*) { return eng1_gg_pointer(1, false); }
double powered_var(int token) { return powered() ? sim_var(token) : 0.0; }
// The needle takes the variable in Rankine, so the points of the ITT dials must be in Rankine as
// well. Only the read-out converts to Celsius.
double itt2(panel::ElementHeader*) { return powered_var(kItt[1]); }
double itt1(panel::ElementHeader*) { return powered_var(kItt[0]); }
double np2(panel::ElementHeader*) { return eng1_np_needle(2, false); }
double np1(panel::ElementHeader*) { return eng1_np_needle(1, false); }
double np2_lit(panel::ElementHeader*) { return eng1_np_needle(2, true); }
double np1_lit(panel::ElementHeader*) { return eng1_np_needle(1, true); }
double tq2(panel::ElementHeader*) { return powered_var(kTorque[1]); }
double tq1(panel::ElementHeader*) { return powered_var(kTorque[0]); }
// The target is held in percent while the torque dial works in fractions. The pointer sits two
// percent above the target: a target of 90 gives (90 + 2) * 0.01 = 0.92. The tooltip shows the
// target without the added 2.
double target2(panel::ElementHeader*) { return powered() ? (state.pm_target_torque2 + 2.0) * 0.01 : 0.0; }
double target1(panel::ElementHeader*) { return powered() ? (state.pm_target_torque1 + 2.0) * 0.01 : 0.0; }
double bug2(panel::ElementHeader*) { return state.ATR_MSYS_ENG1_TRQ2_BUG; }
double bug1(panel::ElementHeader*) { return state.ATR_MSYS_ENG1_TRQ1_BUG; }
// This variable is already in percent, so it is not multiplied by 100 as torque is. The element
// callback must return a double, hence the 0 after the text has been written or cleared.
double gg_text2(panel::ElementHeader* e) {
  if (!powered()) return clear_text(e), 0;
  write_text(e, "%5.1f", std::max(sim_var(kGg[1]), 0.0));
  return 0;
}
double gg_text1(panel::ElementHeader* e) {
  if (!powered()) return clear_text(e), 0;
  write_text(e, "%5.1f", std::max(sim_var(kGg[0]), 0.0));
  return 0;
}
double itt_light2(panel::ElementHeader*) { return eng1_itt_light(2); }
double itt_light1(panel::ElementHeader*) { return eng1_itt_light(1); }
double itt_text2(panel::ElementHeader* e) { return eng1_itt_text(2, e), 0; }
double itt_text1(panel::ElementHeader* e) { return eng1_itt_text(1, e), 0; }
double np_text2(panel::ElementHeader* e) { return eng1_np_text(2, e), 0; }
double np_text1(panel::ElementHeader* e) { return eng1_np_text(1, e), 0; }
double tq_text2(panel::ElementHeader* e) { return eng1_torque_text(2, e), 0; }
double tq_text1(panel::ElementHeader* e) { return eng1_torque_text(1, e), 0; }

panel::ElementString readout(int x, int y, panel::ElementCallback cb) {
  return text(x, y, 33, 14, kReadoutGrey, "Quartz", 5, cb, img::kBright);
}

struct Dial {
  // The name must be one that find_dial knows, because its result is dereferenced at once.
  explicit Dial(const char* name) : dial(*dials::find_dial(name)), table(dial.points) {}
  // Has to be declared before table, which is built from its points; members are initialised in
  // declaration order.
  dials::Dial dial;
  NeedleTable<8> table;
  panel::ElementNeedle make(int picture, panel::ElementCallback cb, double step, std::uint32_t flags) {
    return needle(picture, dial.cx, dial.cy, table, cb, step, flags, kFailZero);
  }
};

// The order of the members matters: dials first, then the elements that use them, then the lit
// copies made from finished needles, and last the chain, which takes the addresses of them all. A
// copied object would carry a chain made from the addresses of the first one, so use it in place.
struct EngineDials {
  Dial gg_r{"gg_r"}, gg_l{"gg_l"}, itt_r{"itt_r"}, itt_l{"itt_l"}, np_r{"np_r"}, np_l{"np_l"}, tq_r{"tq_r"},
      tq_l{"tq_l"};
  panel::ElementHeader face_el = face(1190);
  panel::ElementString r_gg_text = readout(75, 231, gg_text2);
  panel::ElementString l_gg_text = readout(13, 231, gg_text1);
  panel::ElementIcon r_itt_light = icon(1207, 112, 174, 1, itt_light2, img::kBright);
  panel::ElementString r_itt_text = readout(75, 166, itt_text2);
  panel::ElementIcon l_itt_light = icon(1207, 50, 174, 1, itt_light1, img::kBright);
  panel::ElementString l_itt_text = readout(13, 166, itt_text1);
  panel::ElementString r_np_text = readout(75, 103, np_text2);
  panel::ElementString l_np_text = readout(13, 103, np_text1);
  panel::ElementString r_tq_text = readout(75, 40, tq_text2);
  panel::ElementString l_tq_text = readout(13, 40, tq_text1);
  panel::ElementNeedle n11 = gg_r.make(1195, gg2_second, 5, 0);
  panel::ElementNeedle n12 = gg_r.make(1195, gg2_first, 5, 0);
  panel::ElementNeedle n13 = gg_l.make(1195, gg1_second, 5, 0);
  panel::ElementNeedle n14 = gg_l.make(1195, gg1_first, 5, 0);
  panel::ElementNeedle n15 = itt_r.make(1195, itt2, 5, 0);
  panel::ElementNeedle n16 = itt_l.make(1195, itt1, 5, 0);
  panel::ElementNeedle n17 = np_r.make(1195, np2, 5, 0);
  panel::ElementNeedle n18 = np_l.make(1195, np1, 5, 0);
  panel::ElementNeedle n19 = tq_r.make(1195, tq2, 5, 0);
  panel::ElementNeedle n20 = tq_l.make(1195, tq1, 5, 0);
  // The target pointers and the bugs use the torque dials, so they share the scale of the torque
  // needles and can be compared with them directly.
  panel::ElementNeedle n21 = tq_r.make(1205, target2, 1, img::kBilinear);
  panel::ElementNeedle n22 = tq_l.make(1205, target1, 1, img::kBilinear);
  panel::ElementNeedle n23 = tq_r.make(1200, bug2, 5, img::kBilinear);
  panel::ElementNeedle n24 = tq_l.make(1200, bug1, 5, img::kBilinear);
  // The lit needles go out with the panel power; the unlit ones beneath
  // show zero.
  panel::ElementNeedle c11 = lit_by_panel_power(n11, true), c12 = lit_by_panel_power(n12),
                       c13 = lit_by_panel_power(n13), c14 = lit_by_panel_power(n14), c15 = lit_by_panel_power(n15),
                       c16 = lit_by_panel_power(n16);
  // The copy starts out with the capped callback of n17, so it is given the uncapped one before it
  // is stored.
  panel::ElementNeedle c17 = [this] {
    auto c = lit_by_panel_power(n17);
    c.update_cb = np2_lit;
    return c;
  }();
  panel::ElementNeedle c18 = [this] {
    auto c = lit_by_panel_power(n18);
    c.update_cb = np1_lit;
    return c;
  }();
  panel::ElementNeedle c19 = lit_by_panel_power(n19), c20 = lit_by_panel_power(n20), c21 = lit_by_panel_power(n21),
                       c22 = lit_by_panel_power(n22), c23 = lit_by_panel_power(n23), c24 = lit_by_panel_power(n24);
  // The 39 entries are the face, ten read-outs and lights, fourteen needles and their fourteen lit
  // copies. A new element needs a larger size as well as a place in the list.
  ElementChain<39> chain{&face_el,           &r_gg_text.header,  &l_gg_text.header,  &r_itt_light.header,
                         &r_itt_text.header, &l_itt_light.header, &l_itt_text.header, &r_np_text.header,
                         &l_np_text.header,  &r_tq_text.header,  &l_tq_text.header,  &n11.header,
                         &n12.header,        &n13.header,        &n14.header,        &n15.header,
                         &n16.header,        &n17.header,        &n18.header,        &n19.header,
                         &n20.header,        &n21.header,        &n22.header,        &n23.header,
                         &n24.header,        &c11.header,        &c12.header,        &c13.header,
                         &c14.header,        &c15.header,        &c16.header,        &c17.header,
                         &c18.header,        &c19.header,        &c20.header,        &c21.header,
                         &c22.header,        &c23.header,        &c24.header};
};
// Built during static initialisation, so the dial data that find_dial searches must be usable by
// then.
EngineDials g_eng1;

std::int32_t bug1_mouse(panel::Pixpoint*, std::uint32_t f) { return eng1_torque_bug_step(1, f), 0; }
std::int32_t bug2_mouse(panel::Pixpoint*, std::uint32_t f) { return eng1_torque_bug_step(2, f), 0; }

double target_torque1(double) { return state.pm_target_torque1; }
double target_torque2(double) { return state.pm_target_torque2; }
double np_target(double) { return eng1_np_target(); }
// The first value comes straight from the simulator variable, scaled from a fraction to percent.
// The second names no variable and gets its number from the function, already in percent.
const panel::MouseArg kTq1Args[2] = {{{static_cast<std::uint32_t>(kTorque[0])}, 100.0, {}, nullptr, nullptr},
                                     {{}, 1.0, {}, target_torque1, nullptr}};
const panel::MouseArg kTq2Args[2] = {{{static_cast<std::uint32_t>(kTorque[1])}, 100.0, {}, nullptr, nullptr},
                                     {{}, 1.0, {}, target_torque2, nullptr}};
const panel::MouseArg kNp1Args[2] = {{{static_cast<std::uint32_t>(kNp[0])}, 100.0, {}, nullptr, nullptr},
                                     {{}, 1.0, {}, np_target, nullptr}};
const panel::MouseArg kNp2Args[2] = {{{static_cast<std::uint32_t>(kNp[1])}, 100.0, {}, nullptr, nullptr},
                                     {{}, 1.0, {}, np_target, nullptr}};

namespace m = panel::mouse;
// Both buttons reach the step function, and the repeat flag keeps the bug moving while a button is
// held.
constexpr std::uint32_t kEngineKnobFlags = m::kRightSingle | m::kLeftSingle | m::kDownRepeat;

// Child areas are relative to their parent, so the same {42, 47, 17, 14} serves both torque dials:
// under the second parent it begins at x = 62 + 42 = 104. Every mouse_parent needs its own
// mouse_end_parent, the outermost included.
panel::MOUSERECT g_eng1_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({0, 0, 61, 63}, 43888),
    panel::mouse_tooltip("TQ: %1!.1f!% (FDAU: %2!.1f!%)", 2, kTq1Args),
    panel::mouse_child({42, 47, 17, 14}, panel::kCursorHand, kEngineKnobFlags, bug1_mouse),
    panel::mouse_end_parent(),
    panel::mouse_parent({62, 0, 61, 63}, 43888),
    panel::mouse_tooltip("TQ: %1!.1f!% (FDAU: %2!.1f!%)", 2, kTq2Args),
    panel::mouse_child({42, 47, 17, 14}, panel::kCursorHand, kEngineKnobFlags, bug2_mouse),
    panel::mouse_end_parent(),
    panel::mouse_parent({0, 63, 61, 63}, 43864),
    panel::mouse_tooltip("NP: %1!.1f!% (FDAU: %2!.1f!%)", 2, kNp1Args),
    panel::mouse_end_parent(),
    panel::mouse_parent({62, 63, 61, 63}, 43864),
    panel::mouse_tooltip("NP: %1!.1f!% (FDAU: %2!.1f!%)", 2, kNp2Args),
    panel::mouse_end_parent(),
    panel::mouse_parent({0, 126, 123, 63}, 43887),
    panel::mouse_end_parent(),
    panel::mouse_parent({0, 189, 123, 62}, 43809),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- ENG2
double ff2(panel::ElementHeader*) { return powered_var(kFuelFlow[1]); }
double ff1(panel::ElementHeader*) { return powered_var(kFuelFlow[0]); }
double oil_t2(panel::ElementHeader*) { return sim_var(kOilTemperature[1]); }
double oil_t1(panel::ElementHeader*) { return sim_var(kOilTemperature[0]); }
// 6.103515625e-05 is 1/16384, so a raw value of 16384 stands for 55 psi and 8192 for 27.5.
double psi(int i) { return powered() ? sim_var(kOilPressure[i]) * 6.103515625e-05 * 55.0 : 0.0; }
double oil_p2(panel::ElementHeader*) { return psi(1); }
double oil_p1(panel::ElementHeader*) { return psi(0); }
double fu_text2(panel::ElementHeader* e) { return eng2_fuel_used_text(2, e), 0; }
double fu_text1(panel::ElementHeader* e) { return eng2_fuel_used_text(1, e), 0; }

struct OilFuelDials {
  Dial ff_r{"ff_r"}, ff_l{"ff_l"}, oilt_r{"oilt_r"}, oilp_r{"oilp_r"}, oilt_l{"oilt_l"}, oilp_l{"oilp_l"};
  panel::ElementHeader face_el = face(1210);
  panel::ElementString fu2 = text(136, 45, 29, 14, kReadoutGrey, "Quartz", 4, fu_text2, img::kBright);
  panel::ElementString fu1 = text(73, 45, 29, 14, kReadoutGrey, "Quartz", 4, fu_text1, img::kBright);
  panel::ElementNeedle n3 = ff_r.make(1215, ff2, 5, 0);
  panel::ElementNeedle n4 = ff_l.make(1215, ff1, 5, 0);
  panel::ElementNeedle n5 = oilt_r.make(1215, oil_t2, 5, 0);
  panel::ElementNeedle n6 = oilp_r.make(1215, oil_p2, 5, 0);
  panel::ElementNeedle n7 = oilt_l.make(1215, oil_t1, 5, 0);
  panel::ElementNeedle n8 = oilp_l.make(1215, oil_p1, 5, 0);
  // As on ENG1: the lit needles go out with the panel power.
  panel::ElementNeedle c3 = lit_by_panel_power(n3, true), c4 = lit_by_panel_power(n4), c5 = lit_by_panel_power(n5),
                       c6 = lit_by_panel_power(n6), c7 = lit_by_panel_power(n7), c8 = lit_by_panel_power(n8);
  ElementChain<15> chain{&face_el,   &fu2.header, &fu1.header, &n3.header, &n4.header,
                         &n5.header, &n6.header,  &n7.header,  &n8.header, &c3.header,
                         &c4.header, &c5.header,  &c6.header,  &c7.header, &c8.header};
};
OilFuelDials g_eng2;

std::int32_t reset1_mouse(panel::Pixpoint*, std::uint32_t) { return eng2_fuel_used_reset(1), 0; }
std::int32_t reset2_mouse(panel::Pixpoint*, std::uint32_t) { return eng2_fuel_used_reset(2), 0; }

// The same factor as in psi(), so that tooltip and needle agree while the bus is powered.
const panel::MouseArg kOilP1{{static_cast<std::uint32_t>(kOilPressure[0])}, 6.103515625e-05 * 55.0, {}, nullptr, nullptr};
const panel::MouseArg kOilP2{{static_cast<std::uint32_t>(kOilPressure[1])}, 6.103515625e-05 * 55.0, {}, nullptr, nullptr};
// Scales the raw value by 350/16384: a reading of 4096 comes out as 87.5 degrees.
const panel::MouseArg kOilT1{{static_cast<std::uint32_t>(kOilTemperature[0])}, 6.103515625e-05 * 140.0 * 2.5, {}, nullptr, nullptr};
const panel::MouseArg kOilT2{{static_cast<std::uint32_t>(kOilTemperature[1])}, 6.103515625e-05 * 140.0 * 2.5, {}, nullptr, nullptr};
// Pounds to kilograms per hour, so 1000 shows as 453.6. The needle gets the unscaled variable, so
// its dial points are in pounds.
const panel::MouseArg kFf1{{static_cast<std::uint32_t>(kFuelFlow[0])}, 0.4536, {}, nullptr, nullptr};
const panel::MouseArg kFf2{{static_cast<std::uint32_t>(kFuelFlow[1])}, 0.4536, {}, nullptr, nullptr};

// The two reset areas sit directly under the outermost parent, so their coordinates are those of
// the whole gauge, not of a fuel-flow dial.
panel::MOUSERECT g_eng2_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({5, 6, 24, 49}, 43854),
    panel::mouse_tooltip("Oil Pressure #1: %1!.0f!%psi", 1, &kOilP1),
    panel::mouse_end_parent(),
    panel::mouse_parent({189, 6, 24, 49}, 43854),
    panel::mouse_tooltip("Oil Pressure #2: %1!.0f!%psi", 1, &kOilP2),
    panel::mouse_end_parent(),
    panel::mouse_parent({30, 6, 24, 49}, 43855),
    panel::mouse_tooltip("Oil Temperature #1: %1!.0f!%°C", 1, &kOilT1),
    panel::mouse_end_parent(),
    panel::mouse_parent({215, 6, 24, 49}, 43855),
    panel::mouse_tooltip("Oil Temperature #2: %1!.0f!%°C", 1, &kOilT2),
    panel::mouse_end_parent(),
    panel::mouse_parent({59, 2, 60, 58}, 43816),
    panel::mouse_tooltip("Fuel Flow #1: %1!.1f!%kg/h", 1, &kFf1),
    panel::mouse_end_parent(),
    panel::mouse_parent({120, 2, 60, 58}, 43816),
    panel::mouse_tooltip("Fuel Flow #2: %1!.1f!%kg/h", 1, &kFf2),
    panel::mouse_end_parent(),
    panel::mouse_child({105, 49, 12, 12}, panel::kCursorHand, m::kLeftSingle, reset1_mouse),
    panel::mouse_child({168, 49, 12, 12}, panel::kCursorHand, m::kLeftSingle, reset2_mouse),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(ENG1, g_eng1.chain.head(), g_eng1_mouse, eng1_callback);
GP_GAUGE(ENG2, g_eng2.chain.head(), g_eng2_mouse, eng2_callback);

}  // namespace gp
