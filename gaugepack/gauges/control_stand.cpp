// The control stand: power and condition levers held in their notches, fuel
// shut-off and feather, parking brake and flap lever (CSTD over the model's
// picture in CSNL), and the pedestal trim switches (TRMS).
#include <algorithm>
#include <cmath>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/control_stand.h"
#include "gaugepack/gauges/gauge_links.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/lever_hold.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

// Turns mouse events on the stand, trim and window-link gauges into simulator key events, and
// simulator variables back into picture positions. No lever position is stored here: a drag sends
// keys, and the handle moves when the offset callbacks next read the variable. The shared state is
// the notch flags in the aircraft state, one hold per lever pair, the trim switch positions and
// the window scale. That scale is zero until cstd_callback has measured the background, and lever
// drags are ignored until then. Lit copies follow the plain elements in the chains, so chain order
// and the depths used by the callbacks must agree.
double cstd_scale = 0.0;
std::array<std::uint32_t, 3> trim_switch_position = {1, 1, 1};

namespace {

using namespace parts;
namespace v = panel::var;
namespace k = panel::key;

// Holds variable ids, key ids and pointers to the notch flags for one engine's levers, so that the
// same code serves either side by choosing a row of kSides.
struct LeverSide {
  int throttle, propeller, mixture;
  std::uint32_t throttle_set, propeller_set, mixture_set, mixture_cut;
  bool AircraftState::*pl_notch;
  bool AircraftState::*cl_notch;
};
// Row 0 is engine 1 and row 1 is engine 2. The hold's value array and the moving flags in follow
// use the same indices, so the rows can't be swapped on their own.
constexpr LeverSide kSides[2] = {
    {v::kThrottle1, v::kPropeller1, v::kMixture1, k::kThrottle1Set, k::kPropeller1Set, k::kMixture1Set,
     k::kMixture1Lean, &AircraftState::ATR_CSTD_PL1_NOTCH, &AircraftState::ATR_CSTD_CL1_NOTCH},
    {v::kThrottle2, v::kPropeller2, v::kMixture2, k::kThrottle2Set, k::kPropeller2Set, k::kMixture2Set,
     k::kMixture2Lean, &AircraftState::ATR_CSTD_PL2_NOTCH, &AircraftState::ATR_CSTD_CL2_NOTCH}};

// Takes the engine number, not an index; a number other than 2 gives the first side.
const LeverSide& side(int engine) { return kSides[engine == 2 ? 1 : 0]; }

// Passes references to the rows of kSides themselves, not copies, because follow finds the lever's
// index by comparing addresses.
template <class F>
void for_levers(Levers levers, F f) {
  // Levers::both passes this test and the next, so f runs for the first side and then the second.
  if (levers != Levers::second) f(kSides[0]);
  if (levers != Levers::first) f(kSides[1]);
}

// Sent as a key value, while the variable is compared with -0.25 exactly in condition_lever_offset
// and fuel_shutoff_feather. Changing one means changing the others.
constexpr std::int32_t kFeather = -4096;  // exactly -0.25 of the lever's travel
// The ends of the levers' drags (key units): a power lever travels from full
// reverse to full power; a condition lever's drag stops at its foot a little
// above feather (the fuel shut-off and feather button puts it at feather),
// unless it was taken from below.
constexpr double kFullTravel = 16383, kFullReverse = -4096, kConditionFoot = -3190;
// The handles' drawn travel (design pixels) for the whole of a lever's:
// the lever display's factors.
constexpr double kPowerDrawn = 366.2463918, kConditionDrawn = 328.0;
// Rows of CSTD's lever areas and of the fuel shut-off buttons (design
// pixels).  The power levers' areas reach from above a handle at full power
// (its grip's top at row 163) to below one at full reverse (its foot at row
// 677); the condition levers' from above a handle at full travel (row 125)
// to past the foot of one at feather (row 582), so that a lever there is
// taken by the whole of its handle.  The fuel shut-off buttons take the
// rows below, the part of each button a lever at feather leaves bare (a
// lever at fuel shut-off lies over its button), to row 635.
constexpr int kPowerAreaRows = 590, kConditionAreaRows = 490;
// Works out as a top at row 583 and a height of 52 rows, so the buttons begin directly under the
// condition levers' last row, 582.
constexpr int kShutoffTop = 93 + kConditionAreaRows, kShutoffRows = 635 - kShutoffTop;
// The parking brake's slot and the flap lever's: each area reaches from the
// handle's top at one end of its travel to its foot at the other (the
// parking-brake handle, 50 rows, travels 300 rows down to PARK; the flap
// lever's, 60 rows, 300 rows down to the last gate), so that the handle is
// taken where it is drawn in every position.  The flap lever's upper half
// steps it up, its lower half down.
constexpr int kParkTop = 91, kParkRows = 300 + 50;
// The area is 360 rows, split at 180: rows 166 to 345 step the flaps up and rows 346 to 525 step
// them down.
constexpr int kFlapTop = 166, kFlapRows = 300 + 60, kFlapHalf = kFlapRows / 2;

// The levers in the hand: the area that took them and the hold.
struct Hand {
  Levers levers = Levers::first;
  LeverHold hold;
};
// Power and condition levers have separate hands, so taking one pair leaves the other pair's hold
// as it was.
Hand g_power_hand, g_condition_hand;

// The area must match as well as the hold: a hold taken through the area for both levers does not
// count for a drag in a single lever's area.
bool holds(const Hand& hand, Levers levers) { return hand.hold.held() && hand.levers == levers; }

// Starts a hold at row y from the levers' present positions, replacing the lever choice of the
// hand. The power flag selects both the variable to read and the lower end of the drag.
void take(Hand& hand, Levers levers, std::int32_t y, bool power) {
  hand.levers = levers;
  std::array<double, 2> values{};
  // Both sides are read even when one lever is taken, which keeps the array indexed like kSides.
  // The variable is a fraction of travel, so 0.5 becomes 8191.5 key units.
  for (std::size_t i = 0; i < 2; ++i)
    values[i] = sim_var(power ? kSides[i].throttle : kSides[i].propeller) * kFullTravel;
  // The two lower ends differ: power may go down to -4096, while a condition lever's drag normally
  // ends at -3190, about -0.195 of its travel and so above feather at -0.25.
  hand.hold.take(y, values, power ? kFullReverse : kConditionFoot, kFullTravel);
}

// The levers of the hand follow the pointer to row y, each value passed sent
// (a lever held in its notch, where the notches hold, stays).
void follow(Hand& hand, std::int32_t y, double drawn, std::uint32_t LeverSide::*key,
            bool AircraftState::* LeverSide::*notch, bool notches_hold) {
  // Starts as all false, so a lever outside the hand's choice is not moved.
  std::array<bool, 2> moving{};
  for_levers(hand.levers, [&](const LeverSide& side) {
    // The notch flag counts only when notches_hold is set; otherwise the lever moves even with its
    // flag true.
    moving[&side == &kSides[0] ? 0 : 1] = !(notches_hold && state.*(side.*notch));
  });
  // The drawn travel and the current window scale together give key units for each row, so a drag
  // in a resized window still keeps the handle under the pointer. The lever number returned is an
  // index into kSides.
  for (const auto& [lever, value] : hand.hold.follow(y, lever_units_per_row(drawn, cstd_scale), moving))
    sim_key(kSides[lever].*key, value);
}

}  // namespace

