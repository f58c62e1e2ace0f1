// Flap (FLAP, F423, F425), gear (GEAR), fuel quantity (FQTY), trim (TRIM),
// brake pressure (BPRS) and clock (CLCK) indicators.
#include <cmath>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/indicators.h"
#include "gaugepack/gauges/lamps.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

double fqty_fuel_unit_weight = 0.0;

double gear_light_picture(double position) {
  const std::int32_t n = parts::to_i32(position);
  if (n <= 0) return 0;
  if (n < 12000) return 1;
  if (n < 16383) return 2;
  return 3;
}

double gear_lever_picture() {
  if (sim_var(panel::var::kOnGround) == 0) return sim_var(panel::var::kGearHandle) != 0 ? 1 : 0;
  // On the ground the handle is kept down.
  if (sim_var(panel::var::kGearHandle) == 0) sim_key(panel::key::kGearToggle, 0);
  return 1;
}

void gear_lever_click() {
  if (sim_var(panel::var::kOnGround) != 0) return;
  request_sound(kSndClickLoud);
  sim_key(panel::key::kGearToggle, 0);
}

void fqty_text(int tank, panel::ElementHeader* e) {
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) return parts::clear_text(e);
  const int token = tank == 2 ? panel::var::kFuelRightTank : panel::var::kFuelLeftTank;
  const std::int32_t kg = parts::to_i32(fqty_fuel_unit_weight * sim_var(token) * 0.4536);
  parts::write_text(e, "%3d", kg / 10 * 10);
}

double brake_accumulator() {
  return state.ATR_MSYS_HYDR_BLUE || state.ATR_MSYS_HYDR_GREEN || state.ATR_MSYS_HYDR_AUX ? 3.0 : 0.0;
}
double brake_right() {
  const bool blue_side = state.ATR_MSYS_HYDR_BLUE || state.ATR_MSYS_HYDR_AUX;
  return state.ATR_MSYS_HYDR_GREEN || (blue_side && state.ATR_HYDR_XFEED) ? 3.0 : 0.0;
}
double brake_left() {
  const bool blue_side = state.ATR_MSYS_HYDR_BLUE || state.ATR_MSYS_HYDR_AUX;
  return blue_side || (state.ATR_MSYS_HYDR_GREEN && state.ATR_HYDR_XFEED) ? 2.7 : 0.0;
}

void gear_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) { follow_panel_lighting(g, service, 5); }

void fqty_callback(panel::GAUGEHDR*, std::int32_t service, std::uint32_t) {
  if (service == panel::kPostInstall || service == panel::kConnect)
    fqty_fuel_unit_weight = sim_var(panel::var::kFuelWeightPerUnit);
}

namespace {

using namespace parts;
namespace m = panel::mouse;

// ---------------------------------------------------------------- flaps
double zero_value(panel::ElementHeader*) { return 0; }

panel::ElementNeedle flap_needle(NeedleTable<4>& table, const dials::Dial& d) {
  return needle(1235, d.cx, d.cy, table, nullptr, 5, 0, kFailZero, static_cast<int>(panel::var::kFlapsPosition));
}

struct FlapIndicator {
  dials::Dial dial;
  NeedleTable<4> table;
  int picture;
  panel::ElementHeader face_el;
  panel::ElementNeedle pointer;
  FlapIndicator(const char* scale, int face_picture, int face_x)
      : dial(*dials::find_dial(scale)),
        table(dial.points),
        picture(face_picture),
        face_el(face(face_picture, face_x, 0)),
        pointer(flap_needle(table, dial)) {}
};

struct Flap72 : FlapIndicator {
  Flap72() : FlapIndicator("flap72", 1220, 0) {}
  panel::ElementNeedle lit_pointer = bright(pointer, true);
  ElementChain<3> chain{&face_el, &pointer.header, &lit_pointer.header};
};

// The 42's indicators carry their own scale, lit as a bright copy of the
// face under the lit needle.
struct Flap42 : FlapIndicator {
  Flap42(const char* scale, int face_picture) : FlapIndicator(scale, face_picture, 2) {}
  panel::ElementIcon lit_face = bright(icon(picture, 2, 0, 1, zero_value, 0), true);
  panel::ElementNeedle lit_pointer = bright(pointer);
  ElementChain<4> chain{&face_el, &pointer.header, &lit_face.header, &lit_pointer.header};
};

Flap72 g_flap;
Flap42 g_f423("flap423", 1225);
Flap42 g_f425("flap425", 1230);

std::int32_t flaps_up(panel::Pixpoint*, std::uint32_t) { return sim_key(panel::key::kFlapsDecr, 0), 0; }
std::int32_t flaps_down(panel::Pixpoint*, std::uint32_t) { return sim_key(panel::key::kFlapsIncr, 0), 0; }

panel::MOUSERECT g_flap_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43812),
    panel::mouse_child({0, 0, 55, 25}, panel::kCursorDownArrow, m::kLeftSingle, flaps_up),
    panel::mouse_child({0, 30, 55, 25}, panel::kCursorUpArrow, m::kLeftSingle, flaps_down),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- gear
