// TVSI, TVSIA and TVSIZ: the vertical-speed indicators with TCAS.  The
// faces follow the panel lights and the model's VSI option; the digital
// ones carry the TCAS picture on a drawable surface, the analogue ones a
// needle.
#include <array>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/displays/tcas.h"
#include "gaugepack/displays/tcas_gauges.h"

namespace gp {

namespace {

namespace img = panel::image;
constexpr int kGaugeVarVerticalSpeed = 65;
constexpr double kGaugeVsFeetPerMinute = 0.7689468503937007;
constexpr std::uint32_t kVsiWindow = 52;
constexpr std::uint32_t kTcasSurfaceFlags = img::kErase | img::kBright | img::kCreateSurface;

panel::ElementHeader face(int picture, std::uint32_t flags = 0, int x = 0, int y = 0) {
  panel::ElementHeader h;
  h.element_type = panel::kElementStatic;
  h.resource_id = picture;
  h.position = {x, y};
  h.image_flags = flags;
  return h;
}

// The needle reads 0 without power: the captain's on the essential bus, the
// first officer's on DC bus 2 as well.
template <TcasInstance Which>
double needle_value(panel::ElementHeader*) {
  return tcas_powered(Which) ? sim_var(kGaugeVarVerticalSpeed) * kGaugeVsFeetPerMinute : 0.0;
}

// The needle, turning about 62,61 through the face's calibration points.
struct VsNeedle {
  std::array<panel::NonlinearityEntry, kTvsiCalibration.size()> table{};
  panel::ElementNeedle needle;
  VsNeedle(std::uint32_t flags, panel::ElementCallback value) {
    for (std::size_t i = 0; i < table.size(); ++i)
      table[i] = {{kTvsiCalibration[i].x, kTvsiCalibration[i].y}, kTvsiCalibration[i].value, 0.0};
    needle.header = face(kTvsiNeedlePicture, flags | img::kTransparent, kTvsiNeedleCentre.x, kTvsiNeedleCentre.y);
    needle.header.element_type = panel::kElementNeedle;
    needle.update_cb = value;
    needle.reference = kTvsiNeedleReference;
    needle.nonlinearity = table.data();
    needle.nonlinearity_count = static_cast<std::int32_t>(table.size());
    needle.max_degrees_per_tick = 30.0;
  }
};

template <TcasInstance Which>
struct Tvsi {
  panel::ElementHeader background = face(3070);
  panel::ElementHeader digital = face(3080);
  panel::ElementHeader analogue = face(3110, img::kHideSelf);
  VsNeedle needle{img::kHideSelf, needle_value<Which>};
  panel::ElementHeader digital_lit = face(3090, img::kHideSelf | img::kBright);
  panel::ElementHeader analogue_lit = face(3120, img::kHideSelf | img::kBright);
  VsNeedle needle_lit{img::kHideSelf | img::kBright, needle_value<Which>};
  panel::ElementHeader surface = face(3100, kTcasSurfaceFlags, 22, 20);
  ElementChain<8> chain{&background, &digital, &analogue, &needle.needle.header, &digital_lit, &analogue_lit,
                        &needle_lit.needle.header, &surface};
};

struct Tvsiz {
  panel::ElementHeader background = face(3070);
  panel::ElementHeader digital = face(3080);
  panel::ElementHeader digital_lit = face(3090, img::kHideSelf | img::kBright);
  panel::ElementHeader surface = face(3100, kTcasSurfaceFlags, 22, 20);
  ElementChain<4> chain{&background, &digital, &digital_lit, &surface};
};

Tvsi<TcasInstance::main> g_tvsi;
Tvsi<TcasInstance::second> g_tvsia;
Tvsiz g_tvsiz;

void show(panel::ElementHeader* e, bool shown) {
  if (e == nullptr) return;
  if (shown) e->image_flags &= ~img::kHideSelf;
  else e->image_flags |= img::kHideSelf;
}

// Faces of TVSI and TVSIA, elements 1 to 7, for the four cases.
void set_faces(panel::GAUGEHDR* gauge) {
  const int column = (state.ATR_MSYS_LIGHTING ? 1 : 0) + (state.opt_digital_vsi ? 0 : 2);
  for (int depth = 1; depth <= 7; ++depth)
    show(element_at_depth(gauge, depth), kTvsiFaces[static_cast<std::size_t>(depth - 1)][column]);
}

void set_zoom_faces(panel::GAUGEHDR* gauge) {
  show(element_at_depth(gauge, 1), !state.ATR_MSYS_LIGHTING);
  show(element_at_depth(gauge, 2), state.ATR_MSYS_LIGHTING);
}

// Push areas.
void cycle_mode() {
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) return;
  std::int32_t& m = state.ATR_MSYS_TCAS_MODE;
  if (m == 0) m = 1;
  else if (m == 1) m = 2;
  else if (m == 2) m = 0;
}
void toggle_range() {
  if (state.ATR_MSYS_ELEC_DC_ESS_BUS) state.ATR_MSYS_TCAS_RANGE = !state.ATR_MSYS_TCAS_RANGE;
}
std::int32_t mode_click(panel::Pixpoint*, std::uint32_t) {
  if (!state.opt_digital_vsi) return 0;
  request_sound(kSndClickQuiet);
  cycle_mode();
  return 0;
}
std::int32_t range_click(panel::Pixpoint*, std::uint32_t) {
  if (!state.opt_digital_vsi) return 0;
  request_sound(kSndClickQuiet);
  toggle_range();
  return 0;
}
std::int32_t zoom_mode_click(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  cycle_mode();
  return 0;
}
std::int32_t zoom_range_click(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  toggle_range();
  return 0;
}
std::int32_t screen_click(panel::Pixpoint*, std::uint32_t) {
  if (state.opt_digital_vsi) sim().panel_window_toggle(kVsiWindow);
  return 0;
}
std::int32_t zoom_screen_click(panel::Pixpoint*, std::uint32_t) {
  sim().panel_window_close(kVsiWindow);
  return 0;
}

const panel::MouseArg kVsArg{{kGaugeVarVerticalSpeed}, kGaugeVsFeetPerMinute, {}, nullptr, nullptr};
constexpr const char* kVsTip = "Vertical Speed: %1!d!fpm";
constexpr const char* kModeTip = "Toggle Above/Below Mode";
constexpr const char* kRangeTip = "Toggle TCAS Range";
constexpr std::uint32_t kLeft = panel::mouse::kLeftSingle;
constexpr std::int32_t kHand = panel::kCursorHand;

panel::MOUSERECT g_tvsi_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43894),
    panel::mouse_parent({22, 20, 84, 83}),
    panel::mouse_tooltip(kVsTip, 1, &kVsArg),
    panel::mouse_child({0, 0, 84, 83}, kHand, kLeft, screen_click),
    panel::mouse_end_parent(),
    panel::mouse_parent({5, 99, 23, 23}),
    panel::mouse_tooltip(kModeTip),
    panel::mouse_child({0, 0, 23, 23}, kHand, kLeft, mode_click),
    panel::mouse_end_parent(),
    panel::mouse_parent({99, 99, 23, 23}),
    panel::mouse_tooltip(kRangeTip),
    panel::mouse_child({0, 0, 23, 23}, kHand, kLeft, range_click),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

