// ASI and ASIA: the airspeed pointer, the maximum-speed pointer, the orange
// bug of the simulator's speed reference with its knob, and the four speed
// bugs kept by the module.
#include <algorithm>
#include <cmath>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/flight_instruments.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/knob_input.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

// Holds a picture number from 0 to 7, which step_orange_bug keeps in range. Each gauge has its own
// number, so turning the knob on one leaves the other's picture still, although both move the same
// simulator bug.
std::int32_t asi_bug_knob_picture = 0;
std::int32_t asia_bug_knob_picture = 0;

// Finds the impact pressure for the Mach number, refers it to sea-level pressure and turns that
// back into a speed. At altitude 0 the two power steps cancel and s is simply mach squared, so
// Mach 0.55 gives 661.5 * 0.55, about 364 kt. Higher up, the same Mach number gives less.
double calibrated_airspeed(double mach, double altitude_ft) {
  // Above about 145,400 ft the pressure ratio's base turns negative.
  const double h = std::min(altitude_ft, 140000.0);
  // The negative exponent makes p the sea-level pressure divided by the local one: 1 at altitude 0
  // and about 2 at 18,000 ft. That is why q, which is relative to local pressure, is divided by p
  // below.
  const double p = std::pow(1.0 - 6.8752771511751205e-06 * h, -5.2563);
  const double q = std::pow(1.0 + 0.2 * mach * mach, 3.5) - 1.0;
  const double r = q / p + 1.0;
  // Written as a negated comparison so that a NaN, for which each comparison is false, also ends
  // here with 0 instead of reaching the pointer. The test on s works the same way and keeps the
  // square root's argument from being negative.
  if (!(r >= 0.0)) return 0.0;
  const double s = 5.0 * (std::pow(r, 2.0 / 7.0) - 1.0);
  if (!(s >= 0.0)) return 0.0;
  return 661.5 * std::sqrt(s);
}

// Scales the simulator's raw maximum speed by 1/128, so 32,000 reads 250. Values above 250 return
// 250 before Mach is looked at. At or below that, flying faster than Mach 0.55 replaces the limit
// with the calibrated speed of Mach 0.55 at the present altitude. Mach is scaled by 1/20480, so a
// raw 12,288 is 0.6.
double max_speed_pointer_value() {
  const double v = sim_var(panel::var::kMaxSpeed) * 0.0078125;
  if (v > 250.0) return 250.0;
  const double a = sim_var(panel::var::kAltitude);
  const double m = sim_var(panel::var::kMach) * 4.8828125e-05;
  return m > 0.55 ? calibrated_airspeed(0.55, a) : v;
}

// Moves one bug by 1 kt, or leaves it where it is if the step would break the spacing. Only the
// limit in the direction of travel is tested, so a bug that already stands too close to one
// neighbour can still be moved away from it.
void step_speed_bug(SpeedBug bug, bool right) {
  // The bugs keep their order with 3 kt between neighbours, yellow not
  // below 0 and green not above 400.
  std::int32_t& y = state.ATR_MSYS_ASI_Y_BUG;
  std::int32_t& w = state.ATR_MSYS_ASI_W_BUG;
  std::int32_t& r = state.ATR_MSYS_ASI_R_BUG;
  std::int32_t& g = state.ATR_MSYS_ASI_G_BUG;
  // The limits are 64-bit because a neighbour's value plus or minus 3 could overflow 32 bits if
  // the stored value were extreme, and signed overflow is undefined.
  const auto below = [](std::int32_t v, std::int64_t limit) { return static_cast<std::int64_t>(v) < limit; };
  const auto above = [](std::int32_t v, std::int64_t limit) { return static_cast<std::int64_t>(v) > limit; };
  switch (bug) {
    case SpeedBug::yellow:
      // The test is strict and comes before the step, so the gap can shrink to exactly 3. With
      // white at 104, yellow at 100 is below 101 and moves to 101; a further step is refused.
      if (right ? below(y, std::int64_t{w} - 3) : above(y, 0)) y += right ? 1 : -1;
      break;
    case SpeedBug::white:
      if (right ? below(w, std::int64_t{r} - 3) : above(w, std::int64_t{y} + 3)) w += right ? 1 : -1;
      break;
    case SpeedBug::red:
      if (right ? below(r, std::int64_t{g} - 3) : above(r, std::int64_t{w} + 3)) r += right ? 1 : -1;
      break;
    case SpeedBug::green:
      // Green has no neighbour above it, so the fixed 400 takes that place: 399 steps to 400 and
      // stops there.
      if (right ? below(g, 400) : above(g, std::int64_t{r} + 3)) g += right ? 1 : -1;
      break;
  }
}

