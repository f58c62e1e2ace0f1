// The oxygen and avionics ventilation panel (OXAV): main and passenger
// oxygen supply, the exhaust mode and the oxygen pressure needle.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/lamps.h"

namespace gp {

namespace {

using namespace parts;
using spots::spot;

// The needle's values run from -2 to 2 along these points. The 1.5 shown under power falls between
// the 0 and 2 points, and the unpowered 0.0 rests on the middle one.
constexpr dials::Point kPressurePoints[] = {{15, 153, -2, nullptr}, {31, 128, 0, nullptr}, {42, 153, 2, nullptr}};

// Member order matters. The needle is built from the table, the lit copies are taken from finished
// originals, and the chain collects the members' addresses, so the object has to stay where it was
// built.
struct OxygenPanel {
  NeedleTable<3> table{kPressurePoints};
  panel::ElementHeader face_el = face(21080);
  // The flag is inverted here, unlike in the two lamps that follow: with ATR_OXAV_MAIN set, lamp()
  // receives false.
  panel::ElementIcon main_supply =
      icon(21085, 76, 129, 3, GP_VALUE(return lamp(ess(), !state.ATR_OXAV_MAIN, 0, 2)), kPanelLamp);
  panel::ElementIcon pax_supply = icon(21090, 171, 129, 1, GP_VALUE(return lamp(ess(), state.ATR_OXAV_PAX)), kPanelLamp);
  panel::ElementIcon exhaust =
      icon(21095, 19, 196, 3, GP_VALUE(return lamp(ess(), state.ATR_OXAV_EXHAUST, 0, 2)), kPanelLamp);
  panel::ElementIcon light = icon(21100, 113, 209, 1, light_test_only_icon, kTileLamp);
  panel::ElementNeedle pressure = [this] {
    panel::ElementNeedle n = needle(21105, 30, 146, table, GP_VALUE(return ess() ? 1.5 : 0.0), 360, 0, kFailZero);
    n.reference = {4, 4};
    return n;
  }();
  panel::ElementIcon lit_main = lit_unlisted(main_supply, true);
  panel::ElementIcon lit_pax = lit_unlisted(pax_supply);
  panel::ElementIcon lit_exhaust = lit_unlisted(exhaust);
  panel::ElementNeedle lit_pressure = lit_unlisted(pressure);
  // The face leads and the lit copies close the list, so they draw over their originals. The
  // template argument has to match the ten entries.
  ElementChain<10> chain{&face_el,       &main_supply.header, &pax_supply.header, &exhaust.header,
                         &light.header,  &pressure.header,    &lit_main.header,   &lit_pax.header,
                         &lit_exhaust.header, &lit_pressure.header};
};
OxygenPanel g_oxav;

// A click only flips a flag in the shared state. The icon callbacks read that flag when they next
// run, so no handler touches an element.
panel::MOUSERECT g_oxav_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(75, 128, 38, 34, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_OXAV_MAIN = !state.ATR_OXAV_MAIN)),
    spot(170, 130, 38, 34, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_OXAV_PAX = !state.ATR_OXAV_PAX)),
    spot(20, 196, 38, 34, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_OXAV_EXHAUST = !state.ATR_OXAV_EXHAUST)),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(OXAV, g_oxav.chain.head(), g_oxav_mouse, salt_callback);

}  // namespace gp
