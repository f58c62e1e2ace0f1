/*
 * Turns a key event, an id with a signed value, into changes of the simulator variables.
 * KeyEvents::trigger() records the event if logging is on, handles the two-event exit selection
 * itself, and looks up the other ids in the table of effects(). An effect is a plain function that
 * gets the variables and the event's value, so it keeps no state of its own; the only state
 * carried from one event to the next is the pending exit selection and the log with its counts.
 * Radio frequencies and the transponder code are packed decimal digits, four bits each, and the
 * bcd functions step them without touching the digits that belong to another knob.
 */
#include "simhost/key_events.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace simhost {

namespace k = panel::key;
namespace pv = panel::var;

namespace {

// Digits count from the right, starting at 0: for 0x1895 digit 3 is 1 and digit 0 is 5. The index
// must stay within 0 to 7, or the shift leaves the 32-bit word.
int digit(std::uint32_t w, int i) { return static_cast<int>((w >> (4 * i)) & 0xF); }
// Clears the four bits before setting them, so the other digits stay as they are: digit 1 of
// 0x1895 set to 0 gives 0x1805. The mask on d keeps an oversized digit from spilling into its
// neighbour.
std::uint32_t put_digit(std::uint32_t w, int i, int d) {
    return (w & ~(0xFu << (4 * i))) | (static_cast<std::uint32_t>(d & 0xF) << (4 * i));
}

using Effect = void (*)(Variables&, std::int32_t);

// Any value other than zero counts as on, so a variable holding 0.3 goes to 0 and the next toggle
// makes it 1.
void toggle(Variables& v, std::uint32_t token) { v.set(token, v.number(token) != 0.0 ? 0.0 : 1.0); }

template <std::uint32_t Token>
void toggle_effect(Variables& v, std::int32_t) { toggle(v, Token); }
// The event's own value is ignored, so repeating the event changes nothing further. The starter
// rows rely on this, as their event comes on every tick.
template <std::uint32_t Token, int Value>
void set_const(Variables& v, std::int32_t) { v.set(Token, Value); }
// The value goes in as sent, with no scaling and no limit; an event that needs either has its own
// effect in the table.
template <std::uint32_t Token>
void set_value(Variables& v, std::int32_t value) { v.set(Token, value); }
// For variables held as packed digits: the event's bits are taken over unchanged and not converted
// to a number.
template <std::uint32_t Token>
void set_word_value(Variables& v, std::int32_t value) { v.set_word(Token, static_cast<std::uint32_t>(value)); }
// A lever set to a value in key units, held within its travel.
// The ADF's whole frequency, as the radio sends it: eight BCD digits of
// the kilohertz times 10,000 (385.5 kHz is 0x03855000), into the main word
// (hundreds, tens, units) and the extended word (thousands, tenths).
void adf_complete_set(Variables& v, std::int32_t value) {
    // Unsigned, so that the right shifts below bring in zeros even when the top bit is set.
    const auto w = static_cast<std::uint32_t>(value);
    const auto digit = [w](int n) { return (w >> (4 * n)) & 0xFu; };
    // 385.5 kHz, 0x03855000, gives 0x385 here and 0x005 in the extended word; 1234.5 kHz,
    // 0x12345000, gives 0x234 and 0x105. Both words are written each time, so no thousands or
    // tenths remain from the frequency before. The three lowest digits are dropped.
    v.set_word(panel::var::kAdfFrequency, digit(6) << 8 | digit(5) << 4 | digit(4));
    v.set_word(panel::var::kAdfExtended, digit(7) << 8 | digit(3));
}

// Low and High are in key units because the clamp comes before the division: a throttle event of
// 20000 counts as 16383, and one of -9000 as -4096.
template <std::uint32_t Fraction, int Low, int High>
void set_lever(Variables& v, std::int32_t value) { v.set(Fraction, std::clamp(value, Low, High) / kLeverUnits); }
constexpr int kLeverFull = 16383;
constexpr int kLeverReverse = -4096;  // throttles into reverse, propellers feathered
template <std::uint32_t Token, int Delta, int Low, int High>
void whole_step(Variables& v, std::int32_t) { v.set_word(Token, bcd_step_whole(v.word(Token), Delta, Low, High)); }
template <std::uint32_t Token, int Delta>
void fraction_step(Variables& v, std::int32_t) { v.set_word(Token, bcd_step_fraction(v.word(Token), Delta)); }
// The first word has to be kept in a local, since the first write replaces it before the second
// write needs it.
template <std::uint32_t A, std::uint32_t B>
void swap_words(Variables& v, std::int32_t) {
    const std::uint32_t a = v.word(A);
    v.set_word(A, v.word(B));
    v.set_word(B, a);
}
// Digit is the position from the right, so the thousands knob uses 3 and the units knob 0. Each
// knob turns its own digit without a carry.
template <int Digit>
void squawk_digit(Variables& v, std::int32_t) {
    v.set_word(pv::kTransponderCode, bcd_digit_increment(v.word(pv::kTransponderCode), Digit));
}
// One event moves the trim by 0.001, so 500 events lead from the centre to a stop at 0.5 or -0.5.
// At the stop, further events in that direction change nothing.
template <std::uint32_t Token, int Step>
void trim_step(Variables& v, std::int32_t) {
    v.set(Token, std::clamp(v.number(Token) + Step * 0.001, -0.5, 0.5));
}

void flaps_step(Variables& v, int dir) {
    // One detent of the aircraft's lever.
    const FlapLever& lever = v.flap_lever();
    // Goes through the detent number because the detents belong to the aircraft's lever and need
    // not be evenly spaced. The number is not limited here: at either end one past the last detent
    // is passed on, and the result is up to FlapLever::handle().
    v.set(pv::kFlapsHandle, lever.handle(lever.detent(v.number(pv::kFlapsHandle)) + dir));
}

// The table is built on the first call and shared by later ones. Each id can have one row only,
// since a second row with the same id would be dropped silently; an event that changes two
// variables does both in one function, as the transmit selectors do. Events with a value do their
// scaling in the row: a kBaroSet of 16212 divided by 541.82224304 gives about 29.92 inches.
const std::unordered_map<std::uint32_t, Effect>& effects() {
    static const std::unordered_map<std::uint32_t, Effect> table = {
        // Electrical
        {k::kBatteryMasterToggle, toggle_effect<pv::kBatteryMaster>},
        {k::kAvionicsMasterToggle, toggle_effect<pv::kAvionicsMaster>},
        {k::kAlternatorToggle, toggle_effect<pv::kAlternator>},
        // Pushback, door 1 (exits 2 and 3 go through kExitToggle, below)
        {k::kPushbackToggle, toggle_effect<pv::kPushbackRunning>},
        {k::kDoor1Toggle, toggle_effect<pv::kDoor1Open>},
        // Lights
        {k::kPanelLightsToggle, toggle_effect<pv::kPanelLights>},
        {k::kStrobeToggle, toggle_effect<pv::kStrobeLights>},
        {k::kLandingLightsToggle, toggle_effect<pv::kLandingLights>},
        {k::kBeaconToggle, toggle_effect<pv::kBeaconLights>},
        {k::kTaxiLightsToggle, toggle_effect<pv::kTaxiLights>},
        {k::kLogoLightsToggle, toggle_effect<pv::kLogoLights>},
        {k::kCabinLightsToggle, toggle_effect<pv::kCabinLights>},
        {k::kWingLightsToggle, toggle_effect<pv::kWingLights>},
        {k::kNavLightsToggle, toggle_effect<pv::kNavLights>},
        {k::kFlag15On, set_const<pv::kFlag15, 1>},
        {k::kFlag15Off, set_const<pv::kFlag15, 0>},
        {k::kPitotHeatOn, set_const<pv::kPitotHeat, 1>},
        {k::kPitotHeatOff, set_const<pv::kPitotHeat, 0>},
        // Controls
        {k::kParkingBrakeSet, set_value<pv::kParkingBrake>},
        {k::kGearToggle, [](Variables& v, std::int32_t) { toggle(v, pv::kGearHandle); }},
        {k::kFlapsIncr, [](Variables& v, std::int32_t) { flaps_step(v, +1); }},
        {k::kFlapsDecr, [](Variables& v, std::int32_t) { flaps_step(v, -1); }},
        {k::kElevatorTrimSet, [](Variables& v, std::int32_t value) { v.set(pv::kElevatorTrim, value / 67052.0); }},
        {k::kAileronTrimLeft, trim_step<pv::kAileronTrim, -1>},
        {k::kAileronTrimRight, trim_step<pv::kAileronTrim, +1>},
        {k::kRudderTrimLeft, trim_step<pv::kRudderTrim, -1>},
        {k::kRudderTrimRight, trim_step<pv::kRudderTrim, +1>},
        // Engine levers
        {k::kThrottle1Set, set_lever<pv::kThrottle1, kLeverReverse, kLeverFull>},
        {k::kThrottle2Set, set_lever<pv::kThrottle2, kLeverReverse, kLeverFull>},
        {k::kPropeller1Set, set_lever<pv::kPropeller1, kLeverReverse, kLeverFull>},
        {k::kPropeller2Set, set_lever<pv::kPropeller2, kLeverReverse, kLeverFull>},
        {k::kMixture1Set, set_lever<pv::kMixture1, 0, kLeverFull>},
        {k::kMixture2Set, set_lever<pv::kMixture2, 0, kLeverFull>},
        {k::kMixture1Lean, set_const<pv::kMixture1, 0>},
        {k::kMixture2Lean, set_const<pv::kMixture2, 0>},
        {k::kPropeller1High, set_const<pv::kPropeller1, 1>},
        {k::kPropeller2High, set_const<pv::kPropeller2, 1>},
        {k::kFuelSelectorOff, set_const<pv::kFuelSelector, 0>},
        {k::kFuelSelectorAll, set_const<pv::kFuelSelector, 1>},
        {k::kFuelSelectorLeft, set_const<pv::kFuelSelector, 2>},
        {k::kFuelSelectorRight, set_const<pv::kFuelSelector, 3>},
        // The module sends the starter on every tick while the start runs:
        // each event engages it, and the engine model lets it go.
        {k::kStarter1Toggle, set_const<pv::kStarter1, 1>},
        {k::kStarter2Toggle, set_const<pv::kStarter2, 1>},
        // Autopilot
        {k::kAutopilotOn, set_const<pv::kAutopilotMaster, 1>},
        {k::kAutopilotOff, set_const<pv::kAutopilotMaster, 0>},
        {k::kYawDamperOn, set_const<pv::kYawDamper, 1>},
        {k::kYawDamperOff, set_const<pv::kYawDamper, 0>},
        {k::kAltitudeHoldOn, set_const<pv::kAltitudeHold, 1>},
        {k::kAltitudeHoldOff, set_const<pv::kAltitudeHold, 0>},
        {k::kHeadingHoldOn, set_const<pv::kHeadingHold, 1>},
        {k::kHeadingHoldOff, set_const<pv::kHeadingHold, 0>},
        {k::kNav1HoldOn, set_const<pv::kNav1Hold, 1>},
        {k::kNav1HoldOff, set_const<pv::kNav1Hold, 0>},
        {k::kApproachHoldOn, set_const<pv::kApproachHold, 1>},
        {k::kApproachHoldOff, set_const<pv::kApproachHold, 0>},
        {k::kBackCourseHoldOn, set_const<pv::kBackCourseHold, 1>},
        {k::kBackCourseHoldOff, set_const<pv::kBackCourseHold, 0>},
        {k::kHeadingBugSet, set_value<pv::kAutopilotHeading>},
        {k::kAltitudeSet, set_value<pv::kAutopilotAltitude>},
        {k::kVerticalSpeedSet, set_value<pv::kAutopilotVerticalSpeed>},
        {k::kAirspeedSet, set_value<pv::kAutopilotAirspeed>},
        {k::kFlightDirectorToggle, toggle_effect<pv::kFlightDirector>},
        {k::kGpsDrivesNavToggle, toggle_effect<pv::kGpsDrivesNav>},
        {k::kTogaToggle, toggle_effect<pv::kTogaActive>},
        // Barometric setting
        {k::kBaroSet, [](Variables& v, std::int32_t value) { v.set(pv::kBaroInches, value / 541.82224304); }},
        {k::kBaroInc, [](Variables& v, std::int32_t) { v.set(pv::kBaroInches, v.number(pv::kBaroInches) + 0.01); }},
        {k::kBaroDec, [](Variables& v, std::int32_t) { v.set(pv::kBaroInches, v.number(pv::kBaroInches) - 0.01); }},
        // Radios: the knobs tune the standby frequency, the swaps exchange.
        {k::kCom1WholeDec, whole_step<pv::kCom1Standby, -1, 118, 136>},
        {k::kCom1WholeInc, whole_step<pv::kCom1Standby, +1, 118, 136>},
        {k::kCom1FractDec, fraction_step<pv::kCom1Standby, -1>},
        {k::kCom1FractInc, fraction_step<pv::kCom1Standby, +1>},
        {k::kCom2WholeDec, whole_step<pv::kCom2Standby, -1, 118, 136>},
        {k::kCom2WholeInc, whole_step<pv::kCom2Standby, +1, 118, 136>},
        {k::kCom2FractDec, fraction_step<pv::kCom2Standby, -1>},
        {k::kCom2FractInc, fraction_step<pv::kCom2Standby, +1>},
        {k::kNav1WholeDec, whole_step<pv::kNav1Standby, -1, 108, 117>},
        {k::kNav1WholeInc, whole_step<pv::kNav1Standby, +1, 108, 117>},
        {k::kNav1FractDec, fraction_step<pv::kNav1Standby, -1>},
        {k::kNav1FractInc, fraction_step<pv::kNav1Standby, +1>},
        {k::kNav2WholeDec, whole_step<pv::kNav2Standby, -1, 108, 117>},
        {k::kNav2WholeInc, whole_step<pv::kNav2Standby, +1, 108, 117>},
        {k::kNav2FractDec, fraction_step<pv::kNav2Standby, -1>},
        {k::kNav2FractInc, fraction_step<pv::kNav2Standby, +1>},
        {k::kCom1Swap, swap_words<pv::kCom1Frequency, pv::kCom1Standby>},
        {k::kCom2Swap, swap_words<pv::kCom2Frequency, pv::kCom2Standby>},
        {k::kNav1Swap, swap_words<pv::kNav1Frequency, pv::kNav1Standby>},
        {k::kNav2Swap, swap_words<pv::kNav2Frequency, pv::kNav2Standby>},
        {k::kNav1Set, set_word_value<pv::kNav1Frequency>},
        {k::kNav2Set, set_word_value<pv::kNav2Frequency>},
        {k::kAdfSet, adf_complete_set},
        {k::kVor1ObsSet, set_value<pv::kNav1Course>},
        {k::kVor2ObsSet, set_value<pv::kNav2Course>},
        {k::kXpndr1000Inc, squawk_digit<3>},
        {k::kXpndr100Inc, squawk_digit<2>},
        {k::kXpndr10Inc, squawk_digit<1>},
        {k::kXpndr1Inc, squawk_digit<0>},
        {k::kNav1IdentOn, set_const<pv::kNav1Sound, 1>},
        {k::kNav1IdentOff, set_const<pv::kNav1Sound, 0>},
        {k::kNav2IdentOn, set_const<pv::kNav2Sound, 1>},
        {k::kNav2IdentOff, set_const<pv::kNav2Sound, 0>},
        {k::kDme1IdentOn, set_const<pv::kDme1Sound, 1>},
        {k::kDme1IdentOff, set_const<pv::kDme1Sound, 0>},
        {k::kDme2IdentOn, set_const<pv::kDme2Sound, 1>},
        {k::kDme2IdentOff, set_const<pv::kDme2Sound, 0>},
        {k::kAdfIdentOn, set_const<pv::kAdfSound, 1>},
        {k::kAdfIdentOff, set_const<pv::kAdfSound, 0>},
        {k::kCom1Transmit, [](Variables& v, std::int32_t) { v.set(pv::kCom1Transmit, 1); v.set(pv::kCom2Transmit, 0); }},
        {k::kCom2Transmit, [](Variables& v, std::int32_t) { v.set(pv::kCom2Transmit, 1); v.set(pv::kCom1Transmit, 0); }},
        {k::kComReceiveAllToggle, toggle_effect<pv::kComReceiveAll>},
        {k::kMarkerSoundToggle, toggle_effect<pv::kMarkerSound>},
    };
    return table;
}

}  // namespace

