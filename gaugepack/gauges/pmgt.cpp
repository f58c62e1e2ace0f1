// PMGT, the power-management selector: a four-position knob and a push
// button with a light.  The knob position and the in-flight take-off flag are
// read by the power management of every frame.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/knob_input.h"
#include "platform/panel/key_events.h"

namespace gp {

namespace {

using namespace parts;
namespace m = panel::mouse;

constexpr int kVarOnGround = 60;
constexpr int kVarTogaLight = 788;
constexpr std::int32_t kKnobTop = 3;
// The knob turns one way on each button (positions TO, MCT, CLB, CRZ
// clockwise); its tooltip says which.
constexpr const char* kKnobTooltip =
    "Power Management Knob (left click: anticlockwise, toward TO; right click: clockwise, toward CRZ)";
// The TO button and its light, under the PWR MGT legend: one box, so the
// button takes a click wherever its light is drawn.
constexpr panel::Pixbox kToButton{16, 40, 21, 21};

double knob_position(panel::ElementHeader*) { return state.ATR_MSYS_PMGT_KNOB; }

// Picture 0 is the lit button; powered, the simulator's light variable
// chooses (0 lights it).  Unlit or without power the light is hidden and
// the face's dark button shows, darkening with the panel at night.
double button_light(panel::ElementHeader*) {
  if (state.ATR_MSYS_LIGHTTEST) return 0;
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) return -1;
  return sim_trunc<std::int32_t>(sim_var(kVarTogaLight)) == 0 ? 0 : -1;
}

struct PowerManagement {
  panel::ElementHeader face_el = face(1445);
  panel::ElementIcon knob = icon(1450, 6, 8, 4, knob_position, img::kTransparent, nullptr);
  panel::ElementIcon light = icon(1455, kToButton.x, kToButton.y, 2, button_light, img::kTransparent | img::kBright, nullptr);
  panel::ElementIcon lit_knob = bright(knob, true);
  ElementChain<4> chain{&face_el, &knob.header, &light.header, &lit_knob.header};
};
PowerManagement g_pmgt;
static_assert(kSadiLitDepth == 3, "the lit knob is found at the lit-copy depth of sadi_callback");

void reset_fdau_differences() {
  state.ATR_FDAU_TQ_DIFF1 = state.ATR_FDAU_TQ_DIFF2 = 0.0;
  state.ATR_FDAU_NP_DIFF1 = state.ATR_FDAU_NP_DIFF2 = 0.0;
}

// A held button keeps turning the way its press turned; the end stops are
// silent and change nothing.
std::int32_t pmgt_knob(panel::Pixpoint*, std::uint32_t flags) {
  std::int32_t& knob = state.ATR_MSYS_PMGT_KNOB;
  if (knob_event(flags).right) {
    if (knob >= kKnobTop) return 0;
    ++knob;
    request_sound(kSndClick);
    reset_fdau_differences();
  } else {
    if (knob <= 0) return 0;
    --knob;
    request_sound(kSndClick);
    reset_fdau_differences();
    state.ATR_MSYS_PMGT_TO_AIR = sim_var(kVarOnGround) == 0.0;
  }
  return 0;
}

std::int32_t pmgt_button(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  sim_key(panel::key::kTogaToggle, 0);
  return 0;
}

panel::MOUSERECT g_pmgt_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({9, 5, 38, 30}),
    panel::mouse_tooltip(kKnobTooltip),
    panel::mouse_child({0, 0, 38, 30}, panel::kCursorHand, m::kLeftSingle | m::kRightSingle | m::kDownRepeat,
                       pmgt_knob),
    panel::mouse_end_parent(),
    panel::mouse_parent(kToButton, 43865),
    panel::mouse_child({0, 0, kToButton.w, kToButton.h}, panel::kCursorHand, m::kLeftSingle, pmgt_button),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

GP_GAUGE(PMGT, g_pmgt.chain.head(), g_pmgt_mouse, sadi_callback);

}  // namespace gp
