// The pedestal's radio control heads: ADF (its standby frequency is the
// gauge module's own, tuned by three knobs and swapped with the simulator's
// active one), COM 1 and COM 2 (the simulator's radios, tuned by key
// events), and the transponder.
#include <array>
#include <cmath>
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/knob_input.h"
#include "gaugepack/gauges/radio_heads.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

// Carries the transfer buttons' state between three parties: a press sets picture and counter, the
// icon callbacks read the picture, and release_step() counts the press out on later pre-updates.
PedestalState pedestal;

namespace {

using namespace parts;
namespace m = panel::mouse;
namespace k = panel::key;
namespace v = panel::var;

constexpr int kRadiosLitDepth = 5;  // ADF, CMM1, CMM2: the lit power switch
constexpr int kReleaseFrames = 5;
// The repeat flag lets a held button go on turning the knob; the power and transfer spots leave it
// out, so one press acts once.
constexpr std::uint32_t kRadioKnob = m::kLeftSingle | m::kRightSingle | m::kDownRepeat;

// Going through 64 bits keeps values from 2^31 up to 2^32 - 1 intact, which a signed 32-bit
// conversion could not hold.
std::uint32_t word(int token) { return static_cast<std::uint32_t>(sim_trunc<std::int64_t>(sim_var(token))); }

// A head's display shows its text while its switch is on and the
// essential bus powers it; blank otherwise.
void write_or_clear(panel::ElementHeader* e, std::int32_t power, const std::array<char, 16>& text) {
  // Either condition alone blanks the line: the head's own switch off, or the essential bus dead.
  if (power == 0 || !state.ATR_MSYS_ELEC_DC_ESS_BUS) {
    clear_text(e);
    return;
  }
  write_text(e, "%s", text.data());
}

// ---------------------------------------------------------------- ADF
double adf_active(panel::ElementHeader* e) {
  std::array<char, 16> t{};
  // The active frequency is spread over two simulator variables, and the formatter needs both to
  // build the text.
  format_adf_frequency(word(v::kAdfFrequency), word(v::kAdfExtended), t);
  write_or_clear(e, state.ATR_MSYS_ADF_POWER, t);
  return 0;
}
double adf_standby(panel::ElementHeader* e) {
  std::array<char, 16> t{};
  // The standby value comes from the shared state, not from a simulator variable, so the knob
  // handlers' result shows without a round trip.
  format_adf_kilohertz(state.ATR_MSYS_ADF_STBY, t);
  write_or_clear(e, state.ATR_MSYS_ADF_POWER, t);
  return 0;
}
double adf_power(panel::ElementHeader*) { return state.ATR_MSYS_ADF_POWER; }
double adf_transfer(panel::ElementHeader*) { return pedestal.adf.picture; }

constexpr std::uint32_t kHighlightWhite = 0x00FFFFFF;

// A head's text line; `highlights` lists the characters each select state
// of the simulator's select mode highlights (select state, first, last).
panel::ElementString line(int y, int length, panel::ElementCallback cb, const panel::FailureRecord* failures,
                          const std::int32_t* highlights = nullptr) {
  panel::ElementString s = text(4, y, 104, 25, kReadoutOrange, "Quartz", length, cb, img::kBright, failures);
  s.hilite_color = kHighlightWhite;
  s.highlight_list = highlights;
  return s;
}

// Entries go in threes and a single 0 closes the list. In the ADF list, state 21 marks character 3
// and state 29 marks character 5; character 4 between them is never marked.
constexpr std::int32_t kAdfHighlights[] = {19, 0, 1, 20, 2, 2, 21, 3, 3, 29, 5, 5, 0};
// State 4 marks characters 0 to 2, the whole part, and state 5 marks characters 4 and 5, the
// fraction. Character 3 belongs to neither.
constexpr std::int32_t kCom1Highlights[] = {4, 0, 2, 5, 4, 5, 0};
constexpr std::int32_t kCom2Highlights[] = {27, 0, 2, 28, 4, 5, 0};
constexpr std::int32_t kXpdrHighlights[] = {10, 0, 0, 11, 1, 1, 12, 2, 2, 13, 3, 3, 0};

// The lit copies are made from the finished icons and the chain takes member addresses, so keep
// the declaration order and do not copy or move the object.
struct AdfGauge {
  panel::ElementHeader face_el = face(12000);
  panel::ElementString upper = line(14, 6, adf_active, kFailAdfReadout, kAdfHighlights);
  panel::ElementString lower = line(43, 6, adf_standby, kFailAdfReadout);
  panel::ElementIcon power = icon(12010, 14, 111, 2, adf_power, img::kTransparent, kNoFailureList);
  panel::ElementIcon transfer = icon(12015, 111, 25, 3, adf_transfer, img::kTransparent, kNoFailureList);
  panel::ElementIcon lit_power = lit_by_panel_power(power, true);
  panel::ElementIcon lit_transfer = lit_by_panel_power(transfer);
  ElementChain<7> chain{&face_el,      &upper.header,     &lower.header,       &power.header,
                        &transfer.header, &lit_power.header, &lit_transfer.header};
};
AdfGauge g_adf;

using AdfStep = double (*)(double, bool);
// The step is a template argument because a mouse entry takes a plain function with no room for
// extra data. Turning changes only the standby value in the state; the simulator hears of it when
// the transfer button is pressed.
template <AdfStep Step>
std::int32_t adf_knob(panel::Pixpoint*, std::uint32_t flags) {
  request_sound(kSndClickQuiet);
  state.ATR_MSYS_ADF_STBY = Step(state.ATR_MSYS_ADF_STBY, knob_event(flags).right);
  return 0;
}

std::int32_t adf_power_switch(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  // Works as a toggle only while the value is 0 or 1, which are also the two picture numbers
  // adf_power() returns.
  state.ATR_MSYS_ADF_POWER = 1 - state.ATR_MSYS_ADF_POWER;
  return 0;
}

std::int32_t adf_transfer_button(panel::Pixpoint*, std::uint32_t) {
  // A press is ignored, without a click, until release_step() has put the counter back to -1. This
  // keeps a second press from swapping the frequencies back while the button is still in.
  if (pedestal.adf.frames != -1) return 0;
  request_sound(kSndClickQuiet);
  pedestal.adf = {2, 0};
  // The old standby has to be saved before it is overwritten, and the active frequency read before
  // the key event replaces it. With 350 active and 410.5 standby, the standby becomes 350 and
  // 410.5 goes to the simulator as BCD.
  const double old_standby = state.ATR_MSYS_ADF_STBY;
  state.ATR_MSYS_ADF_STBY = adf_frequency_value(word(v::kAdfFrequency), word(v::kAdfExtended));
  sim_key(k::kAdfSet, adf_frequency_to_bcd(old_standby));
  return 0;
}

// Each digit group has two spots with the same handler, one on the standby readout and one on the
// knob below, so a change to a step applies to both.
panel::MOUSERECT g_adf_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}, 42776),
    panel::mouse_child({4, 43, 40, 25}, panel::kCursorHand, kRadioKnob, adf_knob<adf_hundreds_step>),
    panel::mouse_child({80, 96, 18, 35}, panel::kCursorHand, kRadioKnob, adf_knob<adf_hundreds_step>),
    panel::mouse_child({40, 43, 16, 25}, panel::kCursorHand, kRadioKnob, adf_knob<adf_tens_step>),
    panel::mouse_child({98, 96, 18, 35}, panel::kCursorHand, kRadioKnob, adf_knob<adf_tens_step>),
    panel::mouse_child({59, 43, 46, 25}, panel::kCursorHand, kRadioKnob, adf_knob<adf_units_step>),
    panel::mouse_child({116, 96, 18, 35}, panel::kCursorHand, kRadioKnob, adf_knob<adf_units_step>),
    panel::mouse_child({14, 111, 34, 34}, panel::kCursorHand, m::kLeftSingle, adf_power_switch),
    panel::mouse_child({111, 6, 21, 66}, panel::kCursorHand, m::kLeftSingle, adf_transfer_button),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- COM