// Gives the handle's vertical offset, negative being upward. Full power at 1.0 gives about -366.2,
// and reverse at -0.25 gives about +91.6.
double power_lever_offset(int engine) {
  const LeverSide& s = side(engine);
  const double lever = sim_var(s.throttle);
  // The fixed notch offset equals 0.77 of the drawn travel: 366.246 times 0.77 is 282.01. The
  // lever's real variable may differ while it is drawn there.
  if (state.ATR_CSTD_PL_AVAIL && state.*s.pl_notch) return -282.00972168600003;
  return -kPowerDrawn * lever;
}

// Besides giving the drawn offset, this may send a key, so calling it is not a pure read. The
// notch is tested before the fuel cut-off and takes precedence over it.
double condition_lever_offset(int engine) {
  const LeverSide& s = side(engine);
  const double propeller = sim_var(s.propeller);
  const double mixture = sim_var(s.mixture);
  // The notch is drawn at 0.3 of the travel: 328 times 0.3 is 98.4.
  if (state.ATR_CSTD_CL_AVAIL && state.*s.cl_notch) return -98.4;
  if (mixture == 0) {
    // Fuel cut off: the lever stays at feather below its travel.
    if (propeller != -0.25) sim_key(s.propeller_set, kFeather);
    // Feather itself would be drawn at 82 (328 times 0.25), so the cut-off position lies 49.2
    // design pixels further down. The comparison above keeps the key from being sent again once
    // the propeller reads feather.
    return 131.2;
  }
  return -kConditionDrawn * propeller;
}

