// The temperature panel (TEMP): recirculation fans, overheat/manual lights,
// the compartment selector, flow, the two temperature knobs and the
// compartment and duct temperature needles.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/switches.h"
#include "gaugepack/gauges/overhead.h"

namespace gp {

// Shows the temperature panel from the switch fields in state, which the mouse areas change and
// the element callbacks read at the next update. Apart from the switches, the values depend on the
// electrical buses and the light test; the needles show fixed temperatures while the essential bus
// is powered. Each moving or lamp element has a lit copy later in the chain, and this callback
// lets the copies follow the panel lighting from kTempLitDepth on. That depth has to agree with
// the order of the chain.
void temp_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kTempLitDepth);
}

namespace {

using namespace parts;
using spots::spot;

// The light test wins over power. With either main DC bus live, a fan switched on shows no lamp
// and one switched off shows picture 0. With the essential bus alone, picture 1 appears whatever
// the switch says, and with no power the lamp is hidden.
double recirculation_fan(bool on) {
  if (light_test()) return 2;
  if (state.ATR_MSYS_ELEC_DC_BUS_1 || state.ATR_MSYS_ELEC_DC_BUS_2) return on ? kLampHidden : 0;
  return ess() ? 1 : kLampHidden;
}

// The temperature knobs never click: left turns down, right up.
void turn_knob(std::int32_t& v, std::uint32_t flags) {
  // Whatever is not a left button counts as a right one, so the mouse areas have to admit just
  // those two. The value stays within 0 to 3: a right click at 3 changes nothing.
  if (spots::left_button(flags)) {
    if (v > 0) --v;
  } else if (v < 3) {
    ++v;
  }
}

// Takes the field by reference, so one helper serves the two fans, both manual switches and the
// flow.
void temp_toggle(bool& field) { switches::flip(field, kSndClickQuiet); }

// The points for 0 and 15 share a position, so the needle rests at the low end until the value
// passes 15. The 19 and 21 shown in use both fall between the points for 15 and 25.
constexpr dials::Point kCompartmentPoints[] = {
    {97, 59, 0, nullptr}, {97, 59, 15, nullptr}, {115, 49, 25, nullptr}, {133, 57, 35, nullptr}};
constexpr dials::Point kDuctPoints[] = {{97, 92, 0, nullptr}, {112, 96, 50, nullptr}, {127, 92, 100, nullptr}};

// Both needles use the same picture and pivot; the table and the callback tell them apart.
panel::ElementNeedle temperature_needle(NeedleTable<4>& table, panel::ElementCallback cb) {
  panel::ElementNeedle n = needle(21115, 115, 75, table, cb, 360, 0, kFailZero);
  n.reference = {0, 2};
  return n;
}

struct TemperaturePanel {
  NeedleTable<4> compartment_table{kCompartmentPoints};
  // Sized for four points although kDuctPoints has three, because temperature_needle takes the
  // same table type for both needles.
  NeedleTable<4> duct_table{kDuctPoints};
  panel::ElementHeader face_el = face(21110);
  panel::ElementIcon fan1 = icon(21125, 29, 22, 3, GP_VALUE(return recirculation_fan(state.ATR_TEMP_REC_LEFT)), kPanelLamp);
  panel::ElementIcon fan2 =
      icon(21130, 181, 22, 3, GP_VALUE(return recirculation_fan(state.ATR_TEMP_REC_RIGHT)), kPanelLamp);
  panel::ElementIcon manual_left =
      icon(21135, 22, 102, 3, GP_VALUE(return lamp(ess(), state.ATR_TEMP_MAN_LEFT, 0, 2)), kPanelLamp);
  panel::ElementIcon manual_right =
      icon(21140, 170, 102, 3, GP_VALUE(return lamp(ess(), state.ATR_TEMP_MAN_RIGHT, 0, 2)), kPanelLamp);
  // Picks the first or the last of three pictures; the middle one is not used. Unlike the lamps
  // around it, the selector's value does not depend on power.
  panel::ElementIcon compartment =
      icon(21145, 93, 138, 3, GP_VALUE(return state.ATR_TEMP_COMPT_SEL ? 2 : 0), kPanelLamp);
  panel::ElementIcon flow = icon(21150, 87, 187, 1, GP_VALUE(return lamp(ess(), state.ATR_TEMP_FLOW)), kPanelLamp);
  // Four pictures, one for each value from 0 to 3 that turn_knob allows. Both knobs share the
  // picture set 21155 and differ in place and field.
  panel::ElementIcon knob_left =
      icon(21155, 5, 164, 4, GP_VALUE(return state.ATR_TEMP_KNOB_LEFT), kPanelLamp, kNoFailureList);
  panel::ElementIcon knob_right =
      icon(21155, 133, 164, 4, GP_VALUE(return state.ATR_TEMP_KNOB_RIGHT), kPanelLamp, kNoFailureList);
  // Without the essential bus the value is 0, which the table puts at the low end.
  panel::ElementNeedle compartment_needle = temperature_needle(
      compartment_table, GP_VALUE(if (!ess()) return 0.0; return state.ATR_TEMP_COMPT_SEL ? 21.0 : 19.0));
  panel::ElementNeedle duct_needle = temperature_needle(duct_table, GP_VALUE(return ess() ? 74.0 : 0.0));
  panel::ElementHeader hub = face(21120, 108, 68, kPanelLamp);
  // The lit copies are taken from the finished plain elements, so they have to be declared after
  // them. This one heads the lit block, at depth 12 counting the face as 0, and is the one given
  // true.
  panel::ElementIcon lit_fan1 = lit_unlisted(fan1, true);
  panel::ElementIcon lit_fan2 = lit_unlisted(fan2);
  panel::ElementIcon lit_manual_left = lit_unlisted(manual_left);
  panel::ElementIcon lit_manual_right = lit_unlisted(manual_right);
  panel::ElementIcon lit_compartment = lit_unlisted(compartment);
  panel::ElementIcon lit_flow = lit_unlisted(flow);
  panel::ElementIcon lit_knob_left = lit_unlisted(knob_left);
  panel::ElementIcon lit_knob_right = lit_unlisted(knob_right);
  panel::ElementNeedle lit_compartment_needle = lit_unlisted(compartment_needle);
  panel::ElementNeedle lit_duct_needle = lit_unlisted(duct_needle);
  panel::ElementHeader lit_hub = bright(hub);
  ElementChain<23> chain{&face_el,
                         &fan1.header,
                         &fan2.header,
                         &manual_left.header,
                         &manual_right.header,
                         &compartment.header,
                         &flow.header,
                         &knob_left.header,
                         &knob_right.header,
                         &compartment_needle.header,
                         &duct_needle.header,
                         &hub,
                         &lit_fan1.header,
                         &lit_fan2.header,
                         &lit_manual_left.header,
                         &lit_manual_right.header,
                         &lit_compartment.header,
                         &lit_flow.header,
                         &lit_knob_left.header,
                         &lit_knob_right.header,
                         &lit_compartment_needle.header,
                         &lit_duct_needle.header,
                         &lit_hub};
};
TemperaturePanel g_temp;

panel::MOUSERECT g_temp_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(29, 22, 37, 36, GP_MOUSE(temp_toggle(state.ATR_TEMP_REC_LEFT))),
    spot(181, 22, 37, 36, GP_MOUSE(temp_toggle(state.ATR_TEMP_REC_RIGHT))),
    spot(22, 102, 37, 36, GP_MOUSE(temp_toggle(state.ATR_TEMP_MAN_LEFT))),
    spot(170, 102, 37, 36, GP_MOUSE(temp_toggle(state.ATR_TEMP_MAN_RIGHT))),
    spot(70, 128, 72, 43, GP_MOUSE(request_sound(kSndClickLoud); state.ATR_TEMP_COMPT_SEL = !state.ATR_TEMP_COMPT_SEL)),
    spot(87, 187, 37, 36, GP_MOUSE(temp_toggle(state.ATR_TEMP_FLOW))),
    spot(5, 164, 73, 75, GP_MOUSE(turn_knob(state.ATR_TEMP_KNOB_LEFT, flags)), panel::kCursorHand,
         spots::kLeftOrRight),
    spot(133, 164, 73, 75, GP_MOUSE(turn_knob(state.ATR_TEMP_KNOB_RIGHT, flags)), panel::kCursorHand,
         spots::kLeftOrRight),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(TEMP, g_temp.chain.head(), g_temp_mouse, temp_callback);

}  // namespace gp