// The half of the knob that was clicked gives the direction, unlike the four coloured bugs, where
// the event's right flag does. Here that flag only picks the step size. Nothing but the knob
// picture is stored: the new speed goes to the simulator, and the needle and tooltip read it back
// from there.
void step_orange_bug(bool up_half, std::uint32_t flags, std::int32_t& knob_picture) {
  const KnobEvent ev = knob_event(flags);
  // Dropping the fraction first keeps the bug on whole knots: from 180.6 one step up gives 181 and
  // one step down gives 179.
  const double n = std::trunc(sim_var(panel::var::kAutopilotAirspeed));
  // Ten knots need both right and single to be set; other events step by 1, including a right
  // event that is not single.
  const double step = ev.right && ev.single ? 10.0 : 1.0;
  double value = 0;
  if (up_half) {
    // The step is cut short at the limit, not refused: 395 plus 10 becomes 400, and in the other
    // branch 65 minus 10 becomes 60.
    value = std::min(n + step, 400.0);
    // The picture wraps from 7 to 0, and from 0 to 7 in the other branch. It changes even when the
    // speed is held at its limit, so the knob still appears to turn.
    knob_picture = knob_picture + 1 > 7 ? 0 : knob_picture + 1;
  } else {
    value = std::max(n - step, 60.0);
    knob_picture = knob_picture - 1 < 0 ? 7 : knob_picture - 1;
  }
  sim_key(panel::key::kAirspeedSet, static_cast<std::int64_t>(value));
}

