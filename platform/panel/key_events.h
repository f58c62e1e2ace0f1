/*
 * Gives the panel actions fixed numbers as compile-time constants and declares the lookups between
 * those numbers and text. The constants are grouped here by aircraft system, while the table in
 * key_events.cpp lists them by rising id, so a new event needs an entry in both, usually at
 * different places. An id left out of that table still works as a constant, but key_name returns
 * empty for it and key_id does not recognise its name. Comments beside some constants give the
 * unit or range of the value sent along with the event.
 */
#pragma once
// Key event ids of the simulator (sent with PANELS::trigger_key_event) and
// their names.  The names are this system's own; the ids are the
// simulator's.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace panel::key {

// Doors, exits, pushback.
inline constexpr std::uint32_t kSelect2 = 0x10002;            // after kExitToggle: exit 2
inline constexpr std::uint32_t kSelect3 = 0x10003;            // after kExitToggle: exit 3
inline constexpr std::uint32_t kExitToggle = 0x10355;         // then kSelect2/kSelect3 picks the exit
inline constexpr std::uint32_t kPushbackToggle = 0x10356;
inline constexpr std::uint32_t kDoor1Toggle = 0x10357;

// Exterior and panel lights.
inline constexpr std::uint32_t kStrobeToggle = 0x10018;
inline constexpr std::uint32_t kPanelLightsToggle = 0x100D6;
inline constexpr std::uint32_t kLandingLightsToggle = 0x100D7;
inline constexpr std::uint32_t kBeaconToggle = 0x102BF;
inline constexpr std::uint32_t kTaxiLightsToggle = 0x102C0;
inline constexpr std::uint32_t kLogoLightsToggle = 0x10348;
inline constexpr std::uint32_t kCabinLightsToggle = 0x10349;
inline constexpr std::uint32_t kWingLightsToggle = 0x1034A;
inline constexpr std::uint32_t kNavLightsToggle = 0x1034B;

// Electrical.
inline constexpr std::uint32_t kBatteryMasterToggle = 0x102C1;
inline constexpr std::uint32_t kAvionicsMasterToggle = 0x102F5;
// This id is lower than the two above, so in the lookup table it comes before both of them.
inline constexpr std::uint32_t kAlternatorToggle = 0x1020C;