struct ComTraits {
  int active_var, standby_var;
  // A pointer to member lets one constant table name each radio's switch; it is applied to the
  // live state as state.*power.
  std::int32_t AircraftState::*power;
  std::uint32_t whole_inc, whole_dec, fract_inc, fract_dec, swap;
};
// The index is the Com template argument used throughout this section: 0 is COM 1 and 1 is COM 2.
constexpr ComTraits kComs[2] = {
    {static_cast<int>(v::kCom1Frequency), static_cast<int>(v::kCom1Standby), &AircraftState::ATR_MSYS_CMM1_POWER,
     k::kCom1WholeInc, k::kCom1WholeDec, k::kCom1FractInc, k::kCom1FractDec, k::kCom1Swap},
    {static_cast<int>(v::kCom2Frequency), static_cast<int>(v::kCom2Standby), &AircraftState::ATR_MSYS_CMM2_POWER,
     k::kCom2WholeInc, k::kCom2WholeDec, k::kCom2FractInc, k::kCom2FractDec, k::kCom2Swap},
};

// One body serves four readouts. For example, com_line<1, true> reads the COM 2 standby variable
// and is blanked by the CMM2 switch.
template <int Com, bool Standby>
double com_line(panel::ElementHeader* e) {
  const ComTraits& c = kComs[Com];
  std::array<char, 16> t{};
  format_nav_frequency(word(Standby ? c.standby_var : c.active_var), t);
  write_or_clear(e, state.*c.power, t);
  return 0;
}
template <int Com>
double com_power(panel::ElementHeader*) {
  return state.*kComs[Com].power;
}
template <int Com>
double com_transfer(panel::ElementHeader*) {
  return pedestal.com[Com].picture;
}

