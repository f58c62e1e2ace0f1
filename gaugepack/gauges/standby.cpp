// The standby instruments: attitude (SADI), altimeter (SALT), airspeed
// (SASI), and the temperature and true-airspeed windows (TAS).
#include <algorithm>
#include <cmath>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

using namespace parts;

// Builds four standby gauges as static element chains whose callbacks read the simulator at each
// update. Attitude, altimeter and airspeed hold plain elements followed by lit copies, while the
// two text windows are made bright from the start and have no copies. The altimeter splits a
// single altitude into drums, a pointer and a negative flag. The text windows depend on the DC
// essential bus and go blank without it. Within each struct the declaration order matters, since
// later members are built from earlier ones.
constexpr int kSecondTemperature = 350;

double standby_altitude() { return sim_var(panel::var::kAltitude); }

// ---------------------------------------------------------------- SADI
double attitude_offset(panel::ElementHeader*) { return std::clamp(sim_var(panel::var::kPitch), -43.0, 43.0); }
double symbol_value(panel::ElementHeader*) { return 0; }

panel::ElementSprite attitude_sprite(const panel::FailureRecord* failures) {
  panel::ElementSprite s;
  s.header = header(panel::kElementSprite, 1355, 2, 4, img::kTransparent, failures);
  s.texture_center = {39, 37};
  s.update_y_cb = attitude_offset;
  s.scale_y = 0.35;
  s.source_var_angle.id = panel::var::kBank;
  // The negative scale turns the picture against the sign of the bank variable, as a horizon has
  // to move.
  s.scale_angle = -1.0;
  return s;
}

struct StandbyAttitude {
  panel::ElementHeader face_el = face(1350, 0, 0, img::kTransparent);  // round: the panel shows at its corners
  panel::ElementSprite sprite = attitude_sprite(kFailHorizon);
  panel::ElementIcon symbol = icon(1360, 21, 37, 1, symbol_value, img::kTransparent);
  // The failure list is replaced after bright() has made the copy, so the lit horizon answers to
  // its own list and not to the one given to the plain sprite. The lambda reads sprite, which
  // therefore has to be declared first.
  panel::ElementSprite lit_sprite = [this] {
    panel::ElementSprite s = bright(sprite, true);
    s.header.failure_systems = kFailHorizonLit;
    return s;
  }();
  panel::ElementIcon lit_symbol = bright(symbol);
  ElementChain<5> chain{&face_el, &sprite.header, &symbol.header, &lit_sprite.header, &lit_symbol.header};
};
StandbyAttitude g_sadi;

// ---------------------------------------------------------------- SALT
double salt_hundreds(panel::ElementHeader*) { return 0; }
// Integer division makes the drum step by whole digits: 12345 leaves 2345, which gives 2.
double salt_thousands(panel::ElementHeader*) { return (to_i32(standby_altitude()) % 10000) / 1000; }
// For 12345 this gives 1.
double salt_ten_thousands(panel::ElementHeader*) { return to_i32(standby_altitude()) / 10000; }
// Picture 0 shows the flag and -1 hides it; an altitude of exactly 0 counts as not negative.
double salt_negative(panel::ElementHeader*) { return standby_altitude() < 0 ? 0 : -1; }
// One turn per thousand: 12345 leaves 345, which gives 3.45. The remainder keeps the sign of the
// altitude, so -250 gives -2.5.
double salt_pointer(panel::ElementHeader*) { return std::fmod(standby_altitude(), 1000.0) * 0.01; }

