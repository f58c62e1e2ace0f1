// The AC wild-frequency power panel (ACWP): generators, external power, the
// guarded bus tie, windshield and probe heating, and the pitot heat the
// probes ask of the simulator.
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
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

bool probe_heated_cpt = false;
bool probe_heated_aux = false;
bool probe_heated_fo = false;

// Pitot heat follows the probes on every frame: one heated probe is enough.
void acwp_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  if (service == panel::kPreUpdate) {
    const bool heated = probe_heated_cpt || probe_heated_aux || probe_heated_fo;
    sim_key(heated ? panel::key::kPitotHeatOn : panel::key::kPitotHeatOff);
  }
  follow_panel_lighting(g, service, kElecLitDepth);
}

// Switching off a heating or anti-icing switch raises the anti-icing caution.
void raise_anti_icing_caution() {
  state.ATR_MSYS_WARN_ANTIICE = true;
  state.master_caution = true;
}

namespace {

using namespace parts;
using spots::spot;

double acw_bus_light(bool powered) {
  if (light_test()) return 0;
  if (powered) return kLampHidden;
  return ess() ? 0 : kLampHidden;
}

double acw_generator_light(bool on, int output_variable) {
  if (light_test()) return 2;
  if (!ess()) return kLampHidden;
  if (!on) return 0;
  if (sim_var(output_variable) <= 0.5) return 1;
  return state.ac_ext_in_use ? 1 : kLampHidden;
}

double acw_bus_tie_picture(panel::ElementHeader*) {
  const bool lifted = state.ATR_ACWP_BTC_OPEN;
  const bool closed = state.ATR_ACWP_BTC_POS;
  if (light_test()) return lifted ? 5 : 4;
  if (!ess()) return 6;
  const bool generators = state.acw_gen1_online && state.acw_gen2_online && !state.ac_ext_in_use;
  if (lifted) return closed ? (generators ? 7 : 1) : 3;
  return closed ? (generators ? 6 : 0) : 2;
}

std::int32_t acw_bus_tie_mouse(panel::Pixpoint*, std::uint32_t flags) {
  if (flags & panel::mouse::kRightSingle) {
    request_sound(kSndClick);
    state.ATR_ACWP_BTC_OPEN = !state.ATR_ACWP_BTC_OPEN;
  } else {
    request_sound(kSndClickQuiet);
    if (state.ATR_ACWP_BTC_OPEN) state.ATR_ACWP_BTC_POS = !state.ATR_ACWP_BTC_POS;
  }
  return 0;
}

// A probe heating switch's light; keeps the probe's heated flag.
double probe_light(bool bus, bool on, bool& heated) {
  if (light_test()) return 0;
  heated = false;
  if (bus) {
    if (on) {
      heated = true;
      return kLampHidden;
    }
    return 0;
  }
  return either_dc_bus() && !on ? 0 : kLampHidden;
}

double probe_fault(bool bus, bool on) {
  if (light_test()) return 0;
  if (!ess() || (bus && on)) return kLampHidden;
  return 0;
}

void heating_switch(bool& field) {
  request_sound(kSndClickQuiet);
  field = !field;
  if (!field) raise_anti_icing_caution();
}

#define GP_CPT state.ATR_MSYS_ELEC_ACW_BUS_1, state.ATR_ACWP_PITOT_CPT
#define GP_AUX state.ATR_MSYS_ELEC_AC_STBY_BUS, state.ATR_ACWP_PITOT_AUX
#define GP_FO state.ATR_MSYS_ELEC_ACW_BUS_2, state.ATR_ACWP_PITOT_FO

struct AcwPanel {
  panel::ElementHeader face_el = face(20280);
  panel::ElementIcon bus1 = icon(20285, 16, 2, 1, GP_VALUE(return acw_bus_light(state.ATR_MSYS_ELEC_ACW_BUS_1)), kTileLamp);
  panel::ElementIcon bus2 = icon(20285, 183, 2, 1, GP_VALUE(return acw_bus_light(state.ATR_MSYS_ELEC_ACW_BUS_2)), kTileLamp);
  panel::ElementIcon gen1 = icon(20290, 16, 76, 3, GP_VALUE(return acw_generator_light(state.ATR_ACWP_GEN1, 701)), kPanelLamp);
  panel::ElementIcon gen2 = icon(20295, 181, 76, 3, GP_VALUE(return acw_generator_light(state.ATR_ACWP_GEN2, 709)), kPanelLamp);
  panel::ElementIcon external =
      icon(20310, 79, 76, 3,
           GP_VALUE(return lamp_picture(state.ATR_MSYS_ELEC_EXTPWR, state.ATR_ACWP_EXT ? 2 : 1, 2)), kPanelLamp);
  panel::ElementIcon bus_tie = icon(20300, 133, 26, 8, acw_bus_tie_picture, kPanelLamp);
  panel::ElementIcon ws_left =
      icon(20315, 152, 155, 3, GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_BUS_1, !state.ATR_ACWP_WS_LEFT, 0, 2)), kPanelLamp);
  panel::ElementIcon ws_right =
      icon(20315, 196, 156, 3, GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_BUS_2, !state.ATR_ACWP_WS_RIGHT, 0, 2)), kPanelLamp);
  panel::ElementIcon cpt = icon(20335, 3, 214, 1, GP_VALUE(return probe_light(GP_CPT, probe_heated_cpt)), kPanelLamp);
  panel::ElementIcon aux = icon(20340, 50, 214, 1, GP_VALUE(return probe_light(GP_AUX, probe_heated_aux)), kPanelLamp);
  panel::ElementIcon fo = icon(20345, 98, 214, 1, GP_VALUE(return probe_light(GP_FO, probe_heated_fo)), kPanelLamp);
  panel::ElementIcon cpt_fault1 = icon(20325, 2, 154, 1, GP_VALUE(return probe_fault(GP_CPT)), kTileLamp);
  panel::ElementIcon cpt_fault2 = icon(20330, 1, 176, 1, GP_VALUE(return probe_fault(GP_CPT)), kTileLamp);
  panel::ElementIcon aux_fault = icon(20330, 51, 176, 1, GP_VALUE(return probe_fault(GP_AUX)), kTileLamp);
  panel::ElementIcon fo_fault1 = icon(20325, 101, 153, 1, GP_VALUE(return probe_fault(GP_FO)), kTileLamp);
  panel::ElementIcon fo_fault2 = icon(20330, 100, 176, 1, GP_VALUE(return probe_fault(GP_FO)), kTileLamp);
  panel::ElementIcon lit[9] = {lit_unlisted(gen1, true), lit_unlisted(gen2),    lit_unlisted(external),
                               lit_unlisted(bus_tie),    lit_unlisted(ws_left), lit_unlisted(ws_right),
                               lit_unlisted(cpt),        lit_unlisted(aux),     lit_unlisted(fo)};
  ElementChain<26> chain{&face_el,        &bus1.header,       &bus2.header,      &gen1.header,      &gen2.header,
                         &external.header, &bus_tie.header,   &ws_left.header,   &ws_right.header,  &cpt.header,
                         &aux.header,     &fo.header,         &cpt_fault1.header, &cpt_fault2.header, &aux_fault.header,
                         &fo_fault1.header, &fo_fault2.header, &lit[0].header,    &lit[1].header,    &lit[2].header,
                         &lit[3].header,  &lit[4].header,     &lit[5].header,    &lit[6].header,    &lit[7].header,
                         &lit[8].header};
};
AcwPanel g_acwp;