// Both heads share the same bitmaps and differ only in their callbacks and highlight list. The
// list sits on the lower, standby line, whereas the ADF head has it on the upper one.
template <int Com>
struct ComGauge {
  panel::ElementHeader face_el = face(12020);
  panel::ElementString upper = line(14, 6, com_line<Com, false>, kFailComReadout);
  panel::ElementString lower = line(43, 6, com_line<Com, true>, kFailComReadout, Com == 0 ? kCom1Highlights : kCom2Highlights);
  panel::ElementIcon power = icon(12030, 18, 113, 2, com_power<Com>, img::kTransparent, kNoFailureList);
  panel::ElementIcon transfer = icon(12035, 112, 23, 3, com_transfer<Com>, img::kTransparent, kNoFailureList);
  panel::ElementIcon lit_power = lit_by_panel_power(power, true);
  panel::ElementIcon lit_transfer = lit_by_panel_power(transfer);
  ElementChain<7> chain{&face_el,      &upper.header,     &lower.header,       &power.header,
                        &transfer.header, &lit_power.header, &lit_transfer.header};
};
ComGauge<0> g_cmm1;
ComGauge<1> g_cmm2;

template <int Com, bool Whole>
std::int32_t com_knob(panel::Pixpoint*, std::uint32_t flags) {
  request_sound(kSndClickQuiet);
  // The direction is read before the bus check, so knob_event() sees every event, including those
  // that arrive without power.
  const bool right = knob_event(flags).right;
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) return 0;
  const ComTraits& c = kComs[Com];
  // The simulator owns these frequencies, so the handler only sends a key event; the readout
  // follows once com_line() reads the variable again.
  sim_key(Whole ? (right ? c.whole_inc : c.whole_dec) : (right ? c.fract_inc : c.fract_dec), 0);
  return 0;
}
template <int Com>
std::int32_t com_power_switch(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  std::int32_t& p = state.*kComs[Com].power;
  p = 1 - p;
  return 0;
}
template <int Com>
std::int32_t com_transfer_button(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  // Unlike the ADF button, a new press is accepted at any time and restarts the release count. The
  // button also moves and clicks without power; only the swap needs the essential bus.
  pedestal.com[Com] = {2, 0};
  if (state.ATR_MSYS_ELEC_DC_ESS_BUS) sim_key(kComs[Com].swap, 0);
  return 0;
}

