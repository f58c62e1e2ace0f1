// ALT and ALTA: drum-pointer altimeters with their baro windows and knob and
// the altitude-alert light.
#include <cmath>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/flight_instruments.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/knob_input.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

double stepped_roll(double x, double t) {
  const double i = std::trunc(x);
  const double f = x - i;
  const double q = (1.0 - t) / 4.0;
  if (f < t) return i;
  if (f < t + q) return i + 0.2;
  if (f < t + 2 * q) return i + 0.4;
  if (f < t + 3 * q) return i + 0.6;
  return i + 0.8;
}

double alt_last_two(double a) { return a < 0 ? std::fmod(a + 1000.0, 100.0) : std::fmod(a, 100.0); }
double alt_hundreds(double a) {
  const double x = (a < 0 ? std::fmod(a + 1000.0, 1000.0) : std::fmod(a, 1000.0)) * 0.01;
  return stepped_roll(x, 0.95);
}
double alt_thousands(double a) { return stepped_roll(std::fmod(a, 10000.0) * 0.001, 0.99); }
double alt_ten_thousands(double a) { return stepped_roll(a * 0.0001, 0.999); }

double altitude_alert_step() {
  if (state.ATR_MSYS_LIGHTTEST) return 0;
  const double s = state.ATR_MSYS_ALT_SEL;
  if ((!state.ATR_MSYS_ELEC_DC_BUS_1 && !state.ATR_MSYS_ELEC_DC_BUS_2) || s == 0) return -1;
  const double a = sim_var(panel::var::kAltitude);
  const double v = sim_var(panel::var::kVerticalSpeed) * 0.7689468503937007;
  bool& latch = state.ATR_MSYS_ALT_ALERT;
  if ((s + 250 < a && a < s + 1000) || (s - 1000 < a && a < s - 250)) {
    const bool towards = a > s ? v < 0 : v > 0;
    if (!latch && towards) request_sound(kSndAltAlert);
    latch = true;
    return 0;
  }
  const bool capture_above = s <= a && a < s + 250;
  const bool capture_below = s - 250 < a && a < s;
  if (capture_above || capture_below) {
    if (latch) {
      latch = false;
      const bool slow = capture_above ? (-400 <= v && v < 0) : (0 < v && v < 400);
      if (slow) request_sound(kSndAltAlert);
    }
    return -1;
  }
  if (a > s + 1000 || a < s - 1000) latch = false;
  return -1;
}

void alt_baro_knob(std::uint32_t flags) {
  const double inches = sim_var(panel::var::kBaroInches);
  const double step = knob_event(flags).right ? 0.01 : -0.01;
  sim_key(panel::key::kBaroSet, parts::to_i32(std::trunc((inches + step) * 541.82224304)));
}

void alta_baro_knob(std::uint32_t flags) {
  sim_key(knob_event(flags).right ? panel::key::kBaroDec : panel::key::kBaroInc, 0);
}

namespace {

using namespace parts;
namespace m = panel::mouse;

double altitude() { return sim_var(panel::var::kAltitude); }
double last_two_value(panel::ElementHeader*) { return alt_last_two(altitude()); }
double hundreds_value(panel::ElementHeader*) { return alt_hundreds(altitude()); }
double thousands_value(panel::ElementHeader*) { return alt_thousands(altitude()); }
double ten_thousands_value(panel::ElementHeader*) { return alt_ten_thousands(altitude()); }
double negative_flag_value(panel::ElementHeader*) { return altitude() < 0 ? 0 : -1; }
double pointer_value(panel::ElementHeader*) { return std::fmod(altitude(), 1000.0) * 0.01; }
double alert_value(panel::ElementHeader*) { return altitude_alert_step(); }
double baro_mb_value(panel::ElementHeader* e) {
  write_text(e, "%04d", round_i32(sim_var(panel::var::kBaroMillibar)));
  return 0;
}
double baro_in_value(panel::ElementHeader* e) {
  write_text(e, "%04d", round_i32(sim_var(panel::var::kBaroInches) * 100.0));
  return 0;
}

std::int32_t alt_baro_mouse(panel::Pixpoint*, std::uint32_t flags) {
  alt_baro_knob(flags);
  return 0;
}
std::int32_t alta_baro_mouse(panel::Pixpoint*, std::uint32_t flags) {
  alta_baro_knob(flags);
  return 0;
}

struct Altimeter {
  dials::Dial dial = *dials::find_dial("alt");
  NeedleTable<3> table{dial.points};
  panel::ElementHeader face_el = face(1150, 0, 0, img::kTransparent);  // round: the panel shows at its corners
  panel::ElementMoving last_two = drum(1165, 73, 34, 0, 100, last_two_value, 0);
  panel::ElementMoving hundreds = drum(1160, 61, 34, 0, 10, hundreds_value, 0);
  panel::ElementMoving thousands = drum(1160, 38, 34, 0, 10, thousands_value, 0);
  panel::ElementMoving ten_thousands = drum(1155, 27, 34, 0, 10, ten_thousands_value, 0);
  panel::ElementIcon negative = icon(1175, 27, 34, 1, negative_flag_value, 0);
  panel::ElementString baro_mb = text(27, 77, 32, 14, kReadoutGrey, "Arial", 4, baro_mb_value, 0);
  panel::ElementString baro_in = text(60, 77, 32, 14, kReadoutGrey, "Arial", 4, baro_in_value, 0);
  panel::ElementNeedle pointer = needle(1170, dial.cx, dial.cy, table, pointer_value, 360, 0);
  panel::ElementIcon alert = icon(1177, 100, 9, 1, alert_value, img::kBright);
  panel::ElementMoving lit_last_two = bright(last_two, true);
  panel::ElementMoving lit_hundreds = bright(hundreds);
  panel::ElementMoving lit_thousands = bright(thousands);
  panel::ElementMoving lit_ten_thousands = bright(ten_thousands);
  panel::ElementIcon lit_negative = bright(negative);
  panel::ElementString lit_baro_mb = bright(baro_mb);
  panel::ElementString lit_baro_in = bright(baro_in);
  panel::ElementNeedle lit_pointer = bright(pointer);
  ElementChain<18> chain{&face_el,
                         &last_two.header,
                         &hundreds.header,
                         &thousands.header,
                         &ten_thousands.header,
                         &negative.header,
                         &baro_mb.header,
                         &baro_in.header,
                         &pointer.header,
                         &alert.header,
                         &lit_last_two.header,
                         &lit_hundreds.header,
                         &lit_thousands.header,
                         &lit_ten_thousands.header,
                         &lit_negative.header,
                         &lit_baro_mb.header,
                         &lit_baro_in.header,
                         &lit_pointer.header};
};

Altimeter g_alt;
Altimeter g_alta;

constexpr std::uint32_t kAltKnobFlags = m::kRightSingle | m::kLeftSingle | m::kDownRepeat;

panel::MOUSERECT g_alt_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43783),
    panel::mouse_parent({0, 99, 24, 21}, 43834),
    panel::mouse_child({0, 0, 24, 21}, panel::kCursorHand, kAltKnobFlags, alt_baro_mouse),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};
panel::MOUSERECT g_alta_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43783),
    panel::mouse_parent({0, 99, 24, 21}, 43834),
    panel::mouse_child({0, 0, 24, 21}, panel::kCursorHand, kAltKnobFlags, alta_baro_mouse),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(ALT, g_alt.chain.head(), g_alt_mouse, alt_callback);
GP_GAUGE(ALTA, g_alta.chain.head(), g_alta_mouse, alt_callback);

}  // namespace gp