void power_lever_grab(Levers levers, std::int32_t y) { take(g_power_hand, levers, y, true); }

// Moves the taken power levers, or takes them first if this area has no hold.
void power_lever_drag(Levers levers, std::int32_t y) {
  // Without a measured window height there is no ratio between rows and lever units, so the event
  // is dropped before the hold is touched.
  if (!(cstd_scale > 0)) return;
  // The event that takes hold sends no key; movement starts with the next drag, measured from this
  // row. This keeps the lever from jumping to the pointer.
  if (!holds(g_power_hand, levers)) return power_lever_grab(levers, y);
  follow(g_power_hand, y, kPowerDrawn, &LeverSide::throttle_set, &LeverSide::pl_notch, state.ATR_CSTD_PL_AVAIL);
}

// Toggles the notch for each chosen lever separately. With both chosen, one lever can leave its
// notch while the other enters.
void power_lever_notch(Levers levers) {
  for_levers(levers, [](const LeverSide& side) {
    bool& notch = state.*side.pl_notch;
    if (notch) {
      notch = false;
      // Leaving the notch sends a definite position, about 0.778 of the travel, close to the 0.77
      // at which the notch was drawn, so the handle shifts by only about three design pixels.
      sim_key(side.throttle_set, 12750);
      // Ends the lambda for this lever only; for_levers still goes on to the other one.
      return;
    }
    const double lever = sim_var(side.throttle);
    // Both limits are exclusive: 0.7 enters the notch, 0.8 does not. Entering sends no key, and
    // the flag is set whether or not the notches are available; the offset and drag code check
    // that themselves.
    if (lever > 0.6 && lever < 0.8) notch = true;
  });
}

void condition_lever_grab(Levers levers, std::int32_t y) { take(g_condition_hand, levers, y, false); }

// Works as the power drag does, but with the propeller keys, the condition notch flags and the
// shorter drawn travel of 328.
void condition_lever_drag(Levers levers, std::int32_t y) {
  if (!(cstd_scale > 0)) return;
  if (!holds(g_condition_hand, levers)) return condition_lever_grab(levers, y);
  follow(g_condition_hand, y, kConditionDrawn, &LeverSide::propeller_set, &LeverSide::cl_notch,
         state.ATR_CSTD_CL_AVAIL);
}

// Same toggle as for power, with the range 0.2 to 0.4 around the drawn notch at 0.3. Leaving it
// sends 4500, about 0.275 of the travel.
void condition_lever_notch(Levers levers) {
  for_levers(levers, [](const LeverSide& side) {
    bool& notch = state.*side.cl_notch;
    if (notch) {
      notch = false;
      sim_key(side.propeller_set, 4500);
      return;
    }
    const double lever = sim_var(side.propeller);
    if (lever > 0.2 && lever < 0.4) notch = true;
  });
}

// Chooses its action from the propeller and mixture readings, so there is no button state to keep
// in step with the simulator.
void fuel_shutoff_feather(int engine) {
  const LeverSide& s = side(engine);
  const double propeller = sim_var(s.propeller);
  const double mixture = sim_var(s.mixture);
  // A click counts only with the lever at feather or the mixture below 0.16. With the propeller at
  // 0.5 and the mixture at 1.0 it returns here, before the sound.
  if (propeller != -0.25 && mixture >= 0.16) return;
  request_sound(kSndClickLoud);
  // Low mixture sends a mixture setting and feather together. The other branch is reached only at
  // feather with mixture of 0.16 or more, and sends the cut key.
  if (mixture < 0.16) {
    sim_key(s.mixture_set, 1024);
    sim_key(s.propeller_set, kFeather);
  } else {
    sim_key(s.mixture_cut, 0);
  }
}