// Steps the two digits left of the decimal point and keeps the fraction. Passing one end lands on
// the other: 0x3695 (136.95) stepped up within 118 to 136 becomes 0x1895 (118.95).
std::uint32_t bcd_step_whole(std::uint32_t word, int delta, int low_mhz, int high_mhz) {
    // The leading 1 of the frequency is not stored in the word, so 100 is added here and taken off
    // again before the digits are written.
    int mhz = 100 + 10 * digit(word, 3) + digit(word, 2);
    mhz += delta;
    // A word outside the band is also brought into it: 0 reads as 100, a step up makes 101, and as
    // that is below 118 the result is 136.
    if (mhz > high_mhz) mhz = low_mhz;
    if (mhz < low_mhz) mhz = high_mhz;
    const int rest = mhz - 100;
    return put_digit(put_digit(word, 3, rest / 10), 2, rest % 10);
}

std::uint32_t bcd_step_fraction(std::uint32_t word, int delta) {
    int hundredths = 10 * digit(word, 1) + digit(word, 0);
    // The division drops any remainder, so 97 counts as step 19 and goes to 0 upward or to 90
    // downward. Adding 20 keeps the sum from going negative, because % in C++ keeps the sign: 0
    // stepped down is 19 % 20, which gives 95. The whole megahertz never changes.
    hundredths = (hundredths / 5 + delta + 20) % 20 * 5;  // 50 kHz steps, wrapping within the MHz
    return put_digit(put_digit(word, 1, hundredths / 10), 0, hundredths % 10);
}