template <int Com>
struct ComMouse {
  // A member array cannot take its size from its initialiser, hence the explicit 10. Nine entries
  // are listed, and the one left over lies behind the end mark.
  panel::MOUSERECT rects[10] = {
      panel::mouse_parent({0, 0, 0, 0}, 42753),
      panel::mouse_child({4, 45, 52, 26}, panel::kCursorHand, kRadioKnob, com_knob<Com, true>),
      panel::mouse_child({80, 96, 27, 35}, panel::kCursorHand, kRadioKnob, com_knob<Com, true>),
      panel::mouse_child({69, 45, 39, 26}, panel::kCursorHand, kRadioKnob, com_knob<Com, false>),
      panel::mouse_child({107, 96, 27, 35}, panel::kCursorHand, kRadioKnob, com_knob<Com, false>),
      panel::mouse_child({10, 102, 46, 43}, panel::kCursorHand, m::kLeftSingle, com_power_switch<Com>),
      panel::mouse_child({111, 6, 21, 66}, panel::kCursorHand, m::kLeftSingle, com_transfer_button<Com>),
      panel::mouse_end_parent(),
      panel::mouse_end(),
  };
};
ComMouse<0> g_cmm1_mouse;
ComMouse<1> g_cmm2_mouse;

// ---------------------------------------------------------------- XPDR
double squawk_line(panel::ElementHeader* e) {
  std::array<char, 16> t{};
  format_squawk(word(v::kTransponderCode), t);
  write_or_clear(e, state.ATR_MSYS_XPDR_POWER, t);
  return 0;
}
double xpdr_power(panel::ElementHeader*) { return state.ATR_MSYS_XPDR_POWER; }

struct XpdrGauge {
  panel::ElementHeader face_el = face(12060);
  panel::ElementString code = line(14, 4, squawk_line, kFailXpdrReadout, kXpdrHighlights);
  panel::ElementIcon power = icon(12030, 18, 112, 2, xpdr_power, img::kTransparent, kNoFailureList);
  panel::ElementIcon lit_power = lit_by_panel_power(power, true);
  ElementChain<4> chain{&face_el, &code.header, &power.header, &lit_power.header};
};
XpdrGauge g_xpdr;
// The assertion checks the constant, not the chain. After adding an element, recount by hand: face
// 0, code 1, power 2, lit power 3.
static_assert(kSadiLitDepth == 3, "the lit power switch is where sadi_callback looks");

// The key is a template argument so that each digit gets its own plain handler. The head's own
// switch gates it, and no click is requested.
template <std::uint32_t Key>
std::int32_t squawk_digit(panel::Pixpoint*, std::uint32_t) {
  if (state.ATR_MSYS_XPDR_POWER) sim_key(Key, 0);
  return 0;
}
std::int32_t xpdr_power_switch(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  state.ATR_MSYS_XPDR_POWER = 1 - state.ATR_MSYS_XPDR_POWER;
  return 0;
}

constexpr std::uint32_t kDigitFlags = m::kLeftSingle | m::kDownRepeat;
// The digit spots are relative to the inner parent at (4, 14), so the one at x 28 starts at x 32
// on the gauge. The power switch lies outside that parent and uses gauge coordinates.
panel::MOUSERECT g_xpdr_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({4, 14, 106, 44}, 42762),
    panel::mouse_child({0, 0, 25, 44}, panel::kCursorHand, kDigitFlags, squawk_digit<k::kXpndr1000Inc>),
    panel::mouse_child({28, 0, 25, 44}, panel::kCursorHand, kDigitFlags, squawk_digit<k::kXpndr100Inc>),
    panel::mouse_child({55, 0, 25, 44}, panel::kCursorHand, kDigitFlags, squawk_digit<k::kXpndr10Inc>),
    panel::mouse_child({82, 0, 25, 44}, panel::kCursorHand, kDigitFlags, squawk_digit<k::kXpndr1Inc>),
    panel::mouse_end_parent(),
    panel::mouse_child({18, 112, 34, 34}, panel::kCursorHand, m::kLeftSingle, xpdr_power_switch),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// The release of a transfer button some pre-updates after its press.
