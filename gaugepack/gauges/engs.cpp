// The engine start panel (ENGS): start selector, start buttons, propeller
// brake and the exterior light switches, which toggle the simulator's
// lights and show its light states.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/knob_input.h"
#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/overhead.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

// Draws the engine start panel and handles its clicks along two paths. The start selector, start
// buttons and propeller brake live in the aircraft state, which a click changes directly and the
// icons read back. The exterior lights are not stored here: a click sends a key event to the
// simulator and the icon shows the simulator's own light variable, so it moves only once the
// simulator has switched the light. Each icon also has a lit copy later in the same chain, and the
// callback hands the panel lighting to follow_panel_lighting.
void engs_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kEngsLitDepth);
}

namespace {

using namespace parts;
using spots::spot;
namespace var = panel::var;
namespace key = panel::key;

// The start selector steps one position per call while a button is held;
// a repeat keeps the direction of the press that began it.
std::int32_t start_selector(panel::Pixpoint*, std::uint32_t flags) {
  const KnobEvent e = knob_event(flags);
  std::int32_t& v = state.ATR_ENGS_SWITCH;
  // Keeps the selector within 0 to 5, one value for each of its six pictures. At an end stop
  // neither branch runs, so a button held at 5 makes no further clicks.
  if (!e.right && v > 0) {
    request_sound(kSndClick);
    --v;
  } else if (e.right && v < 5) {
    request_sound(kSndClick);
    ++v;
  }
  return 0;
}

// Reduces any non-zero value to 1, because the switch icons have just two pictures, 0 and 1.
double light_switch(int variable) { return sim_var(variable) != 0 ? 1 : 0; }

struct StartPanel {
  panel::ElementHeader face_el = face(20205);
  // The state value is used as the picture index unchanged, so code that writes ATR_ENGS_SWITCH
  // has to stay within 0 to 5 as start_selector does.
  panel::ElementIcon selector = icon(20210, 85, 51, 6, GP_VALUE(return state.ATR_ENGS_SWITCH), kPanelLamp, kNoFailureList);
  // The picture depends on the emergency DC bus as well as on the button, so it can change without
  // a click.
  panel::ElementIcon start1 =
      icon(20220, 8, 87, 3, GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_EMER_BUS, state.ATR_ENGS_START1, 0, 2)), kPanelLamp);
  panel::ElementIcon start2 = icon(
      20225, 186, 87, 3, GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_EMER_BUS, state.ATR_ENGS_START2, 0, 2)), kPanelLamp);
  panel::ElementIcon prop_brake = icon(20230, 90, 139, 2, GP_VALUE(return state.ATR_ENGS_PROPBRK ? 1 : 0), kPanelLamp);
  panel::ElementIcon beacon = icon(20235, 32, 205, 2, GP_VALUE(return light_switch(var::kBeaconLights)), kPanelLamp);
  panel::ElementIcon nav = icon(20240, 73, 205, 2, GP_VALUE(return light_switch(var::kNavLights)), kPanelLamp);
  panel::ElementIcon strobe = icon(20245, 130, 204, 2, GP_VALUE(return light_switch(var::kStrobeLights)), kPanelLamp);
  panel::ElementIcon logo = icon(20250, 172, 204, 2, GP_VALUE(return light_switch(var::kLogoLights)), kPanelLamp);
  panel::ElementIcon taxi = icon(20255, 34, 252, 2, GP_VALUE(return light_switch(var::kTaxiLights)), kPanelLamp);
  // Both landing light switches read the same variable and therefore always move together. One
  // click area, 93 wide from x = 72, covers the pair and sends a single toggle.
  panel::ElementIcon land_left = icon(20260, 73, 254, 2, GP_VALUE(return light_switch(var::kLandingLights)), kPanelLamp);
  panel::ElementIcon land_right = icon(20265, 131, 254, 2, GP_VALUE(return light_switch(var::kLandingLights)), kPanelLamp);
  panel::ElementIcon wing = icon(20270, 174, 251, 2, GP_VALUE(return light_switch(var::kWingLights)), kPanelLamp);
  // Copies of the finished icons, so this array must be declared after them. They follow the order
  // of the icons, and the first one alone is made with true.
  panel::ElementIcon lit[12] = {lit_unlisted(selector, true), lit_unlisted(start1),     lit_unlisted(start2),
                                lit_unlisted(prop_brake),     lit_unlisted(beacon),     lit_unlisted(nav),
                                lit_unlisted(strobe),         lit_unlisted(logo),       lit_unlisted(taxi),
                                lit_unlisted(land_left),      lit_unlisted(land_right), lit_unlisted(wing)};
  // One face, twelve icons and twelve lit copies make the 25. The lit copies come last, and
  // kEngsLitDepth has to match the number of entries ahead of them.
  ElementChain<25> chain{&face_el,        &selector.header,   &start1.header,     &start2.header, &prop_brake.header,
                         &beacon.header,  &nav.header,        &strobe.header,     &logo.header,   &taxi.header,
                         &land_left.header, &land_right.header, &wing.header,     &lit[0].header, &lit[1].header,
                         &lit[2].header,  &lit[3].header,     &lit[4].header,     &lit[5].header, &lit[6].header,
                         &lit[7].header,  &lit[8].header,     &lit[9].header,     &lit[10].header, &lit[11].header};
};
StartPanel g_engs;

// Only the selector area accepts a held button, which is what lets start_selector step repeatedly.
// The start buttons and the propeller brake flip a stored flag, so a repeated call would undo the
// one before.
panel::MOUSERECT g_engs_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    GP_TIP_SPOT(85, 51, 70, 75, 43877, start_selector, panel::kCursorHand, spots::kLeftOrRightHeld),
    GP_TIP_SPOT(8, 87, 40, 36, 43875,
                GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_ENGS_START1 = !state.ATR_ENGS_START1)),
    GP_TIP_SPOT(186, 87, 40, 36, 43876,
                GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_ENGS_START2 = !state.ATR_ENGS_START2)),
    spot(90, 139, 50, 57, GP_MOUSE(request_sound(kSndClickLoud); state.ATR_ENGS_PROPBRK = !state.ATR_ENGS_PROPBRK)),
    GP_TIP_SPOT(32, 205, 35, 48, 43837, GP_MOUSE(request_sound(kSndClick); sim_key(key::kBeaconToggle))),
    GP_TIP_SPOT(73, 205, 35, 48, 43839, GP_MOUSE(request_sound(kSndClick); sim_key(key::kNavLightsToggle))),
    GP_TIP_SPOT(130, 204, 35, 48, 43842, GP_MOUSE(request_sound(kSndClick); sim_key(key::kStrobeToggle))),
    GP_TIP_SPOT(172, 204, 35, 48, 43907, GP_MOUSE(request_sound(kSndClick); sim_key(key::kLogoLightsToggle))),
    GP_TIP_SPOT(34, 252, 30, 55, 43843, GP_MOUSE(request_sound(kSndClick); sim_key(key::kTaxiLightsToggle))),
    GP_TIP_SPOT(72, 254, 93, 59, 43838, GP_MOUSE(request_sound(kSndClickLoud); sim_key(key::kLandingLightsToggle))),
    GP_TIP_SPOT(174, 251, 30, 59, 43906, GP_MOUSE(request_sound(kSndClick); sim_key(key::kWingLightsToggle))),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(ENGS, g_engs.chain.head(), g_engs_mouse, engs_callback);

}  // namespace gp
