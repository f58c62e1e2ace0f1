// The multi-function computer panel (MFC): the four module pushbuttons, the
// travel-limitation selector and the landing-gear and spoiler lights.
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
#include "platform/panel/variables.h"

namespace gp {

void mfc_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kMfcLitDepth);
}

namespace {

using namespace parts;
using spots::spot;

constexpr int kSpoilerLights = 784;
constexpr double kSpoilerThreshold = 0.077916481;

double gear_light(int variable) {
  if (light_test()) return 2;
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) return kLampHidden;
  const double v = sim_var(variable);
  if (v > 0 && v < 16383.0) return 0;
  if (v == 0) return kLampHidden;
  return 1;
}

// A module pushbutton's OFF light (picture 0 while pressed, -1 hides it):
// lit only with the essential bus; the light test lights both halves, OFF
// and FAULT (picture 2), as every pushbutton's.
double module_light(std::int32_t pressed) { return lamp_picture(ess(), pressed, 2); }

double spoiler_light(bool left) {
  const double v = sim_var(kSpoilerLights);
  return lamp(state.ATR_MSYS_ELEC_DC_ESS_BUS && state.ATR_MSYS_HYDR_HYDRAULICS,
              left ? v < -kSpoilerThreshold : v > kSpoilerThreshold);
}

void press_module(std::int32_t& v) {
  request_sound(kSndClickQuiet);
  v = v == 0 ? -1 : 0;
}

struct ComputerPanel {
  panel::ElementHeader face_el = face(20070);
  panel::ElementIcon m1a = icon(20075, 77, 66, 3, GP_VALUE(return module_light(state.ATR_MFC_1A)), kTileLamp, kNoFailureList);
  panel::ElementIcon m1b = icon(20080, 124, 66, 3, GP_VALUE(return module_light(state.ATR_MFC_1B)), kTileLamp, kNoFailureList);
  panel::ElementIcon m2a = icon(20085, 170, 66, 3, GP_VALUE(return module_light(state.ATR_MFC_2A)), kTileLamp, kNoFailureList);
  panel::ElementIcon m2b = icon(20090, 217, 66, 3, GP_VALUE(return module_light(state.ATR_MFC_2B)), kTileLamp, kNoFailureList);
  panel::ElementIcon tlu =
      icon(20115, 13, 77, 3, GP_VALUE(return state.ATR_MFC_TLU), img::kTransparent, kNoFailureList);
  panel::ElementIcon gear_left = icon(20095, 113, 151, 3, GP_VALUE(return gear_light(panel::var::kGearLeft)), kTileLamp);
  panel::ElementIcon gear_nose = icon(20100, 152, 151, 3, GP_VALUE(return gear_light(panel::var::kGearNose)), kTileLamp);
  panel::ElementIcon gear_right = icon(20105, 191, 151, 3, GP_VALUE(return gear_light(panel::var::kGearRight)), kTileLamp);
  panel::ElementIcon spoiler_left = icon(20110, 23, 169, 1, GP_VALUE(return spoiler_light(true)), kTileLamp);
  panel::ElementIcon spoiler_right = icon(20112, 47, 169, 1, GP_VALUE(return spoiler_light(false)), kTileLamp);
  panel::ElementIcon lit_tlu = lit_unlisted(tlu, true);
  ElementChain<12> chain{&face_el,          &m1a.header,        &m1b.header,          &m2a.header,
                         &m2b.header,       &tlu.header,        &gear_left.header,    &gear_nose.header,
                         &gear_right.header, &spoiler_left.header, &spoiler_right.header, &lit_tlu.header};
};
ComputerPanel g_mfc;

panel::MOUSERECT g_mfc_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(77, 66, 46, 43, GP_MOUSE(press_module(state.ATR_MFC_1A))),
    spot(124, 66, 46, 43, GP_MOUSE(press_module(state.ATR_MFC_1B))),
    spot(170, 66, 46, 43, GP_MOUSE(press_module(state.ATR_MFC_2A))),
    spot(217, 66, 46, 43, GP_MOUSE(press_module(state.ATR_MFC_2B))),
    spot(13, 77, 31, 38, GP_MOUSE(if (state.ATR_MFC_TLU > 0) { request_sound(kSndClickQuiet); --state.ATR_MFC_TLU; }),
         panel::kCursorUpArrow),
    spot(13, 115, 31, 38, GP_MOUSE(if (state.ATR_MFC_TLU < 2) { request_sound(kSndClickQuiet); ++state.ATR_MFC_TLU; }),
         panel::kCursorDownArrow),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(MFC, g_mfc.chain.head(), g_mfc_mouse, mfc_callback);

}  // namespace gp