namespace {

using namespace parts;
namespace m = panel::mouse;

double airspeed_value(panel::ElementHeader*) { return sim_var(panel::var::kAirspeed); }
double max_speed_value(panel::ElementHeader*) { return max_speed_pointer_value(); }
double orange_bug_value(panel::ElementHeader*) { return sim_var(panel::var::kAutopilotAirspeed); }
// The four coloured bugs live in the shared aircraft state, so ASI and ASIA show the same
// positions whichever gauge was clicked.
double yellow_value(panel::ElementHeader*) { return state.ATR_MSYS_ASI_Y_BUG; }
double white_value(panel::ElementHeader*) { return state.ATR_MSYS_ASI_W_BUG; }
double red_value(panel::ElementHeader*) { return state.ATR_MSYS_ASI_R_BUG; }
double green_value(panel::ElementHeader*) { return state.ATR_MSYS_ASI_G_BUG; }
double asi_knob_value(panel::ElementHeader*) { return asi_bug_knob_picture; }
double asia_knob_value(panel::ElementHeader*) { return asia_bug_knob_picture; }

// Only the direction is taken from the event, so the coloured bugs move 1 kt at a time and have no
// ten-knot step.
std::int32_t bug_mouse(SpeedBug bug, std::uint32_t flags) {
  step_speed_bug(bug, knob_event(flags).right);
  return 0;
}
std::int32_t yellow_mouse(panel::Pixpoint*, std::uint32_t f) { return bug_mouse(SpeedBug::yellow, f); }
std::int32_t white_mouse(panel::Pixpoint*, std::uint32_t f) { return bug_mouse(SpeedBug::white, f); }
std::int32_t red_mouse(panel::Pixpoint*, std::uint32_t f) { return bug_mouse(SpeedBug::red, f); }
std::int32_t green_mouse(panel::Pixpoint*, std::uint32_t f) { return bug_mouse(SpeedBug::green, f); }
// The four orange handlers differ in two things: which half of the knob was hit and which gauge's
// picture turns.
std::int32_t asi_orange_down(panel::Pixpoint*, std::uint32_t f) {
  step_orange_bug(false, f, asi_bug_knob_picture);
  return 0;
}
std::int32_t asi_orange_up(panel::Pixpoint*, std::uint32_t f) {
  step_orange_bug(true, f, asi_bug_knob_picture);
  return 0;
}
std::int32_t asia_orange_down(panel::Pixpoint*, std::uint32_t f) {
  step_orange_bug(false, f, asia_bug_knob_picture);
  return 0;
}
std::int32_t asia_orange_up(panel::Pixpoint*, std::uint32_t f) {
  step_orange_bug(true, f, asia_bug_knob_picture);
  return 0;
}

// Both buttons must reach the handlers: the right flag of the event sets the direction for the
// coloured bugs and the step size for the orange one.
constexpr std::uint32_t kKnobFlags = m::kRightSingle | m::kLeftSingle | m::kDownRepeat;  // 0xA0200000
constexpr std::uint32_t kNeedleFlags = img::kTransparent;

// The eight needles and the knob of one indicator, unlit and lit.  The
// indicator is pneumatic and its bugs and knob mechanical: only the light
// goes out with the panel power.
struct AirspeedIndicator {
  // The result is dereferenced without a test, so the dial list must keep an entry named "asi".
  // The member stands first because the table and the needles below are initialised from it.
  dials::Dial dial = *dials::find_dial("asi");
  // One table serves the pointers and the bugs alike, so a bug set to a speed lines up with the
  // pointer at that speed.
  NeedleTable<10> table{dial.points};
  panel::ElementHeader face_el = face(1090, 0, 0, img::kTransparent);  // round: the panel shows at its corners
  panel::ElementNeedle pointer = needle(1135, dial.cx, dial.cy, table, airspeed_value, 1, kNeedleFlags, kNoFailureList);
  panel::ElementNeedle vmo = needle(1140, dial.cx, dial.cy, table, max_speed_value, 3, kNeedleFlags, kNoFailureList);
  // Has no initialiser here because its value callback differs between the two gauges and comes in
  // through the constructor.
  panel::ElementIcon knob;
  panel::ElementNeedle orange =
      needle(1110, dial.cx, dial.cy, table, orange_bug_value, 360, kNeedleFlags, kNoFailureList);
  panel::ElementNeedle yellow = needle(1115, dial.cx, dial.cy, table, yellow_value, 360, kNeedleFlags, kNoFailureList);
  panel::ElementNeedle white = needle(1120, dial.cx, dial.cy, table, white_value, 360, kNeedleFlags, kNoFailureList);
  panel::ElementNeedle red = needle(1125, dial.cx, dial.cy, table, red_value, 360, kNeedleFlags, kNoFailureList);
  panel::ElementNeedle green = needle(1130, dial.cx, dial.cy, table, green_value, 360, kNeedleFlags, kNoFailureList);
  // The lit elements are made from the finished unlit ones. Members are initialised in the order
  // of declaration, so each lit element must stay below its source.
  panel::ElementNeedle lit_pointer = lit_by_panel_power(pointer, true);
  panel::ElementNeedle lit_vmo = lit_by_panel_power(vmo);
  panel::ElementIcon lit_knob;
  panel::ElementNeedle lit_orange = lit_by_panel_power(orange);
  panel::ElementNeedle lit_yellow = lit_by_panel_power(yellow);
  panel::ElementNeedle lit_white = lit_by_panel_power(white);
  panel::ElementNeedle lit_red = lit_by_panel_power(red);
  panel::ElementNeedle lit_green = lit_by_panel_power(green);
  // Holds the face, eight unlit elements and their eight lit copies. Counting the face as 0, the
  // lit copies start at depth 9, which is kAsiLitDepth; an unlit element added or removed moves
  // that depth.
  ElementChain<17> chain;

