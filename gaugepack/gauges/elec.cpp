// The DC electrical panel (ELEC): battery, external power, generators, the
// battery chargers, the bus tie and the bus lights, and the battery ammeter.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/overhead.h"

namespace gp {

void elec_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kElecLitDepth);
}

namespace {

using namespace parts;
using spots::spot;

constexpr int kGenerator1Speed = 625;
constexpr int kGenerator2Speed = 644;

// A bus OFF light: lit while its bus has no power, from the essential bus
// (dark, like every light, in an aircraft without the battery).
double bus_light(bool powered) { return lamp(ess(), !powered); }

// ESS BUS ON BAT: with the start selector on a start position, the battery
// alone feeds the essential bus while a start runs (a START button in) or
// while the main DC buses are not both powered; once the generators are on
// line and the starts are done, the light goes out.
double essential_on_battery_light() {
  const AircraftState& s = state;
  const bool on_battery = s.ATR_ENGS_START1 || s.ATR_ENGS_START2 || !(s.ATR_MSYS_ELEC_DC_BUS_1 && s.ATR_MSYS_ELEC_DC_BUS_2);
  return lamp(s.ATR_MSYS_ELEC_DC_ESS_BUS || s.ATR_MSYS_ELEC_DC_EMER_BUS, s.ATR_ENGS_SWITCH < 4 && on_battery);
}

// The test lights both halves (picture 2), FAULT and OFF.
double generator_light(std::int32_t selected, int speed_variable) {
  if (light_test()) return 2;
  if (selected != 0 && state.ATR_MSYS_ELEC_DC_ESS_BUS) {
    if (sim_var(speed_variable) <= 50.0) return 1;
    return state.ATR_MSYS_ELEC_DC_EXT ? 1 : kLampHidden;
  }
  return state.ATR_MSYS_ELEC_DC_EMER_BUS ? 0 : kLampHidden;
}

double bus_tie_picture(panel::ElementHeader*) {
  const std::int32_t v = state.ATR_ELEC_BTC;
  const bool lifted = (v & 1) != 0;
  if (light_test()) return lifted ? 5 : 4;
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) return lifted ? 3 : 2;
  if (v <= 1 && state.ATR_MSYS_ELEC_GEN1 && state.ATR_MSYS_ELEC_GEN2 && !state.ATR_MSYS_ELEC_DC_EXT)
    return lifted ? 7 : 6;
  return v;
}

std::int32_t bus_tie_mouse(panel::Pixpoint*, std::uint32_t flags) {
  request_sound(kSndClickQuiet);
  std::int32_t& v = state.ATR_ELEC_BTC;
  const bool lifted = (v & 1) != 0;
  if (flags & panel::mouse::kRightSingle) {
    v = lifted ? v - 1 : v + 1;
  } else if (lifted) {
    v = v == 1 ? 3 : 1;
  }
  return 0;
}

// The external power switch drops out whenever ground power is gone.
double external_power_picture(panel::ElementHeader*) {
  if (light_test()) return 2;
  if (!state.ATR_MSYS_ELEC_EXTPWR) {
    state.ATR_ELEC_DC_EXT = 0;
    return kLampHidden;
  }
  return state.ATR_ELEC_DC_EXT != 0 ? 2 : 0;
}

double ammeter_value(panel::ElementHeader*) {
  if (!state.ATR_MSYS_ELEC_BATTERY) return 0;
  return state.ATR_MSYS_ELEC_BATT_CHARGING ? 0.2 : -0.5;
}

constexpr dials::Point kAmmeterPoints[] = {
    {120, 342, -9, nullptr}, {120, 342, -2, nullptr}, {120, 323, -1, nullptr}, {137, 313, 0, nullptr},
    {155, 323, 1, nullptr},  {155, 342, 2, nullptr},  {155, 342, 9, nullptr},
};

void toggle(std::int32_t& v) { v = 1 - v; }