double lever_value(panel::ElementHeader*) { return gear_lever_picture(); }
// The position lights need the essential bus: dark (picture 0) without it.
// The annunciator light test lights both legends of each window, the red
// UNLK and the green DN (picture 4).
double powered_gear_light(double position) {
  if (light_test()) return 4;
  return state.ATR_MSYS_ELEC_DC_ESS_BUS ? gear_light_picture(position) : 0;
}
double right_gear(panel::ElementHeader*) { return powered_gear_light(sim_var(panel::var::kGearRight)); }
double nose_gear(panel::ElementHeader*) { return powered_gear_light(sim_var(panel::var::kGearNose)); }
double left_gear(panel::ElementHeader*) { return powered_gear_light(sim_var(panel::var::kGearLeft)); }

struct GearPanel {
  panel::ElementHeader face_el = face(1240);
  panel::ElementIcon lever = icon(1245, 0, 35, 2, lever_value, img::kTransparent);
  panel::ElementIcon right = icon(1250, 41, 20, 5, right_gear, img::kBright | img::kErase, kFailZero);
  panel::ElementIcon nose = icon(1250, 22, 20, 5, nose_gear, img::kBright | img::kErase, kFailZero);
  panel::ElementIcon left = icon(1250, 2, 20, 5, left_gear, img::kBright | img::kErase, kFailZero);
  panel::ElementIcon lit_lever = bright(lever, true);
  ElementChain<6> chain{&face_el, &lever.header, &right.header, &nose.header, &left.header, &lit_lever.header};
};
GearPanel g_gear;

std::int32_t gear_lever_mouse(panel::Pixpoint*, std::uint32_t) { return gear_lever_click(), 0; }

panel::MOUSERECT g_gear_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({0, 35, 53, 106}, 43824),
    panel::mouse_child({0, 0, 53, 106}, panel::kCursorHand, m::kLeftSingle, gear_lever_mouse),
    panel::mouse_end_parent(),
    panel::mouse_parent({0, 18, 56, 17}, 43825),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- fuel quantity
double tank1_text(panel::ElementHeader* e) { return fqty_text(1, e), 0; }
double tank2_text(panel::ElementHeader* e) { return fqty_text(2, e), 0; }

struct FuelQuantity {
  panel::ElementHeader face_el = face(1410);
  panel::ElementString tank1 = text(8, 12, 34, 13, kReadoutOrange, "Quartz", 4, tank1_text, img::kBright);
  panel::ElementString tank2 = text(44, 12, 34, 13, kReadoutOrange, "Quartz", 4, tank2_text, img::kBright);
  ElementChain<3> chain{&face_el, &tank1.header, &tank2.header};
};
FuelQuantity g_fqty;

panel::MOUSERECT g_fqty_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({8, 12, 34, 13}, 43817),
    panel::mouse_end_parent(),
    panel::mouse_parent({42, 12, 34, 13}, 43818),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- trims
double pitch_trim_offset(panel::ElementHeader*) { return 21.0 - 80.0 * sim_var(panel::var::kElevatorTrim); }

struct TrimIndicator {
  dials::Dial roll = *dials::find_dial("trim_low");
  dials::Dial yaw = *dials::find_dial("trim_high");
  NeedleTable<3> roll_table{roll.points};
  NeedleTable<3> yaw_table{yaw.points};
  panel::ElementHeader face_el = face(1415);
  panel::ElementSlider pitch = slider(1420, 36, 8, nullptr, pitch_trim_offset, img::kTransparent);
  panel::ElementNeedle roll_needle = needle(1430, roll.cx, roll.cy, roll_table, nullptr, 360, 0, kFailNoDraw,
                                            static_cast<int>(panel::var::kRudderTrim));
  panel::ElementNeedle yaw_needle = needle(1425, yaw.cx, yaw.cy, yaw_table, nullptr, 360, 0, kFailNoDraw,
                                           static_cast<int>(panel::var::kAileronTrim));
  panel::ElementSlider lit_pitch = bright(pitch, true);
  panel::ElementNeedle lit_roll = bright(roll_needle);
  panel::ElementNeedle lit_yaw = bright(yaw_needle);
  ElementChain<7> chain{&face_el,          &pitch.header,    &roll_needle.header, &yaw_needle.header,
                        &lit_pitch.header, &lit_roll.header, &lit_yaw.header};
};
TrimIndicator g_trim;

