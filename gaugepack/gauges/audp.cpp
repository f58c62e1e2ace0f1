// AUDP, the audio control panel: transmit selection, the listening keys and
// the navigation receivers' identification sounds.  The VHF transmit keys and
// the marker sound are the simulator's; the rest are the panel's own fields.
#include <cstdint>
#include <utility>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/radio_heads.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

using namespace parts;
namespace m = panel::mouse;
namespace k = panel::key;
namespace v = panel::var;

using Field = std::int32_t AircraftState::*;

// What a key shows and does.
enum class Kind { SimTransmit, Select, Toggle, Ident, Marker };
// One row describes a key completely, and the kind decides which members are read. The field
// pointer may be null only for SimTransmit and Marker, because the other kinds use it without a
// test.
struct AudioKey {
  int x, y, picture;
  Kind kind;
  Field field;            // Select, Toggle, Ident
  int variable;           // SimTransmit, Marker
  std::uint32_t key_on;   // SimTransmit and Marker: the key sent; Ident: identification on
  std::uint32_t key_off;  // Ident: identification off
};

constexpr int kTransmit = 12115, kSwitch = 12105, kListen = 12110;
// The row number ties a key together: it is the template argument that selects the picture
// function, the click handler and the position. Most listening keys only flip a field; the Ident
// rows also send the simulator an event.
constexpr AudioKey kKeys[22] = {
    {29, 32, kTransmit, Kind::SimTransmit, nullptr, static_cast<int>(v::kCom1Transmit), k::kCom1Transmit, 0},
    {60, 32, kTransmit, Kind::SimTransmit, nullptr, static_cast<int>(v::kCom2Transmit), k::kCom2Transmit, 0},
    {92, 32, kTransmit, Kind::SimTransmit, nullptr, static_cast<int>(v::kComReceiveAll), k::kComReceiveAllToggle, 0},
    {125, 32, kTransmit, Kind::Select, &AircraftState::ATR_AUDP_PA_SEL, 0, 0, 0},
    {158, 32, kTransmit, Kind::Select, &AircraftState::ATR_AUDP_HF1_SEL, 0, 0, 0},
    {190, 32, kTransmit, Kind::Select, &AircraftState::ATR_AUDP_HF2_SEL, 0, 0, 0},
    {223, 32, kTransmit, Kind::Select, &AircraftState::ATR_AUDP_VOICE_SEL, 0, 0, 0},
    {251, 35, kSwitch, Kind::Toggle, &AircraftState::ATR_AUDP_INT_RAD, 0, 0, 0},
    {40, 94, kListen, Kind::Toggle, &AircraftState::ATR_AUDP_VHF1_VOL, 0, 0, 0},
    {74, 94, kListen, Kind::Toggle, &AircraftState::ATR_AUDP_VHF2_VOL, 0, 0, 0},
    {107, 94, kListen, Kind::Toggle, &AircraftState::ATR_AUDP_INT_VOL, 0, 0, 0},
    {141, 94, kListen, Kind::Toggle, &AircraftState::ATR_AUDP_PA_VOL, 0, 0, 0},
    {174, 94, kListen, Kind::Toggle, &AircraftState::ATR_AUDP_HF1_VOL, 0, 0, 0},
    {210, 94, kListen, Kind::Toggle, &AircraftState::ATR_AUDP_HF2_VOL, 0, 0, 0},
    {243, 94, kListen, Kind::Toggle, &AircraftState::ATR_AUDP_VOICE_VOL, 0, 0, 0},
    {41, 151, kListen, Kind::Ident, &AircraftState::ATR_AUDP_VOR1_VOL, 0, k::kNav1IdentOn, k::kNav1IdentOff},
    {74, 151, kListen, Kind::Ident, &AircraftState::ATR_AUDP_VOR2_VOL, 0, k::kNav2IdentOn, k::kNav2IdentOff},
    {108, 151, kListen, Kind::Ident, &AircraftState::ATR_AUDP_DME1_VOL, 0, k::kDme1IdentOn, k::kDme1IdentOff},
    {143, 151, kListen, Kind::Ident, &AircraftState::ATR_AUDP_DME2_VOL, 0, k::kDme2IdentOn, k::kDme2IdentOff},
    {175, 151, kListen, Kind::Ident, &AircraftState::ATR_AUDP_ADF1_VOL, 0, k::kAdfIdentOn, k::kAdfIdentOff},
    {209, 151, kListen, Kind::Toggle, &AircraftState::ATR_AUDP_ADF2_VOL, 0, 0, 0},
    {243, 151, kListen, Kind::Marker, nullptr, static_cast<int>(v::kMarkerSound), k::kMarkerSoundToggle, 0},
};
// A field used by a Select row must also be listed here, or choosing another key would leave it at
// 1.
constexpr Field kTransmitSelects[4] = {&AircraftState::ATR_AUDP_PA_SEL, &AircraftState::ATR_AUDP_HF1_SEL,
                                       &AircraftState::ATR_AUDP_HF2_SEL, &AircraftState::ATR_AUDP_VOICE_SEL};