  explicit AirspeedIndicator(panel::ElementCallback knob_value)
      : knob(icon(1100, 94, 94, 8, knob_value, img::kTransparent, kNoFailureList)),
        lit_knob(lit_by_panel_power(knob)),
        chain{&face_el,        &pointer.header,  &vmo.header,        &knob.header,       &orange.header,
              &yellow.header,  &white.header,    &red.header,        &green.header,      &lit_pointer.header,
              &lit_vmo.header, &lit_knob.header, &lit_orange.header, &lit_yellow.header, &lit_white.header,
              &lit_red.header, &lit_green.header} {}
};

AirspeedIndicator g_asi(asi_knob_value);
AirspeedIndicator g_asia(asia_knob_value);

const panel::MouseArg kOrangeArg{{panel::var::kAutopilotAirspeed}, 1.0, {}, nullptr, nullptr};
// The argument is ignored: these functions fetch the bug straight from the state, since it has no
// simulator variable that the tooltip could name.
double y_bug(double) { return state.ATR_MSYS_ASI_Y_BUG; }
double w_bug(double) { return state.ATR_MSYS_ASI_W_BUG; }
double r_bug(double) { return state.ATR_MSYS_ASI_R_BUG; }
double g_bug(double) { return state.ATR_MSYS_ASI_G_BUG; }
const panel::MouseArg kYellowArg{{}, 1.0, {}, y_bug, nullptr};
const panel::MouseArg kWhiteArg{{}, 1.0, {}, w_bug, nullptr};
const panel::MouseArg kRedArg{{}, 1.0, {}, r_bug, nullptr};
const panel::MouseArg kGreenArg{{}, 1.0, {}, g_bug, nullptr};

// Child rectangles are relative to their parent. Each spot has a parent of its own to carry its
// tooltip, so the child starts at 0, 0. The knob, drawn at 94, 94, is split into two halves 12
// wide: the left lowers the speed and the right raises it.
panel::MOUSERECT g_asi_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43778),
    panel::mouse_parent({94, 94, 12, 26}),
    panel::mouse_tooltip("Orange speed bug: %1!.0f!%kts", 1, &kOrangeArg),
    panel::mouse_child({0, 0, 12, 26}, panel::kCursorDownArrow, kKnobFlags, asi_orange_down),
    panel::mouse_end_parent(),
    panel::mouse_parent({106, 94, 12, 26}),
    panel::mouse_tooltip("Orange speed bug: %1!.0f!%kts", 1, &kOrangeArg),
    panel::mouse_child({0, 0, 12, 26}, panel::kCursorUpArrow, kKnobFlags, asi_orange_up),
    panel::mouse_end_parent(),
    panel::mouse_parent({0, 0, 25, 25}),
    panel::mouse_tooltip("Yellow speed bug: %1!.0f!%kts", 1, &kYellowArg),
    panel::mouse_child({0, 0, 25, 25}, panel::kCursorHand, kKnobFlags, yellow_mouse),
    panel::mouse_end_parent(),
    panel::mouse_parent({32, 0, 25, 25}),
    panel::mouse_tooltip("White speed bug: %1!.0f!%kts", 1, &kWhiteArg),
    panel::mouse_child({0, 0, 25, 25}, panel::kCursorHand, kKnobFlags, white_mouse),
    panel::mouse_end_parent(),
    panel::mouse_parent({64, 0, 25, 25}),
    panel::mouse_tooltip("Red speed bug: %1!.0f!%kts", 1, &kRedArg),
    panel::mouse_child({0, 0, 25, 25}, panel::kCursorHand, kKnobFlags, red_mouse),
    panel::mouse_end_parent(),
    panel::mouse_parent({96, 0, 25, 25}),
    panel::mouse_tooltip("Green speed bug: %1!.0f!%kts", 1, &kGreenArg),
    panel::mouse_child({0, 0, 25, 25}, panel::kCursorHand, kKnobFlags, green_mouse),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// Covers the same areas as the ASI list but without tooltips, so the children sit directly under
// the outer parent and carry their full positions. The coloured bugs use the same handlers as ASI;
// only the orange ones are separate.
panel::MOUSERECT g_asia_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43778),
    panel::mouse_child({94, 94, 12, 26}, panel::kCursorDownArrow, kKnobFlags, asia_orange_down),
    panel::mouse_child({106, 94, 12, 26}, panel::kCursorUpArrow, kKnobFlags, asia_orange_up),
    panel::mouse_child({0, 0, 25, 25}, panel::kCursorHand, kKnobFlags, yellow_mouse),
    panel::mouse_child({32, 0, 25, 25}, panel::kCursorHand, kKnobFlags, white_mouse),
    panel::mouse_child({64, 0, 25, 25}, panel::kCursorHand, kKnobFlags, red_mouse),
    panel::mouse_child({96, 0, 25, 25}, panel::kCursorHand, kKnobFlags, green_mouse),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

// Both gauges can use one callback because their chains have the same layout, with the lit copies
// at the same depth.
GP_GAUGE(ASI, g_asi.chain.head(), g_asi_mouse, asi_callback);
GP_GAUGE(ASIA, g_asia.chain.head(), g_asia_mouse, asi_callback);

}  // namespace gp
