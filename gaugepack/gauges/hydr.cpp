// The hydraulic panel (HYDR): the blue, auxiliary and green pumps and the
// crossfeed.  Its callback also follows the panel lighting for CALL.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/overhead.h"

namespace gp {

void hydr_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kHydrLitDepth);
}

namespace {

using namespace parts;
using spots::spot;

// Pump pictures: 0 OFF, 1 LO PR, 2 both.  p: pressure from another source.
double pump_light(bool on, bool bus, bool p) {
  if (light_test()) return 2;
  if (bus) return on ? kLampHidden : (p ? 0 : 2);
  if (state.ATR_MSYS_ELEC_DC_EMER_BUS) return on ? (p ? kLampHidden : 1) : 0;
  return kLampHidden;
}

double blue_pump(panel::ElementHeader*) {
  return pump_light(state.ATR_HYDR_BLUE_PUMP, state.ATR_MSYS_ELEC_ACW_BUS_1,
                    state.ATR_MSYS_HYDR_AUX || (state.ATR_MSYS_HYDR_GREEN && state.ATR_HYDR_XFEED));
}
double green_pump(panel::ElementHeader*) {
  return pump_light(state.ATR_HYDR_GREEN_PUMP, state.ATR_MSYS_ELEC_ACW_BUS_2,
                    (state.ATR_MSYS_HYDR_BLUE || state.ATR_MSYS_HYDR_AUX) && state.ATR_HYDR_XFEED);
}
double aux_pump(panel::ElementHeader*) {
  return pump_light(state.ATR_HYDR_AUX_PUMP, state.ATR_MSYS_ELEC_DC_BUS_2,
                    state.ATR_MSYS_HYDR_BLUE || (state.ATR_MSYS_HYDR_GREEN && state.ATR_HYDR_XFEED));
}

struct HydraulicPanel {
  panel::ElementHeader face_el = face(20350);
  panel::ElementIcon blue = icon(20355, 18, 62, 3, blue_pump, kPanelLamp);
  panel::ElementIcon aux = icon(20360, 70, 62, 3, aux_pump, kPanelLamp);
  panel::ElementIcon crossfeed =
      icon(20365, 129, 63, 1,
           GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_BUS_1 || state.ATR_MSYS_ELEC_DC_BUS_2, state.ATR_HYDR_XFEED)),
           kPanelLamp);
  panel::ElementIcon green = icon(20360, 187, 63, 3, green_pump, kPanelLamp);
  panel::ElementIcon light1 = icon(20375, 12, 111, 1, light_test_only_icon, kTileLamp);
  panel::ElementIcon light2 = icon(20380, 64, 111, 1, light_test_only_icon, kTileLamp);
  panel::ElementIcon light3 = icon(20375, 180, 112, 1, light_test_only_icon, kTileLamp);
  panel::ElementIcon lit_blue = lit_unlisted(blue, true);
  panel::ElementIcon lit_aux = lit_unlisted(aux);
  panel::ElementIcon lit_crossfeed = lit_unlisted(crossfeed);
  panel::ElementIcon lit_green = [this] {
    panel::ElementIcon i = lit_unlisted(green);
    i.header.resource_id = 20370;
    return i;
  }();
  ElementChain<12> chain{&face_el,       &blue.header,    &aux.header,       &crossfeed.header,
                         &green.header,  &light1.header,  &light2.header,    &light3.header,
                         &lit_blue.header, &lit_aux.header, &lit_crossfeed.header, &lit_green.header};
};
HydraulicPanel g_hydr;

panel::MOUSERECT g_hydr_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(18, 61, 43, 43, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_HYDR_BLUE_PUMP = !state.ATR_HYDR_BLUE_PUMP)),
    spot(70, 61, 43, 43, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_HYDR_AUX_PUMP = !state.ATR_HYDR_AUX_PUMP)),
    spot(129, 62, 43, 43, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_HYDR_XFEED = !state.ATR_HYDR_XFEED)),
    spot(187, 62, 43, 43,
         GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_HYDR_GREEN_PUMP = !state.ATR_HYDR_GREEN_PUMP)),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(HYDR, g_hydr.chain.head(), g_hydr_mouse, hydr_callback);

}  // namespace gp