// ---------------------------------------------------------------- brakes
double acc_value(panel::ElementHeader*) { return brake_accumulator(); }
double right_value(panel::ElementHeader*) { return brake_right(); }
double left_value(panel::ElementHeader*) { return brake_left(); }

struct BrakePressure {
  dials::Dial acc = *dials::find_dial("brk_acc");
  dials::Dial right = *dials::find_dial("brk_right");
  dials::Dial left = *dials::find_dial("brk_left");
  NeedleTable<2> acc_table{acc.points}, right_table{right.points}, left_table{left.points};
  panel::ElementHeader face_el = face(1435);
  panel::ElementNeedle acc_needle = needle(1440, acc.cx, acc.cy, acc_table, acc_value, 1, 0, kFailZero);
  panel::ElementNeedle right_needle = needle(1440, right.cx, right.cy, right_table, right_value, 1, 0, kFailZero);
  panel::ElementNeedle left_needle = needle(1440, left.cx, left.cy, left_table, left_value, 1, 0, kFailZero);
  // The lit needles go out with the panel power; the unlit ones show zero.
  panel::ElementNeedle lit_acc = lit_by_panel_power(acc_needle, true);
  panel::ElementNeedle lit_right = lit_by_panel_power(right_needle);
  panel::ElementNeedle lit_left = lit_by_panel_power(left_needle);
  ElementChain<7> chain{&face_el,        &acc_needle.header, &right_needle.header, &left_needle.header,
                        &lit_acc.header, &lit_right.header,  &lit_left.header};
};
BrakePressure g_bprs;

// ---------------------------------------------------------------- clock
struct Clock {
  dials::Dial hours = *dials::find_dial("clock_h");
  dials::Dial minutes = *dials::find_dial("clock_m");
  NeedleTable<5> hour_table{hours.points};
  NeedleTable<3> minute_table{minutes.points};
  panel::ElementHeader face_el = face(1330, 0, 0, img::kTransparent);  // round: the panel shows at its corners
  panel::ElementNeedle hour = needle(1335, hours.cx, hours.cy, hour_table, nullptr, 360, 0, kFailNoDraw,
                                     static_cast<int>(panel::var::kClockHour));
  panel::ElementNeedle minute = needle(1340, minutes.cx, minutes.cy, minute_table, nullptr, 360, 0, kFailNoDraw,
                                       static_cast<int>(panel::var::kClockMinute));
  panel::ElementNeedle second = needle(1345, minutes.cx, minutes.cy, minute_table, nullptr, 360, 0, kFailNoDraw,
                                       static_cast<int>(panel::var::kClockSecond));
  panel::ElementNeedle lit_hour = bright(hour, true);
  panel::ElementNeedle lit_minute = bright(minute);
  panel::ElementNeedle lit_second = bright(second);
  ElementChain<7> chain{&face_el,         &hour.header,       &minute.header,    &second.header,
                        &lit_hour.header, &lit_minute.header, &lit_second.header};
};
Clock g_clck;

panel::MOUSERECT g_clck_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43798),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(FLAP, g_flap.chain.head(), g_flap_mouse, flap_callback);
GP_GAUGE(F423, g_f423.chain.head(), g_flap_mouse, flap_callback);
GP_GAUGE(F425, g_f425.chain.head(), g_flap_mouse, flap_callback);
GP_GAUGE(GEAR, g_gear.chain.head(), g_gear_mouse, gear_callback);
GP_GAUGE(FQTY, g_fqty.chain.head(), g_fqty_mouse, fqty_callback);
GP_GAUGE(TRIM, g_trim.chain.head(), nullptr, clck_callback);
GP_GAUGE(BPRS, g_bprs.chain.head(), nullptr, clck_callback);
GP_GAUGE(CLCK, g_clck.chain.head(), g_clck_mouse, clck_callback);

}  // namespace gp