void parking_brake_click() {
  request_sound(kSndClickLoud);
  // Toggles from the simulator's own value: zero sets the full 32767, and a partly set brake is
  // released.
  sim_key(k::kParkingBrakeSet, sim_var(v::kParkingBrake) == 0 ? 32767 : 0);
}

// Handles press, repeat and release for one half of a switch. The stored position is also the
// picture index of the icon, so it must stay within 0 to 2.
void trim_switch_event(TrimSwitch which, bool second_half, std::uint32_t flags) {
  std::uint32_t& position = trim_switch_position[static_cast<std::size_t>(which)];
  // An event without the left-press flag is taken as letting go, so the switch springs back to
  // centre.
  if ((flags & panel::mouse::kLeftSingle) == 0) {
    request_sound(kSndClickQuiet);
    position = 1;
    return;
  }
  if (which == TrimSwitch::pitch) {
    // Converts the trim reading to key units with its sign reversed. For a reading of 0.1, t is
    // about -6705, and the lower half then sends 7115 while the upper half sends 6295.
    const std::int32_t t = to_i32(sim_var(v::kElevatorTrim) * -67052.0);
    // The 64-bit arithmetic keeps the negation from overflowing. Each half is limited at the end
    // toward which it moves, 410 units at a time.
    const std::int64_t value = second_half ? std::min<std::int64_t>(410 - std::int64_t{t}, 16383)
                                           : std::max<std::int64_t>(-410 - std::int64_t{t}, -16383);
    sim_key(k::kElevatorTrimSet, value);
    request_sound(kSndClickQuiet);
  } else {
    // Clicks only on leaving the centre, so further events while the switch is held are silent.
    // The position must therefore be updated after this test; pitch clicks on each step instead.
    if (position == 1) request_sound(kSndClickQuiet);
    const bool aileron = which == TrimSwitch::aileron;
    const std::uint32_t event = aileron ? (second_half ? k::kAileronTrimRight : k::kAileronTrimLeft)
                                        : (second_half ? k::kRudderTrimRight : k::kRudderTrimLeft);
    // Aileron and rudder trim use step events without a value, so the simulator sets the size of
    // the step.
    sim_key(event, 0);
  }
  position = second_half ? 2 : 0;
}

// Shows one of eight stacked pictures, chosen by model and lighting, and hides the rest before
// each update.
void csnl_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  if (service != panel::kPreUpdate) return;
  int shown = -1;
  switch (state.ATR_MSYS_MODEL) {
    case 42300: shown = 0; break;
    case 42500: shown = 1; break;
    case 72200:
    case 72201:
    case 72202:
    case 72212: shown = 2; break;
    case 72500: shown = 3; break;
    default: return;  // an unknown model leaves the pictures as they are
  }
  // The lit pictures stand four places after their plain ones: model 42500 is 1 by day and 5 when
  // lit, which is picture 1053.
  if (state.ATR_MSYS_LIGHTING) shown += 4;
  for (int depth = 0; depth < 8; ++depth) {
    panel::ElementHeader* e = element_at_depth(g, depth);
    if (e == nullptr) break;
    if (depth == shown) {
      e->image_flags &= ~panel::image::kHideSelf;
    } else {
      e->image_flags |= panel::image::kHideSelf;
    }
  }
}

void cstd_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  if (service != panel::kPostInstall && service != panel::kPreUpdate) return;
  // Measured again before each update, so a resized window is followed. A background 432 pixels
  // high gives 0.5; if no background is found the former scale stays.
  if (const panel::ElementHeader* background = element_at_depth(g, 0))
    cstd_scale = background->image_data.height / 864.0;
  // Depth 7 is the first lit element, after the background and the six plain levers. Adding an
  // element to the plain group moves it.
  if (service == panel::kPreUpdate) update_lit_copy(g, 7, state.ATR_MSYS_LIGHTING);
}

void ohnl_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) { follow_panel_lighting(g, service, 1); }