#undef GP_CPT
#undef GP_AUX
#undef GP_FO

panel::MOUSERECT g_acwp_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    GP_TIP_SPOT(16, 76, 43, 43, 43904, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_ACWP_GEN1 = !state.ATR_ACWP_GEN1)),
    GP_TIP_SPOT(181, 76, 43, 43, 43905,
                GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_ACWP_GEN2 = !state.ATR_ACWP_GEN2)),
    spot(79, 76, 43, 43, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_ACWP_EXT = !state.ATR_ACWP_EXT)),
    spot(133, 26, 48, 48, acw_bus_tie_mouse, panel::kCursorHand, spots::kLeftOrRight),
    spot(152, 155, 40, 40, GP_MOUSE(heating_switch(state.ATR_ACWP_WS_LEFT))),
    spot(196, 156, 40, 40, GP_MOUSE(heating_switch(state.ATR_ACWP_WS_RIGHT))),
    GP_TIP_SPOT(3, 214, 40, 40, 43863, GP_MOUSE(heating_switch(state.ATR_ACWP_PITOT_CPT))),
    GP_TIP_SPOT(50, 214, 40, 40, 43863, GP_MOUSE(heating_switch(state.ATR_ACWP_PITOT_AUX))),
    GP_TIP_SPOT(98, 213, 40, 40, 43863, GP_MOUSE(heating_switch(state.ATR_ACWP_PITOT_FO))),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(ACWP, g_acwp.chain.head(), g_acwp_mouse, acwp_callback);

}  // namespace gp