std::uint32_t bcd_digit_increment(std::uint32_t word, int i) {
    // Transponder digits run from 0 to 7, so 7 goes back to 0 and the next digit is left alone:
    // digit 0 of 0x1207 gives 0x1200.
    return put_digit(word, i, (digit(word, i) + 1) % 8);
}

namespace {
std::uint64_t value_key(std::uint32_t id, std::int32_t value) {
    // The value must become unsigned 32-bit before it is widened. A value of -1 would otherwise
    // extend its sign over the upper half and wipe out the id.
    return std::uint64_t{id} << 32 | static_cast<std::uint32_t>(value);
}
}  // namespace

bool KeyEvents::has_effect(std::uint32_t id) {
    // These three ids are handled in trigger() and have no row in the table. The two select events
    // are reported here whether or not an exit selection is pending, while trigger() acts on them
    // only after kExitToggle.
    return id == k::kExitToggle || id == k::kSelect2 || id == k::kSelect3 || effects().count(id) != 0;
}

// Returns true when the event was taken. It is logged before that is known, so events without an
// effect are counted as well.
bool KeyEvents::trigger(std::uint32_t id, std::int32_t value, std::int64_t time_ms, std::uint64_t frame) {
    if (logging_) {
        // Only the list is bounded. The counts below keep including events that have dropped off
        // its front, so count() can exceed the length of the log.
        if (log_.size() >= kKeptEvents) log_.pop_front();
        log_.push_back({id, value, time_ms, frame});
        ++per_id_[id];
        ++per_value_[value_key(id, value)];
    }
    if (id == k::kExitToggle) {
        exit_select_ = true;  // toggles the exit chosen by the next select event
        return true;
    }
    // kExitToggle followed directly by kSelect2 toggles door 2, and by kSelect3 door 3. The
    // selection is used up here, so a second select event needs a new kExitToggle.
    if (exit_select_ && (id == k::kSelect2 || id == k::kSelect3)) {
        exit_select_ = false;
        toggle(vars_, id == k::kSelect2 ? pv::kDoor2Open : pv::kDoor3Open);
        return true;
    }
    // Any other event in between cancels the pending selection, so a later select event cannot
    // move a door by surprise.
    exit_select_ = false;
    auto it = effects().find(id);
    if (it == effects().end()) return false;
    it->second(vars_, value);
    return true;
}

// The list and both counts are emptied together so that they describe the same span of events. A
// pending exit selection is not part of the log and survives.
void KeyEvents::clear_log() {
    log_.clear();
    per_id_.clear();
    per_value_.clear();
}

std::size_t KeyEvents::count(std::uint32_t id) const {
    // Looks up with find() so that asking about an id that never came adds no entry and gives 0.
    const auto it = per_id_.find(id);
    return it == per_id_.end() ? 0 : it->second;
}

std::size_t KeyEvents::count(std::uint32_t id, std::int32_t value) const {
    // The key must be built by value_key(), as in trigger(), or negative values would not be
    // found.
    const auto it = per_value_.find(value_key(id, value));
    return it == per_value_.end() ? 0 : it->second;
}

}  // namespace simhost
