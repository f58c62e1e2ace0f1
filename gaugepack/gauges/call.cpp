// The call panel (CALL): cabin calls and their reset, the dome light
// selector, the standby compass, storm and minimum cabin lights, and the
// captain's wiper.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/switches.h"
#include "gaugepack/gauges/overhead.h"

namespace gp {

namespace {

using namespace parts;
using spots::spot;

// The wiper steps down with the left button and up with the right.
void toggle_loud(bool& field) { switches::flip(field, kSndClick); }

// The elements only read the aircraft state and the hot spots below only write it, so a click
// shows when the value callbacks are next asked.
struct CallPanel {
  panel::ElementHeader face_el = face(21040);
  // The lamp is worked out from DC bus 1 and the call flag together. The hot spot sets the flag
  // without looking at the bus, so a call can be stored while the bus is off.
  panel::ElementIcon attendant =
      icon(21045, 80, 30, 1, GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_BUS_1, state.ATR_CALL_ATT)), kPanelLamp);
  panel::ElementIcon mechanic =
      icon(21050, 123, 30, 1, GP_VALUE(return lamp(state.ATR_MSYS_ELEC_DC_BUS_1, state.ATR_CALL_MECH)), kPanelLamp);
  // The state value is used directly as the number of one of three pictures. The wiper does the
  // same.
  panel::ElementIcon dome = icon(21055, 38, 82, 3, GP_VALUE(return state.ATR_CALL_DOME), kPanelLamp, kNoFailureList);
  panel::ElementIcon min_cabin = icon(21060, 177, 37, 2, GP_VALUE(return state.ATR_CALL_MINCAB ? 1 : 0), kPanelLamp);
  panel::ElementIcon standby_compass =
      icon(21065, 67, 161, 2, GP_VALUE(return state.ATR_CALL_STBY_COMP ? 1 : 0), kPanelLamp);
  panel::ElementIcon storm = icon(21070, 111, 161, 2, GP_VALUE(return state.ATR_CALL_STORM ? 1 : 0), kPanelLamp);
  panel::ElementIcon wiper = icon(21075, 171, 146, 3, GP_VALUE(return state.ATR_CALL_WIPER), kPanelLamp, kNoFailureList);
  // Must stay below the seven icons it is made from, and lists them in the same order.
  panel::ElementIcon lit[7] = {
      lit_unlisted(attendant, true), lit_unlisted(mechanic), lit_unlisted(dome), lit_unlisted(min_cabin),
      lit_unlisted(standby_compass), lit_unlisted(storm),    lit_unlisted(wiper)};
  // Holds the face, seven unlit icons and seven lit ones. With the face as 0, the lit copies start
  // at depth 8.
  ElementChain<15> chain{&face_el,        &attendant.header, &mechanic.header, &dome.header,  &min_cabin.header,
                         &standby_compass.header, &storm.header, &wiper.header, &lit[0].header, &lit[1].header,
                         &lit[2].header,  &lit[3].header,    &lit[4].header,   &lit[5].header, &lit[6].header};
};
CallPanel g_call;

// The two call buttons only set their flags, so pressing one again changes nothing but repeats its
// sounds; the third spot clears both calls at once. The dome selector has two areas that meet at y
// 103, the upper stepping up and the lower down. The wiper has a single area and takes its
// direction from the button, so it must accept both.
panel::MOUSERECT g_call_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(80, 29, 41, 35, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_CALL_ATT = true)),
    spot(122, 29, 41, 35,
         GP_MOUSE(request_sound(kSndClickQuiet); request_sound(kSndGroundCall); state.ATR_CALL_MECH = true)),
    spot(106, 70, 34, 26,
         GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_CALL_ATT = false; state.ATR_CALL_MECH = false)),
    spot(25, 66, 48, 37, GP_MOUSE(switches::step_three(state.ATR_CALL_DOME, true, kSndClick)), panel::kCursorUpArrow),
    spot(25, 103, 48, 37, GP_MOUSE(switches::step_three(state.ATR_CALL_DOME, false, kSndClick)), panel::kCursorDownArrow),
    spot(177, 37, 35, 60, GP_MOUSE(toggle_loud(state.ATR_CALL_MINCAB))),
    spot(67, 161, 35, 53, GP_MOUSE(toggle_loud(state.ATR_CALL_STBY_COMP))),
    spot(111, 161, 35, 53, GP_MOUSE(toggle_loud(state.ATR_CALL_STORM))),
    spot(171, 146, 70, 68, GP_MOUSE(switches::step_three(state.ATR_CALL_WIPER, !spots::left_button(flags), kSndClick)),
         panel::kCursorHand, spots::kLeftOrRight),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

// Uses hydr_callback instead of a callback of its own, so a change to that function also affects
// this panel.
GP_GAUGE(CALL, g_call.chain.head(), g_call_mouse, hydr_callback);

}  // namespace gp