void release_step(TransferButton& b, bool click) {
  if (b.frames == -1) return;
  // A press leaves the counter at 0. Pre-updates 1 to 5 keep the button in, and the sixth makes
  // the counter 6, which exceeds kReleaseFrames and lets it out. The time therefore depends on the
  // update rate.
  if (++b.frames > kReleaseFrames) {
    if (click) request_sound(kSndClickQuiet);
    b.picture = 1;
    b.frames = -1;
  }
}

// Shared by the heads with a transfer button. Connecting shows the button at rest, and only
// pre-updates advance the release and refresh the lit copy, so other services cannot shorten a
// press.
void head_callback(panel::GAUGEHDR* gauge, std::int32_t service, TransferButton& b) {
  if (service == panel::kConnect) {
    b.picture = 1;
    return;
  }
  if (service != panel::kPreUpdate) return;
  release_step(b, true);
  update_lit_copy(gauge, kRadiosLitDepth, state.ATR_MSYS_LIGHTING);
}

}  // namespace

double adf_hundreds_step(double f, bool right) {
  const double n = std::trunc(f);
  // The split is hundreds, tens and the rest, with the rest taken from f itself so that it keeps
  // the fraction: 1234.5 gives 1200, 30 and 4.5.
  const double h = n - std::fmod(n, 100.0), t = (n - std::fmod(n, 10.0)) - h, u = f - h - t;
  double nh = right ? h + 100.0 : h - 100.0;
  // Only the hundreds wrap and the rest stays: 1650 turned right becomes 150, and 150 turned left
  // becomes 1650.
  if (right && nh > 1600.0) nh = 100.0;
  // Below 100 kHz (H 0) a left turn goes round to 1600 as from 100.
  if (!right && nh <= 0.0) nh = 1600.0;
  return nh + t + u;
}

double adf_tens_step(double f, bool right) {
  const double n = std::trunc(f);
  const double h = n - std::fmod(n, 100.0), t = (n - std::fmod(n, 10.0)) - h, u = f - h - t;
  double nt = right ? t + 10.0 : t - 10.0;
  // The tens wrap without carrying into the hundreds: 395 turned right gives 305, and 305 turned
  // left gives 395.
  if (nt > 90.0) nt = 0.0;
  if (nt < 0.0) nt = 90.0;
  return h + nt + u;
}

double adf_units_step(double f, bool right) {
  const double n = std::trunc(f);
  const double h = n - std::fmod(n, 100.0), t = (n - std::fmod(n, 10.0)) - h, u = f - h - t;
  double nu = right ? u + 0.5 : u - 0.5;
  // Units move in halves and wrap without a carry: 349.5 turned right gives 340, and 340 turned
  // left gives 349.5. Halves are exact in binary, so the equality test catches 9.5 + 0.5.
  if (nu == 10.0) nu = 0.0;
  if (nu < 0.0) nu = 9.5;
  return h + t + nu;
}

void adf_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) { head_callback(g, service, pedestal.adf); }
void cmm1_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  head_callback(g, service, pedestal.com[0]);
}
void cmm2_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  head_callback(g, service, pedestal.com[1]);
}

GP_GAUGE(ADF, g_adf.chain.head(), g_adf_mouse, adf_callback);
GP_GAUGE(CMM1, g_cmm1.chain.head(), g_cmm1_mouse.rects, cmm1_callback);
GP_GAUGE(CMM2, g_cmm2.chain.head(), g_cmm2_mouse.rects, cmm2_callback);
// This head has no transfer button to release, so it does without head_callback() and its lit
// switch sits at a different depth.
GP_GAUGE(XPDR, g_xpdr.chain.head(), g_xpdr_mouse, sadi_callback);

}  // namespace gp
