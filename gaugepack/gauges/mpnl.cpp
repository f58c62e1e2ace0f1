// MPNL, the main panel's background: the unlit panel with the lit picture of
// the current model over it while the panel lights are on, and the hot spots
// that open the other windows of the cockpit.  The zoom hot spots of the
// glass displays hang on their gauges here as well.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/model_options.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/gauges/gauge_parts.h"

namespace gp {

void mpnl_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

namespace {

using namespace parts;
namespace m = panel::mouse;

double always_shown(panel::ElementHeader*) { return 0; }

struct MainPanel {
  panel::ElementHeader unlit = face(1020);
  panel::ElementIcon lit_42300 = icon(1030, 0, 0, 1, always_shown, img::kBright | img::kTransparent | img::kHideTree, nullptr);
  panel::ElementIcon lit_42500 = icon(1033, 0, 0, 1, always_shown, img::kBright | img::kTransparent | img::kHideSelf, nullptr);
  panel::ElementIcon lit_72 = icon(1036, 0, 0, 1, always_shown, img::kBright | img::kTransparent | img::kHideSelf, nullptr);
  ElementChain<4> chain{&unlit, &lit_42300.header, &lit_42500.header, &lit_72.header};
};
MainPanel g_mpnl;

template <std::uint32_t Ident>
std::int32_t toggle_window(panel::Pixpoint*, std::uint32_t) {
  sim().panel_window_toggle(Ident);
  return 0;
}
template <std::uint32_t Ident>
std::int32_t close_window(panel::Pixpoint*, std::uint32_t) {
  sim().panel_window_close(Ident);
  return 0;
}
// The overhead panel only opens from here.
std::int32_t open_overhead(panel::Pixpoint*, std::uint32_t) {
  sim().panel_window_open(20);
  return 0;
}

#define GP_MPNL_SPOT(x, y, w, h, tip, fn)                                                                \
  panel::mouse_parent({x, y, w, h}), panel::mouse_tooltip(tip),                                          \
      panel::mouse_child({0, 0, w, h}, panel::kCursorHand, m::kLeftSingle, fn), panel::mouse_end_parent()

panel::MOUSERECT g_mpnl_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    GP_MPNL_SPOT(575, 800, 148, 64, "Toggle Control Stand", toggle_window<21>),
    GP_MPNL_SPOT(1029, 814, 123, 50, "Toggle Aft Pedestal", toggle_window<22>),
    GP_MPNL_SPOT(574, 494, 26, 22, "Toggle Pushback Panel", toggle_window<26>),
    GP_MPNL_SPOT(735, 823, 155, 38, "Toggle Display Control Panel", toggle_window<27>),
    GP_MPNL_SPOT(630, 0, 522, 90, "Toggle Overhead Panel", open_overhead),
    GP_MPNL_SPOT(0, 493, 115, 172, "Toggle GPS", toggle_window<23>),
    GP_MPNL_SPOT(312, 0, 308, 102, "Toggle Sun Visor", toggle_window<25>),
    GP_MPNL_SPOT(422, 378, 58, 37, "Open Approach View", toggle_window<53>),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

#undef GP_MPNL_SPOT

// The zoom hot spot of a glass display: its screen.
#define GP_ZOOM_MOUSE(fn)                                                                              \
  {                                                                                                     \
    panel::mouse_parent({0, 0, 0, 0}), panel::mouse_child({0, 10, 172, 100}, panel::kCursorHand, m::kLeftSingle, fn), \
        panel::mouse_end_parent(), panel::mouse_end()                                                   \
  }

panel::MOUSERECT g_pfd_mouse[] = GP_ZOOM_MOUSE(toggle_window<50>);
panel::MOUSERECT g_pfdz_mouse[] = GP_ZOOM_MOUSE(close_window<50>);
panel::MOUSERECT g_nd_mouse[] = GP_ZOOM_MOUSE(toggle_window<51>);
panel::MOUSERECT g_ndz_mouse[] = GP_ZOOM_MOUSE(toggle_window<51>);  // the window is open: it closes

#undef GP_ZOOM_MOUSE

void hide_alone(panel::ElementHeader* e, bool hidden) {
  if (e == nullptr) return;
  if (hidden)
    e->image_flags |= img::kHideSelf;
  else
    e->image_flags &= ~img::kHideSelf;
}

}  // namespace

void mpnl_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) {
  if (service != panel::kPreUpdate) return;
  update_lit_copy(gauge, 1, state.ATR_MSYS_LIGHTING);
  const std::int32_t model = state.ATR_MSYS_MODEL;
  const int shown_depth = model == kModel42300 ? 1 : model == kModel42500 ? 2 : 3;  // else the 72 family
  for (int depth = 1; depth <= 3; ++depth) hide_alone(element_at_depth(gauge, depth), depth != shown_depth);
}

GP_GAUGE(MPNL, g_mpnl.chain.head(), g_mpnl_mouse, mpnl_callback);
GP_GAUGE_MOUSE(PFD, g_pfd_mouse);
GP_GAUGE_MOUSE(PFDZ, g_pfdz_mouse);
GP_GAUGE_MOUSE(ND, g_nd_mouse);
GP_GAUGE_MOUSE(NDZ, g_ndz_mouse);

}  // namespace gp