struct ElecPanel {
  NeedleTable<7> table{kAmmeterPoints};
  panel::ElementHeader face_el = face(20120);
  panel::ElementIcon ac_bus1 = icon(20135, 43, 105, 1, GP_VALUE(return bus_light(state.ATR_MSYS_ELEC_AC_BUS_1)), kTileLamp);
  panel::ElementIcon ac_bus2 = icon(20140, 185, 106, 1, GP_VALUE(return bus_light(state.ATR_MSYS_ELEC_AC_BUS_2)), kTileLamp);
  panel::ElementIcon stby_bus = icon(20130, 119, 123, 1, light_test_only_icon, kTileLamp);
  panel::ElementIcon battery = icon(20125, 208, 141, 2, GP_VALUE(return state.ATR_ELEC_BATTERY), kPanelLamp, kNoFailureList);
  panel::ElementIcon ess_bus = icon(20145, 119, 224, 1, GP_VALUE(return essential_on_battery_light()), kTileLamp);
  panel::ElementIcon emer_charge =
      icon(20150, 37, 279, 3,
           GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_BUS_1,
                                state.ATR_MSYS_ELEC_BATT_CHARGING && state.ATR_ELEC_EMER_BAT == 1, 0, 2)),
           kPanelLamp);
  panel::ElementIcon main_charge =
      icon(20155, 198, 279, 3,
           GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_BUS_2,
                                state.ATR_MSYS_ELEC_BATT_CHARGING && state.ATR_ELEC_MAIN_BAT == 1, 0, 2)),
           kPanelLamp);
  panel::ElementNeedle ammeter = [this] {
    panel::ElementNeedle n = needle(20200, 137, 333, table, ammeter_value, 360, 0, kFailZero);
    n.reference = {8, 9};
    return n;
  }();
  panel::ElementIcon dc_bus1 = icon(20160, 44, 365, 1, GP_VALUE(return bus_light(state.ATR_MSYS_ELEC_DC_BUS_1)), kTileLamp);
  panel::ElementIcon dc_bus2 = icon(20165, 181, 365, 1, GP_VALUE(return bus_light(state.ATR_MSYS_ELEC_DC_BUS_2)), kTileLamp);
  panel::ElementIcon bat_sel = icon(20202, 114, 379, 2, GP_VALUE(return state.ATR_ELEC_BAT_SEL), kPanelLamp, kNoFailureList);
  panel::ElementIcon bus_tie = icon(20170, 189, 414, 8, bus_tie_picture, kPanelLamp);
  panel::ElementIcon service_bus =
      icon(20190, 122, 451, 3,
           GP_VALUE(return lamp_picture(state.ATR_MSYS_ELEC_DC_BUS_1, state.ATR_ELEC_SVCE - 1.0, 2)), kPanelLamp);
  panel::ElementIcon external = icon(20195, 171, 476, 3, external_power_picture, kPanelLamp);
  panel::ElementIcon gen1 =
      icon(20180, 25, 477, 3, GP_VALUE(return generator_light(state.ATR_ELEC_GEN1, kGenerator1Speed)), kPanelLamp);
  panel::ElementIcon gen2 =
      icon(20185, 214, 478, 3, GP_VALUE(return generator_light(state.ATR_ELEC_GEN2, kGenerator2Speed)), kPanelLamp);
  // The lit copy: the switches and the ammeter under the flood lights.
  panel::ElementIcon lit_battery = lit_unlisted(battery, true);
  panel::ElementIcon lit_emer_charge = lit_unlisted(emer_charge);
  panel::ElementIcon lit_main_charge = lit_unlisted(main_charge);
  panel::ElementNeedle lit_ammeter = lit_unlisted(ammeter);
  panel::ElementIcon lit_bat_sel = lit_unlisted(bat_sel);
  panel::ElementIcon lit_bus_tie = lit_unlisted(bus_tie);
  panel::ElementIcon lit_service_bus = lit_unlisted(service_bus);
  panel::ElementIcon lit_external = lit_unlisted(external);
  panel::ElementIcon lit_gen1 = lit_unlisted(gen1);
  panel::ElementIcon lit_gen2 = lit_unlisted(gen2);
  panel::ElementIcon lit_stby_bus = lit_unlisted(stby_bus);
  panel::ElementIcon lit_ess_bus = lit_unlisted(ess_bus);
  ElementChain<29> chain{
      &face_el,          &ac_bus1.header,        &ac_bus2.header,         &stby_bus.header,     &battery.header,
      &ess_bus.header,   &emer_charge.header,    &main_charge.header,     &ammeter.header,      &dc_bus1.header,
      &dc_bus2.header,   &bat_sel.header,        &bus_tie.header,         &service_bus.header,  &external.header,
      &gen1.header,      &gen2.header,           &lit_battery.header,     &lit_emer_charge.header,
      &lit_main_charge.header, &lit_ammeter.header, &lit_bat_sel.header,  &lit_bus_tie.header,
      &lit_service_bus.header, &lit_external.header, &lit_gen1.header,    &lit_gen2.header,     &lit_stby_bus.header,
      &lit_ess_bus.header};
};
ElecPanel g_elec;

panel::MOUSERECT g_elec_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    GP_TIP_SPOT(208, 141, 35, 100, 43795, GP_MOUSE(request_sound(kSndClickLoud); toggle(state.ATR_ELEC_BATTERY))),
    spot(37, 279, 43, 41, GP_MOUSE(request_sound(kSndClickQuiet); toggle(state.ATR_ELEC_EMER_BAT))),
    spot(198, 279, 42, 42, GP_MOUSE(request_sound(kSndClickQuiet); toggle(state.ATR_ELEC_MAIN_BAT))),
    spot(118, 379, 50, 34, GP_MOUSE(request_sound(kSndClickLoud); toggle(state.ATR_ELEC_BAT_SEL))),
    spot(189, 414, 46, 46, bus_tie_mouse, panel::kCursorHand, spots::kLeftOrRight),
    spot(118, 446, 46, 44, GP_MOUSE(request_sound(kSndClickQuiet); toggle(state.ATR_ELEC_SVCE))),
    spot(171, 476, 40, 40,
         GP_MOUSE(request_sound(kSndClickQuiet); if (state.ATR_MSYS_ELEC_EXTPWR) toggle(state.ATR_ELEC_DC_EXT))),
    GP_TIP_SPOT(25, 476, 40, 40, 43903, GP_MOUSE(request_sound(kSndClickQuiet); toggle(state.ATR_ELEC_GEN1))),
    GP_TIP_SPOT(214, 476, 40, 40, 43903, GP_MOUSE(request_sound(kSndClickQuiet); toggle(state.ATR_ELEC_GEN2))),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(ELEC, g_elec.chain.head(), g_elec_mouse, elec_callback);

}  // namespace gp