// The face is at depth 0 and the 22 unlit keys at 1 to 22, so the lit copies start at 23.
constexpr int kAudpLitDepth = 23;

// The panel's callback receives no key number, so the number is a template argument and each key
// gets a function of its own.
template <int I>
double key_picture(panel::ElementHeader*) {
  const AudioKey& a = kKeys[I];
  switch (a.kind) {
    case Kind::SimTransmit: return sim_trunc<std::int32_t>(sim_var(a.variable));
    case Kind::Marker: return sim_var(a.variable);
    // Select, Toggle and Ident arrive here; their field value is directly the picture number.
    default: return state.*a.field;
  }
}

// For keys owned by the simulator a click only sends an event, and the picture changes once the
// variable behind it does. For the others the click changes the field that key_picture reads.
template <int I>
std::int32_t key_click(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  const AudioKey& a = kKeys[I];
  switch (a.kind) {
    case Kind::SimTransmit:
    case Kind::Marker:
      sim_key(a.key_on, 0);
      break;
    case Kind::Select:
      // Clearing all four before setting one leaves exactly one selected. A second click on the
      // selected key keeps it selected.
      for (Field f : kTransmitSelects) state.*f = 0;
      state.*a.field = 1;
      break;
    case Kind::Toggle:
      // Flips between 0 and 1 only, so the field must never hold another value: a 2 would become
      // -1.
      state.*a.field = 1 - state.*a.field;
      break;
    case Kind::Ident:
      state.*a.field = 1 - state.*a.field;
      // The field has already been flipped, so its new value picks the event: going from 0 to 1
      // sends key_on, and going back sends key_off.
      sim_key(state.*a.field == 1 ? a.key_on : a.key_off, 0);
      break;
  }
  return 0;
}

// Expands the pack I, which must run from 0 to 21, into one icon, one lit copy and one hot spot
// for each row of kKeys.
template <std::size_t... I>
struct AudioPanel {
  panel::ElementHeader face_el = face(12100);
  panel::ElementIcon keys[22] = {icon(kKeys[I].picture, kKeys[I].x, kKeys[I].y, 2, key_picture<I>,
                                      img::kTransparent)...};
  // Built from keys, so it must be declared after them.
  panel::ElementIcon lit[22] = {bright(keys[I], I == 0)...};
  // The size is 1 face plus 22 unlit and 22 lit keys. The lit ones must stay together at the end,
  // as kAudpLitDepth marks where they begin.
  ElementChain<45> chain{&face_el, &keys[I].header..., &lit[I].header...};
  // The size is 22 hot spots plus the opening parent and the two end marks.
  panel::MOUSERECT mouse[25] = {
      panel::mouse_parent({0, 0, 0, 0}),
      panel::mouse_child({kKeys[I].x, kKeys[I].y, 21, 23}, panel::kCursorHand, m::kLeftSingle, key_click<I>)...,
      panel::mouse_end_parent(),
      panel::mouse_end(),
  };
};
// Declared without a body because it is used only inside decltype, where it lets the compiler
// deduce the numbers 0 to 21 for the panel's type.
template <std::size_t... I>
AudioPanel<I...> make_panel(std::index_sequence<I...>);
decltype(make_panel(std::make_index_sequence<22>())) g_audp;

}  // namespace

// Acts at pre-update only, so the lit copy follows the lighting state before the gauge is drawn.
void audp_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) {
  if (service == panel::kPreUpdate) update_lit_copy(gauge, kAudpLitDepth, state.ATR_MSYS_LIGHTING);
}

GP_GAUGE(AUDP, g_audp.chain.head(), g_audp.mouse, audp_callback);

}  // namespace gp