panel::MOUSERECT g_tvsia_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43894),
    panel::mouse_parent({22, 20, 84, 83}),
    panel::mouse_tooltip(kVsTip, 1, &kVsArg),
    panel::mouse_end_parent(),
    panel::mouse_parent({5, 99, 23, 23}),
    panel::mouse_tooltip(kModeTip),
    panel::mouse_child({0, 0, 23, 23}, kHand, kLeft, mode_click),
    panel::mouse_end_parent(),
    panel::mouse_parent({99, 99, 23, 23}),
    panel::mouse_tooltip(kRangeTip),
    panel::mouse_child({0, 0, 23, 23}, kHand, kLeft, range_click),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

panel::MOUSERECT g_tvsiz_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 43894),
    panel::mouse_parent({22, 20, 84, 83}),
    panel::mouse_tooltip(kVsTip, 1, &kVsArg),
    panel::mouse_child({0, 0, 84, 83}, kHand, kLeft, zoom_screen_click),
    panel::mouse_end_parent(),
    panel::mouse_parent({5, 99, 23, 23}),
    panel::mouse_tooltip(kModeTip),
    panel::mouse_child({0, 0, 23, 23}, kHand, kLeft, zoom_mode_click),
    panel::mouse_end_parent(),
    panel::mouse_parent({99, 99, 23, 23}),
    panel::mouse_tooltip(kRangeTip),
    panel::mouse_child({0, 0, 23, 23}, kHand, kLeft, zoom_range_click),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

void tvsi_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) {
  if (service == panel::kPreUpdate) set_faces(gauge);
  if (service != panel::kPreDraw || !state.opt_digital_vsi) return;
  tcas_zoom_active = state.ATR_WND_APPRVIEW || state.ATR_WND_VSIZ;
  tcas_draw(element_at_depth(gauge, 7), TcasInstance::main);
}

void tvsia_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) {
  if (service == panel::kPreUpdate) set_faces(gauge);
  if (service != panel::kPreDraw || !state.opt_digital_vsi) return;
  tcas_draw(element_at_depth(gauge, 7), TcasInstance::second);
}

void tvsiz_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) {
  switch (service) {
    case panel::kPreUpdate: set_zoom_faces(gauge); break;
    case panel::kPreDraw: tcas_draw(element_at_depth(gauge, 3), TcasInstance::zoom); break;
    case panel::kPanelOpen: state.ATR_WND_VSIZ = true; break;
    case panel::kPanelClose: state.ATR_WND_VSIZ = false; break;
    default: break;
  }
}

GP_GAUGE(TVSI, g_tvsi.chain.head(), g_tvsi_mouse, tvsi_callback);
GP_GAUGE(TVSIA, g_tvsia.chain.head(), g_tvsia_mouse, tvsia_callback);
GP_GAUGE(TVSIZ, g_tvsiz.chain.head(), g_tvsiz_mouse, tvsiz_callback);

}  // namespace gp