namespace {

namespace m = panel::mouse;

// ---------------------------------------------------------------- CSNL
panel::ElementHeader stand_picture(int id, bool lit) {
  return face(id, 0, 0, panel::image::kHideSelf | (lit ? panel::image::kBright : 0u));
}
// All eight pictures start hidden, so nothing is drawn until csnl_callback recognises a model.
// Their order is the one that callback counts by.
struct ControlStandPictures {
  panel::ElementHeader pictures[8] = {stand_picture(1050, false), stand_picture(1052, false),
                                      stand_picture(1054, false), stand_picture(1056, false),
                                      stand_picture(1051, true),  stand_picture(1053, true),
                                      stand_picture(1055, true),  stand_picture(1057, true)};
  ElementChain<8> chain{&pictures[0], &pictures[1], &pictures[2], &pictures[3],
                        &pictures[4], &pictures[5], &pictures[6], &pictures[7]};
};
ControlStandPictures g_csnl;

// The comma expression makes the call and then returns 0 to the mouse handler.
std::int32_t open_control_stand(panel::Pixpoint*, std::uint32_t) { return sim().panel_window_open(21), 0; }

// Shared by CSNL, OHNL and APNL, so moving an area here moves it in all three gauges.
panel::MOUSERECT g_stand_links_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_child({670, 830, 162, 34}, panel::kCursorHand, m::kLeftSingle, open_control_stand),
    panel::mouse_child({994, 830, 157, 34}, panel::kCursorHand, m::kLeftSingle, open_control_stand),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- CSTD
double pl1_offset(panel::ElementHeader*) { return power_lever_offset(1); }
double pl2_offset(panel::ElementHeader*) { return power_lever_offset(2); }
double cl1_offset(panel::ElementHeader*) { return condition_lever_offset(1); }
double cl2_offset(panel::ElementHeader*) { return condition_lever_offset(2); }
// A full brake value of 32767 gives about -7, which slides the handle left from x 7 to the panel's
// edge while the slider's own factor carries it 300 rows down.
double park_x(panel::ElementHeader*) { return -(sim_var(v::kParkingBrake) * 0.00021362304688151925); }

struct LeverSet {
  // The factor gives the 300 rows of travel: 16383 times 0.018310546 is about 300.
  panel::ElementSlider flap = slider(10035, 728, 166, nullptr, nullptr, img::kTransparent, v::kFlapsHandle, 0.018310546);
  panel::ElementSlider park = slider(10030, 7, 91, park_x, nullptr, img::kTransparent, v::kParkingBrake, 0.00915527);
  // These four levers have no variable of their own in the slider; the offset callback supplies
  // the position, including the notch and cut-off cases.
  panel::ElementSlider cl2 = slider(10020, 591, 428, nullptr, cl2_offset, img::kTransparent);
  panel::ElementSlider cl1 = slider(10015, 500, 428, nullptr, cl1_offset, img::kTransparent);
  panel::ElementSlider pl2 = slider(10010, 325, 461, nullptr, pl2_offset, img::kTransparent);
  panel::ElementSlider pl1 = slider(10005, 201, 461, nullptr, pl1_offset, img::kTransparent);
};

struct ControlStand {
  panel::ElementHeader background = face(10000, 0, 0, img::kTransparent);
  LeverSet plain;
  // Built from plain, which must stay declared above it because members are initialised in
  // declaration order. The flap copy is given the extra flag because it heads the lit group.
  LeverSet lit = [this] {
    LeverSet l;
    l.flap = bright(plain.flap, true);
    l.park = bright(plain.park);
    l.cl2 = bright(plain.cl2);
    l.cl1 = bright(plain.cl1);
    l.pl2 = bright(plain.pl2);
    l.pl1 = bright(plain.pl1);
    return l;
  }();
  ElementChain<13> chain{&background,       &plain.flap.header, &plain.park.header, &plain.cl2.header,
                         &plain.cl1.header, &plain.pl2.header,  &plain.pl1.header,  &lit.flap.header,
                         &lit.park.header,  &lit.cl2.header,    &lit.cl1.header,    &lit.pl2.header,
                         &lit.pl1.header};
};
ControlStand g_cstd;

// Lever areas: the right button is the notch; the left press takes hold of
// the lever where it stands, and every other event is a drag from there.
template <void (*Grab)(Levers, std::int32_t), void (*Drag)(Levers, std::int32_t), void (*Notch)(Levers), Levers L>
std::int32_t lever_mouse(panel::Pixpoint* point, std::uint32_t flags) {
  // A missing point counts as row 0.
  const std::int32_t y = point != nullptr ? point->y : 0;
  // The right button is tested first, so an event carrying both flags changes the notch and does
  // not move the lever.
  if (flags & m::kRightSingle) {
    Notch(L);
  } else if (flags & m::kLeftSingle) {
    Grab(L, y);
  } else {
    Drag(L, y);
  }
  return 0;
}
std::int32_t shutoff1(panel::Pixpoint*, std::uint32_t) { return fuel_shutoff_feather(1), 0; }
std::int32_t shutoff2(panel::Pixpoint*, std::uint32_t) { return fuel_shutoff_feather(2), 0; }
std::int32_t park_mouse(panel::Pixpoint*, std::uint32_t) { return parking_brake_click(), 0; }
std::int32_t flap_lever_up(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickLoud);
  return sim_key(k::kFlapsDecr, 0), 0;
}
std::int32_t flap_lever_down(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickLoud);
  return sim_key(k::kFlapsIncr, 0), 0;
}
std::int32_t fsuipc_mouse(panel::Pixpoint*, std::uint32_t) {
  const std::uint8_t value = 3;
  std::uint32_t result = 0;
  // The write is only queued; the process call carries it out, and is made only if the write was
  // accepted.
  if (fsuipc_link_write(0x0888, 1, &value, &result)) fsuipc_link_process(&result);
  return 0;
}

