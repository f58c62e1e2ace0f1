// RMI and RMIA: the radio magnetic indicators, a compass card and two
// bearing needles, each needle switched between the ADF and its VOR.  The
// knobs outlive a module reload in the process environment.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/persistence.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/radio_heads.h"

namespace gp {

// Runs two bearing indicators from one set of templates, with index 0 for RMI and 1 for RMIA. A
// click flips an entry of rmi_knobs. The knob pictures and rmi_needle_value read that entry when
// the elements are updated, so the click handler redraws nothing itself. The gauge callback
// restores the entry at post-install, saves it at pre-kill and, in between, lets the lit copies of
// the elements follow the panel lighting at each pre-update.
RmiKnobState rmi_knobs[2];

namespace {

using namespace parts;
namespace m = panel::mouse;

constexpr int kVarAdfBearing = 39;
constexpr int kVarHeading = 81;
// Indexed by receiver, as is kBearingVar: entry 0 serves the first needle and entry 1 the second.
// The two arrays have to keep the same order, or one receiver's reception would gate the other's
// bearing.
constexpr int kStatusVar[2] = {46, 55};
constexpr int kBearingVar[2] = {550, 59};
// One of these bits is enough: a status of 0x04 passes the test, while 0x02 does not.
constexpr std::int32_t kReceivedBits = 0x85;
constexpr double kRestingBearing = 90.0;
constexpr int kRmiLitDepth = 6;
constexpr const char* kPrefixes[2] = {"ATR_RMI", "ATR_RMIA"};

// The needles' calibration: 0 and 360 up, 180 down.
constexpr dials::Point kRmiDial[] = {{62, 14, 0, nullptr}, {62, 104, 180, nullptr}, {62, 14, 360, nullptr}};

template <int Gauge, bool Second>
double needle_value(panel::ElementHeader*) {
  return rmi_needle_value(rmi_knobs[Gauge], Second);
}
template <int Gauge, bool Right>
double rmi_knob_picture(panel::ElementHeader*) {
  return Right ? rmi_knobs[Gauge].right : rmi_knobs[Gauge].left;
}

panel::ElementSprite card() {
  panel::ElementSprite s;
  s.header = header(panel::kElementSprite, 1305, 15, 15, img::kTransparent | 0x80, kFailFrozen);
  // The card turns about the needles' centre, 62,58 of the gauge: its
  // picture's own middle, seen from the card's place at 15,15.
  s.texture_center = {62 - 15, 58 - 15};
  s.source_var_angle.id = kVarHeading;
  s.scale_angle = 1.0;
  return s;
}

template <int Gauge>
struct RmiGauge {
  // Members are initialised in the order they are declared. The table has to precede the needles
  // built on it, each plain element its lit copy, and the chain comes last because it links them.
  NeedleTable<3> table{kRmiDial};
  panel::ElementHeader face_el = face(1300);
  panel::ElementSprite card_el = card();
  panel::ElementNeedle second = needle(1315, 62, 58, table, needle_value<Gauge, true>, 360, 0, kFailFrozen);
  panel::ElementNeedle first = needle(1310, 62, 58, table, needle_value<Gauge, false>, 360, 0, kFailFrozenAdf);
  panel::ElementIcon left = icon(1320, 5, 95, 2, rmi_knob_picture<Gauge, false>, img::kTransparent);
  panel::ElementIcon right = icon(1325, 93, 92, 2, rmi_knob_picture<Gauge, true>, img::kTransparent);
  panel::ElementSprite lit_card = lit_unlisted(card_el, true);
  panel::ElementNeedle lit_second = lit_unlisted(second);
  panel::ElementNeedle lit_first = lit_unlisted(first);
  panel::ElementIcon lit_left = bright(left);
  panel::ElementIcon lit_right = bright(right);
  // Counting the face as 0, lit_card stands at depth 6, which is kRmiLitDepth. An element added or
  // removed before it calls for the same change in that constant.
  ElementChain<11> chain{&face_el,         &card_el.header,    &second.header,    &first.header,
                         &left.header,     &right.header,      &lit_card.header,  &lit_second.header,
                         &lit_first.header, &lit_left.header,  &lit_right.header};
};
RmiGauge<0> g_rmi;
RmiGauge<1> g_rmia;

template <int Gauge, bool Right>
std::int32_t knob_click(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClick);
  std::int32_t& knob = Right ? rmi_knobs[Gauge].right : rmi_knobs[Gauge].left;
  // Relies on the knob being 0 or 1: 0 becomes 1 and 1 becomes 0.
  knob = 1 - knob;
  return 0;
}

template <int Gauge>
struct RmiMouse {
  panel::MOUSERECT rects[5] = {
      panel::mouse_parent({0, 0, 0, 0}, 43866),
      panel::mouse_child({5, 95, 26, 26}, panel::kCursorHand, m::kLeftSingle, knob_click<Gauge, false>),
      panel::mouse_child({93, 92, 26, 26}, panel::kCursorHand, m::kLeftSingle, knob_click<Gauge, true>),
      panel::mouse_end_parent(),
      panel::mouse_end(),
  };
};
RmiMouse<0> g_rmi_mouse;
RmiMouse<1> g_rmia_mouse;

template <int Gauge>
void callback(panel::GAUGEHDR* gauge, std::int32_t service) {
  // A copy in the form the persistence functions take. Restoring fills the copy, so post-install
  // has to write it back to rmi_knobs; saving needs no such step.
  RmiKnobs knobs{rmi_knobs[Gauge].left, rmi_knobs[Gauge].right};
  switch (service) {
    case panel::kPostInstall:
      rmi_knobs_restore(kPrefixes[Gauge], knobs);
      rmi_knobs[Gauge] = {knobs.left, knobs.right};
      return;
    case panel::kPreUpdate:
      update_lit_copy(gauge, kRmiLitDepth, state.ATR_MSYS_LIGHTING);
      return;
    case panel::kPreKill:
      rmi_knobs_save(kPrefixes[Gauge], knobs);
      return;
    default:
      return;
  }
}

}  // namespace

// Power is tested first, then the source, then reception. With knobs.left at 1 and a status of
// 0x84, the mask leaves 0x84 and the first needle shows variable 550; with a status of 0x02 it
// goes to 90.
double rmi_needle_value(const RmiKnobState& knobs, bool second) {
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) return kRestingBearing;
  // The ADF bearing is passed on without a reception test; the status variables belong to the VOR
  // choice alone.
  if ((second ? knobs.right : knobs.left) == 0) return sim_var(kVarAdfBearing);
  const int receiver = second ? 1 : 0;
  if ((sim_trunc<std::int32_t>(sim_var(kStatusVar[receiver])) & kReceivedBits) != 0)
    return sim_var(kBearingVar[receiver]);
  return kRestingBearing;
}

void rmi_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) { callback<0>(gauge, service); }
void rmia_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) { callback<1>(gauge, service); }

GP_GAUGE(RMI, g_rmi.chain.head(), g_rmi_mouse.rects, rmi_callback);
GP_GAUGE(RMIA, g_rmia.chain.head(), g_rmia_mouse.rects, rmia_callback);

}  // namespace gp