// Radios.
inline constexpr std::uint32_t kCom1WholeDec = 0x10064;
inline constexpr std::uint32_t kCom1WholeInc = 0x10065;
inline constexpr std::uint32_t kCom1FractDec = 0x10066;
inline constexpr std::uint32_t kCom1FractInc = 0x10067;
inline constexpr std::uint32_t kNav1WholeDec = 0x10068;
inline constexpr std::uint32_t kNav1WholeInc = 0x10069;
inline constexpr std::uint32_t kNav1FractDec = 0x1006A;
inline constexpr std::uint32_t kNav1FractInc = 0x1006B;
inline constexpr std::uint32_t kNav2WholeDec = 0x1006C;
inline constexpr std::uint32_t kNav2WholeInc = 0x1006D;
inline constexpr std::uint32_t kNav2FractDec = 0x1006E;
inline constexpr std::uint32_t kNav2FractInc = 0x1006F;
// The four ids run from the thousands digit down to the ones digit. Only upward steps are named;
// there is no matching decrement.
inline constexpr std::uint32_t kXpndr1000Inc = 0x10073;
inline constexpr std::uint32_t kXpndr100Inc = 0x10074;
inline constexpr std::uint32_t kXpndr10Inc = 0x10075;
inline constexpr std::uint32_t kXpndr1Inc = 0x10076;
// BCD keeps one decimal digit in each four bits, so the digits 1030 are sent as 0x1030, which is
// 4144, and not as the plain integer 1030.
inline constexpr std::uint32_t kNav1Set = 0x100AC;            // BCD value
inline constexpr std::uint32_t kNav2Set = 0x100AD;            // BCD value
inline constexpr std::uint32_t kVor1ObsSet = 0x100B4;
inline constexpr std::uint32_t kVor2ObsSet = 0x100B5;
inline constexpr std::uint32_t kNav1IdentOff = 0x10128;
inline constexpr std::uint32_t kNav2IdentOff = 0x10129;
inline constexpr std::uint32_t kDme1IdentOff = 0x1012A;
inline constexpr std::uint32_t kDme2IdentOff = 0x1012B;
inline constexpr std::uint32_t kAdfIdentOff = 0x1012C;
// The five "on" ids repeat the order of the "off" ids above, each higher by 5: 0x10128 turns into
// 0x1012D.
inline constexpr std::uint32_t kNav1IdentOn = 0x1012D;
inline constexpr std::uint32_t kNav2IdentOn = 0x1012E;
inline constexpr std::uint32_t kDme1IdentOn = 0x1012F;
inline constexpr std::uint32_t kDme2IdentOn = 0x10130;
inline constexpr std::uint32_t kAdfIdentOn = 0x10131;
inline constexpr std::uint32_t kCom1Swap = 0x10344;
inline constexpr std::uint32_t kCom2WholeDec = 0x10384;
inline constexpr std::uint32_t kCom2WholeInc = 0x10385;
inline constexpr std::uint32_t kCom2FractDec = 0x10386;
// The step from dec to inc is 2 here, not 1 as in the other whole and fract pairs; 0x10387 has no
// name. Use the constants and do not compute one id from another.
inline constexpr std::uint32_t kCom2FractInc = 0x10388;
inline constexpr std::uint32_t kCom2Swap = 0x1038C;
inline constexpr std::uint32_t kNav1Swap = 0x10390;
inline constexpr std::uint32_t kNav2Swap = 0x10394;
inline constexpr std::uint32_t kCom1Transmit = 0x1039F;
inline constexpr std::uint32_t kCom2Transmit = 0x103A0;
inline constexpr std::uint32_t kComReceiveAllToggle = 0x103A1;
inline constexpr std::uint32_t kMarkerSoundToggle = 0x103AD;
inline constexpr std::uint32_t kAdfSet = 0x103AF;             // BCD value

// Flight controls.
inline constexpr std::uint32_t kGearToggle = 0x10022;
inline constexpr std::uint32_t kElevatorTrimDisconnect = 0x1009E;
// The range is symmetric around 0, and trigger_key_event takes a signed value, so the negative
// half can be passed as it is.
inline constexpr std::uint32_t kElevatorTrimSet = 0x100AA;   // -16383..16383
inline constexpr std::uint32_t kParkingBrakeSet = 0x100D8;   // 0 or 32767
inline constexpr std::uint32_t kFlapsIncr = 0x100DE;         // one step down (extend)
inline constexpr std::uint32_t kFlapsDecr = 0x100DF;         // one step up (retract)
inline constexpr std::uint32_t kAileronTrimLeft = 0x102E4;
inline constexpr std::uint32_t kAileronTrimRight = 0x102E5;
inline constexpr std::uint32_t kRudderTrimLeft = 0x102E6;
inline constexpr std::uint32_t kRudderTrimRight = 0x102E7;