struct StandbyAltimeter {
  // The result of find_dial is used without a test, so the name has to exist in the dial table.
  // The needle table and the pointer's centre both come from this copy, which is why it stands
  // first.
  dials::Dial dial = *dials::find_dial("salt");
  NeedleTable<3> table{dial.points};
  panel::ElementHeader face_el = face(1365, 0, 0, img::kTransparent);  // round: the panel shows at its corners
  // Pneumatic: only the light goes out with the panel power.
  panel::ElementMoving hundreds = drum(1380, 28, 14, 0, 1000, salt_hundreds, 0, kNoFailureList);
  panel::ElementMoving thousands = drum(1375, 21, 13, 0, 10, salt_thousands, 0, kNoFailureList);
  panel::ElementMoving ten_thousands = drum(1370, 14, 14, 0, 10, salt_ten_thousands, 0, kNoFailureList);
  panel::ElementIcon negative = icon(1390, 14, 14, 1, salt_negative, 0, kNoFailureList);
  panel::ElementNeedle pointer = needle(1385, dial.cx, dial.cy, table, salt_pointer, 360, 0, kNoFailureList);
  panel::ElementMoving lit_hundreds = lit_by_panel_power(hundreds, true);
  panel::ElementMoving lit_thousands = lit_by_panel_power(thousands);
  panel::ElementMoving lit_ten_thousands = lit_by_panel_power(ten_thousands);
  panel::ElementIcon lit_negative = lit_by_panel_power(negative);
  panel::ElementNeedle lit_pointer = lit_by_panel_power(pointer);
  ElementChain<11> chain{&face_el,          &hundreds.header,          &thousands.header,    &ten_thousands.header,
                         &negative.header,  &pointer.header,           &lit_hundreds.header, &lit_thousands.header,
                         &lit_ten_thousands.header, &lit_negative.header, &lit_pointer.header};
};
StandbyAltimeter g_salt;

// ---------------------------------------------------------------- SASI
struct StandbyAirspeed {
  dials::Dial dial = *dials::find_dial("sasi");
  NeedleTable<9> table{dial.points};
  panel::ElementHeader face_el = face(1395, 0, 0, img::kTransparent);  // round: the panel shows at its corners
  // Pneumatic: only the light goes out with the panel power.
  panel::ElementNeedle pointer =
      needle(1400, dial.cx, dial.cy, table, nullptr, 360, 0, kNoFailureList, static_cast<int>(panel::var::kAirspeed));
  panel::ElementNeedle lit_pointer = lit_by_panel_power(pointer, true);
  ElementChain<3> chain{&face_el, &pointer.header, &lit_pointer.header};
};
StandbyAirspeed g_sasi;

// ---------------------------------------------------------------- TAS
double tas_temperature(panel::ElementHeader* e) {
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) {
    clear_text(e);
  } else {
    // The reading is multiplied by 256 before it is shown, so 0.078125 appears as 20. The format
    // pads to three places but does not cut a longer number.
    write_text(e, "%3d", to_i32(sim_var(kSecondTemperature) * 256.0));
  }
  return 0;
}

double tas_true_airspeed(panel::ElementHeader* e) {
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) {
    clear_text(e);
  } else {
    // The factor is 1/20480, so a raw value of 10240 is Mach 0.5.
    const double mach = sim_var(panel::var::kMach) * 4.8828125e-05;
    // The speed of sound in knots is about 39 times the root of the absolute temperature, hence
    // the 273.15 added to the Celsius reading. At Mach 0.5 and 15 degrees this gives 39 * 0.5 *
    // 16.975, about 331.
    const double tas = 39.0 * mach * std::sqrt(sim_var(panel::var::kOutsideTemperature) + 273.15);
    write_text(e, "%3d", to_i32(tas));
  }
  return 0;
}

struct TemperatureWindows {
  panel::ElementHeader face_el = face(1405);
  panel::ElementString temperature =
      text(11, 9, 29, 14, kReadoutOrange, "Quartz", 3, tas_temperature, img::kBright);
  panel::ElementString true_airspeed =
      text(46, 9, 29, 14, kReadoutOrange, "Quartz", 3, tas_true_airspeed, img::kBright);
  ElementChain<3> chain{&face_el, &temperature.header, &true_airspeed.header};
};
TemperatureWindows g_tas;

panel::MOUSERECT g_sadi_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43794),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};
// An outer parent encloses one area for each window. Each parent needs its own end marker, and the
// list its final end, for the nesting to come out right.
panel::MOUSERECT g_tas_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({11, 9, 29, 14}, 42033),
    panel::mouse_end_parent(),
    panel::mouse_parent({40, 9, 29, 14}, 43778),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(SADI, g_sadi.chain.head(), g_sadi_mouse, sadi_callback);
GP_GAUGE(SALT, g_salt.chain.head(), nullptr, salt_callback);
// Airspeed is registered with flap_callback, so a change to that callback reaches this gauge too.
GP_GAUGE(SASI, g_sasi.chain.head(), nullptr, flap_callback);
GP_GAUGE(TAS, g_tas.chain.head(), g_tas_mouse, tas_callback);

}  // namespace gp