// Release is not requested, so nothing here ends a hold when the button comes up; the next left
// press takes a fresh one.
constexpr std::uint32_t kLeverFlags = m::kRightSingle | m::kLeftSingle | m::kLeftDrag;  // 0xA0800000

// Child rectangles are relative to their parent: the second shut-off button starts at x 494 plus
// 125, or 619. The middle lever areas lie between the handles and take both levers.
panel::MOUSERECT g_cstd_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    // The lever areas take each handle anywhere on its travel.
    panel::mouse_parent({201, 101, 220, kPowerAreaRows}),
    panel::mouse_child({0, 0, 80, kPowerAreaRows}, panel::kCursorHand, kLeverFlags,
                       lever_mouse<power_lever_grab, power_lever_drag, power_lever_notch, Levers::first>),
    panel::mouse_child({88, 0, 66, kPowerAreaRows}, panel::kCursorHand, kLeverFlags,
                       lever_mouse<power_lever_grab, power_lever_drag, power_lever_notch, Levers::both>),
    panel::mouse_child({172, 0, 57, kPowerAreaRows}, panel::kCursorHand, kLeverFlags,
                       lever_mouse<power_lever_grab, power_lever_drag, power_lever_notch, Levers::second>),
    panel::mouse_end_parent(),
    panel::mouse_parent({494, 93, 185, kConditionAreaRows}, 43882),
    panel::mouse_child({0, 0, 60, kConditionAreaRows}, panel::kCursorHand, kLeverFlags,
                       lever_mouse<condition_lever_grab, condition_lever_drag, condition_lever_notch, Levers::first>),
    panel::mouse_child({65, 0, 55, kConditionAreaRows}, panel::kCursorHand, kLeverFlags,
                       lever_mouse<condition_lever_grab, condition_lever_drag, condition_lever_notch, Levers::both>),
    panel::mouse_child({125, 0, 60, kConditionAreaRows}, panel::kCursorHand, kLeverFlags,
                       lever_mouse<condition_lever_grab, condition_lever_drag, condition_lever_notch, Levers::second>),
    panel::mouse_end_parent(),
    panel::mouse_parent({494, kShutoffTop, 210, kShutoffRows}, 43815),
    panel::mouse_child({0, 0, 85, kShutoffRows}, panel::kCursorDownArrow, m::kLeftSingle, shutoff1),
    panel::mouse_child({125, 0, 85, kShutoffRows}, panel::kCursorDownArrow, m::kLeftSingle, shutoff2),
    panel::mouse_end_parent(),
    panel::mouse_parent({0, kParkTop, 125, kParkRows}, 43857),
    panel::mouse_child({0, 0, 125, kParkRows}, panel::kCursorHand, m::kLeftSingle, park_mouse),
    panel::mouse_end_parent(),
    panel::mouse_parent({728, kFlapTop, 102, kFlapRows}, 43813),
    panel::mouse_child({0, 0, 102, kFlapHalf}, panel::kCursorDownArrow, m::kLeftSingle, flap_lever_up),
    panel::mouse_child({0, kFlapHalf, 102, kFlapHalf}, panel::kCursorUpArrow, m::kLeftSingle, flap_lever_down),
    panel::mouse_end_parent(),
    panel::mouse_child({670, 700, 140, 60}, panel::kCursorHand, m::kLeftSingle, fsuipc_mouse),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- TRMS