// Engines.
inline constexpr std::uint32_t kThrottle1Set = 0x1011C;      // key units, 16384 = full
inline constexpr std::uint32_t kThrottle2Set = 0x1011D;
inline constexpr std::uint32_t kMixture1Set = 0x1017F;
inline constexpr std::uint32_t kMixture2Set = 0x10180;
inline constexpr std::uint32_t kPropeller1Set = 0x10183;
inline constexpr std::uint32_t kPropeller2Set = 0x10184;
inline constexpr std::uint32_t kMixture1Lean = 0x101C3;      // fuel cut off
inline constexpr std::uint32_t kMixture2Lean = 0x101C8;
inline constexpr std::uint32_t kPropeller1High = 0x101D3;
inline constexpr std::uint32_t kPropeller2High = 0x101D8;
inline constexpr std::uint32_t kFuelSelectorAll = 0x101A4;
inline constexpr std::uint32_t kFuelSelectorLeft = 0x101A5;
inline constexpr std::uint32_t kFuelSelectorRight = 0x101A6;
// This id stands apart from the other three selector positions, directly before the crossfeed
// pair, so the four positions cannot be treated as one run of numbers.
inline constexpr std::uint32_t kFuelSelectorOff = 0x1015F;
inline constexpr std::uint32_t kCrossfeedLeft = 0x10160;
inline constexpr std::uint32_t kCrossfeedRight = 0x10161;
inline constexpr std::uint32_t kStarter1Toggle = 0x102FC;
inline constexpr std::uint32_t kStarter2Toggle = 0x102FD;
inline constexpr std::uint32_t kPitotHeatOn = 0x10218;
inline constexpr std::uint32_t kPitotHeatOff = 0x10219;
inline constexpr std::uint32_t kFlag15On = 0x10201;
inline constexpr std::uint32_t kFlag15Off = 0x10202;

// Barometric setting.
inline constexpr std::uint32_t kBaroDec = 0x1015B;
inline constexpr std::uint32_t kBaroInc = 0x1015C;
// Multiply the pressure by the factor and convert to an integer: 29.92 inHg gives 16211.3, thus
// 16211. kBaroDec and kBaroInc are the separate step events.
inline constexpr std::uint32_t kBaroSet = 0x101F8;           // inHg x 541.82224304

// Autopilot.
inline constexpr std::uint32_t kAutopilotOff = 0x100FF;
// Off is the lower id in this pair, as with the ident events; for the yaw damper, pitot heat and
// flag15 pairs it is on.
inline constexpr std::uint32_t kAutopilotOn = 0x10100;
inline constexpr std::uint32_t kApproachHoldOn = 0x1010E;
inline constexpr std::uint32_t kHeadingHoldOn = 0x1010F;
inline constexpr std::uint32_t kAltitudeHoldOn = 0x10110;
inline constexpr std::uint32_t kBackCourseHoldOn = 0x10112;
inline constexpr std::uint32_t kNav1HoldOn = 0x10113;
// Each hold's off id is its on id plus 8, so 0x1010E pairs with 0x10116. The gaps at 0x10111 and
// 0x10119 match too; neither has a name here.
inline constexpr std::uint32_t kApproachHoldOff = 0x10116;
inline constexpr std::uint32_t kHeadingHoldOff = 0x10117;
inline constexpr std::uint32_t kAltitudeHoldOff = 0x10118;
inline constexpr std::uint32_t kBackCourseHoldOff = 0x1011A;
inline constexpr std::uint32_t kNav1HoldOff = 0x1011B;
inline constexpr std::uint32_t kVerticalSpeedSet = 0x101F4;  // ft/min
inline constexpr std::uint32_t kAirspeedSet = 0x101F5;       // knots
inline constexpr std::uint32_t kHeadingBugSet = 0x101FA;     // degrees
inline constexpr std::uint32_t kYawDamperOn = 0x10215;
inline constexpr std::uint32_t kYawDamperOff = 0x10216;
inline constexpr std::uint32_t kAltitudeSet = 0x1024C;       // feet
inline constexpr std::uint32_t kTogaToggle = 0x102EF;
inline constexpr std::uint32_t kFlightDirectorToggle = 0x102F0;
inline constexpr std::uint32_t kGpsDrivesNavToggle = 0x10347;

// One row of the lookup table. The name is a view and owns no text; in the table it refers to a
// string literal, so views returned by key_name never expire. A KeyName built elsewhere must keep
// its text alive itself.
struct KeyName {
  std::uint32_t id;
  std::string_view name;
};

// Every named event, by id.
std::span<const KeyName> key_names();
// The name of an event id, or empty for an unnamed one.
std::string_view key_name(std::uint32_t id);
// The id of a name (as key_name gives it), or a number "0x1xxxx"/decimal.
std::optional<std::uint32_t> key_id(std::string_view name_or_number);

}  // namespace panel::key