double aileron_picture(panel::ElementHeader*) { return trim_switch_position[0]; }
double rudder_picture(panel::ElementHeader*) { return trim_switch_position[1]; }
double pitch_picture(panel::ElementHeader*) { return trim_switch_position[2]; }

// Each icon has three pictures, picked directly by trim_switch_position. The chain keeps the
// background first, then three plain icons, then their lit copies headed by pitch.
struct TrimPanel {
  panel::ElementHeader background = face(12070);
  panel::ElementIcon pitch = icon(12085, 60, 338, 3, pitch_picture, img::kTransparent);
  panel::ElementIcon rudder = icon(12080, 98, 177, 3, rudder_picture, img::kTransparent);
  panel::ElementIcon aileron = icon(12075, 91, 69, 3, aileron_picture, img::kTransparent);
  panel::ElementIcon lit_pitch = bright(pitch, true);
  panel::ElementIcon lit_rudder = bright(rudder);
  panel::ElementIcon lit_aileron = bright(aileron);
  ElementChain<7> chain{&background,       &pitch.header,      &rudder.header,     &aileron.header,
                        &lit_pitch.header, &lit_rudder.header, &lit_aileron.header};
};
TrimPanel g_trms;

// Mouse callbacks receive only a point and flags, so the switch and its half are fixed as template
// arguments.
template <TrimSwitch W, bool Second>
std::int32_t trim_mouse(panel::Pixpoint*, std::uint32_t flags) {
  trim_switch_event(W, Second, flags);
  return 0;
}

// The release flag is needed for the switch to return to centre; without it the picture would stay
// deflected.
constexpr std::uint32_t kTrimFlags = m::kLeftSingle | m::kDownRepeat | m::kLeftRelease;  // 0x20220000

panel::MOUSERECT g_trms_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({91, 69, 85, 50}, 43871),
    panel::mouse_child({0, 0, 40, 50}, panel::kCursorDownArrow, kTrimFlags, trim_mouse<TrimSwitch::aileron, false>),
    panel::mouse_child({45, 0, 40, 50}, panel::kCursorUpArrow, kTrimFlags, trim_mouse<TrimSwitch::aileron, true>),
    panel::mouse_end_parent(),
    panel::mouse_parent({98, 177, 69, 94}, 43899),
    panel::mouse_child({0, 0, 33, 94}, panel::kCursorDownArrow, kTrimFlags, trim_mouse<TrimSwitch::rudder, false>),
    panel::mouse_child({36, 0, 33, 94}, panel::kCursorUpArrow, kTrimFlags, trim_mouse<TrimSwitch::rudder, true>),
    panel::mouse_end_parent(),
    panel::mouse_parent({60, 338, 107, 48}, 43862),
    panel::mouse_child({0, 0, 107, 24}, panel::kCursorDownArrow, kTrimFlags, trim_mouse<TrimSwitch::pitch, false>),
    panel::mouse_child({0, 24, 107, 24}, panel::kCursorUpArrow, kTrimFlags, trim_mouse<TrimSwitch::pitch, true>),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- window backgrounds and links
struct Backdrop {
  panel::ElementHeader base;
  // Starts hidden with its tree; ohnl_callback works on it at depth 1, directly after the base.
  panel::ElementHeader overlay;
  // Declared last so that both headers are built before the chain receives their addresses.
  ElementChain<2> chain;
  Backdrop(int base_picture, int overlay_picture)
      : base(face(base_picture)),
        overlay(face(overlay_picture, 0, 0, img::kBright | img::kHideTree)),
        chain{&base, &overlay} {}
};
Backdrop g_ohnl(1020, 1040);
Backdrop g_apnl(1020, 1060);
Backdrop g_lvnl(24200, 24210);

struct ClickArea {
  panel::ElementHeader base;
  ElementChain<1> chain;
  explicit ClickArea(int picture) : base(face(picture, 0, 0, img::kTransparent)), chain{&base} {}
};
ClickArea g_ovhc(21210), g_cstc(10040), g_apdc(12095), g_apdt(10045), g_cst3(12090);

std::int32_t close_overhead(panel::Pixpoint*, std::uint32_t) { return sim().panel_window_close(20), 0; }
std::int32_t close_stand(panel::Pixpoint*, std::uint32_t) { return sim().panel_window_close(21), 0; }
std::int32_t close_pedestal(panel::Pixpoint*, std::uint32_t) { return sim().panel_window_close(22), 0; }
std::int32_t toggle_pedestal(panel::Pixpoint*, std::uint32_t) { return sim().panel_window_toggle(22), 0; }
// One click swaps the windows: window 21 opens, then 22 closes.
std::int32_t stand_from_pedestal(panel::Pixpoint*, std::uint32_t) {
  sim().panel_window_open(21);
  sim().panel_window_close(22);
  return 0;
}

// Makes a table with a single hand-cursor area starting at the gauge's own corner; the sizes are
// the clickable width and height.
#define GP_CLICK_AREA(name, w, h, fn)                                                       \
  panel::MOUSERECT name[] = {panel::mouse_parent({0, 0, 0, 0}),                           \
                             panel::mouse_child({0, 0, w, h}, panel::kCursorHand, m::kLeftSingle, fn), \
                             panel::mouse_end_parent(), panel::mouse_end()}
GP_CLICK_AREA(g_ovhc_mouse, 82, 31, close_overhead);
GP_CLICK_AREA(g_cstc_mouse, 78, 30, close_stand);
GP_CLICK_AREA(g_apdc_mouse, 78, 30, close_pedestal);
GP_CLICK_AREA(g_apdt_mouse, 802, 52, toggle_pedestal);
GP_CLICK_AREA(g_cst3_mouse, 730, 88, stand_from_pedestal);
#undef GP_CLICK_AREA

// Has no click areas, but still gives the gauge a properly ended table.
panel::MOUSERECT g_lvnl_mouse[] = {panel::mouse_parent({0, 0, 0, 0}), panel::mouse_end_parent(), panel::mouse_end()};

}  // namespace

GP_GAUGE(CSNL, g_csnl.chain.head(), g_stand_links_mouse, csnl_callback);
GP_GAUGE(CSTD, g_cstd.chain.head(), g_cstd_mouse, cstd_callback);
GP_GAUGE(TRMS, g_trms.chain.head(), g_trms_mouse, clck_callback);
GP_GAUGE(OHNL, g_ohnl.chain.head(), g_stand_links_mouse, ohnl_callback);
GP_GAUGE(APNL, g_apnl.chain.head(), g_stand_links_mouse, ohnl_callback);
GP_GAUGE(LVNL, g_lvnl.chain.head(), g_lvnl_mouse, ohnl_callback);
// The click-area gauges have one transparent element and nothing to update, hence no callback.
GP_GAUGE(OVHC, g_ovhc.chain.head(), g_ovhc_mouse, nullptr);
GP_GAUGE(CSTC, g_cstc.chain.head(), g_cstc_mouse, nullptr);
GP_GAUGE(APDC, g_apdc.chain.head(), g_apdc_mouse, nullptr);
GP_GAUGE(APDT, g_apdt.chain.head(), g_apdt_mouse, nullptr);
GP_GAUGE(CST3, g_cst3.chain.head(), g_cst3_mouse, nullptr);

}  // namespace gp
