/*
 * Translates between event ids and their text names, in both directions, over one constant table.
 * An id is found by binary search, since the table is sorted by id; a name is found by a linear
 * scan, since the names are in no order. Text that matches no name gets a second chance as a
 * number, so a caller can also use events that have no name here. The table is fixed at compile
 * time and nothing changes it, so the lookups need no setup call.
 */
#include "platform/panel/key_events.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace panel::key {

namespace {
// Entries must stay in rising id order, because key_name searches by halving; a misplaced one
// could make its own id or others come back unnamed. Place a new event by its number and not by
// its group in the header: kAlternatorToggle (0x1020C) stands between kFlag15Off (0x10202) and
// kYawDamperOn (0x10215). to_array counts the entries itself.
constexpr std::array kNames = std::to_array<KeyName>({
    {kSelect2, "select2"},
    {kSelect3, "select3"},
    {kStrobeToggle, "strobe_toggle"},
    {kGearToggle, "gear_toggle"},
    {kCom1WholeDec, "com1_whole_dec"},
    {kCom1WholeInc, "com1_whole_inc"},
    {kCom1FractDec, "com1_fract_dec"},
    {kCom1FractInc, "com1_fract_inc"},
    {kNav1WholeDec, "nav1_whole_dec"},
    {kNav1WholeInc, "nav1_whole_inc"},
    {kNav1FractDec, "nav1_fract_dec"},
    {kNav1FractInc, "nav1_fract_inc"},
    {kNav2WholeDec, "nav2_whole_dec"},
    {kNav2WholeInc, "nav2_whole_inc"},
    {kNav2FractDec, "nav2_fract_dec"},
    {kNav2FractInc, "nav2_fract_inc"},
    {kXpndr1000Inc, "xpndr1000_inc"},
    {kXpndr100Inc, "xpndr100_inc"},
    {kXpndr10Inc, "xpndr10_inc"},
    {kXpndr1Inc, "xpndr1_inc"},
    {kElevatorTrimDisconnect, "elevator_trim_disconnect"},
    {kElevatorTrimSet, "elevator_trim_set"},
    {kNav1Set, "nav1_set"},
    {kNav2Set, "nav2_set"},
    {kVor1ObsSet, "vor1_obs_set"},
    {kVor2ObsSet, "vor2_obs_set"},
    {kPanelLightsToggle, "panel_lights_toggle"},
    {kLandingLightsToggle, "landing_lights_toggle"},
    {kParkingBrakeSet, "parking_brake_set"},
    {kFlapsIncr, "flaps_incr"},
    {kFlapsDecr, "flaps_decr"},
    {kAutopilotOff, "autopilot_off"},
    {kAutopilotOn, "autopilot_on"},
    {kApproachHoldOn, "approach_hold_on"},
    {kHeadingHoldOn, "heading_hold_on"},
    {kAltitudeHoldOn, "altitude_hold_on"},
    {kBackCourseHoldOn, "back_course_hold_on"},
    {kNav1HoldOn, "nav1_hold_on"},
    {kApproachHoldOff, "approach_hold_off"},
    {kHeadingHoldOff, "heading_hold_off"},
    {kAltitudeHoldOff, "altitude_hold_off"},
    {kBackCourseHoldOff, "back_course_hold_off"},
    {kNav1HoldOff, "nav1_hold_off"},
    {kThrottle1Set, "throttle1_set"},
    {kThrottle2Set, "throttle2_set"},
    {kNav1IdentOff, "nav1_ident_off"},
    {kNav2IdentOff, "nav2_ident_off"},
    {kDme1IdentOff, "dme1_ident_off"},
    {kDme2IdentOff, "dme2_ident_off"},
    {kAdfIdentOff, "adf_ident_off"},
    {kNav1IdentOn, "nav1_ident_on"},
    {kNav2IdentOn, "nav2_ident_on"},
    {kDme1IdentOn, "dme1_ident_on"},
    {kDme2IdentOn, "dme2_ident_on"},
    {kAdfIdentOn, "adf_ident_on"},
    {kBaroDec, "baro_dec"},
    {kBaroInc, "baro_inc"},
    {kFuelSelectorOff, "fuel_selector_off"},
    {kCrossfeedLeft, "crossfeed_left"},
    {kCrossfeedRight, "crossfeed_right"},
    {kMixture1Set, "mixture1_set"},
    {kMixture2Set, "mixture2_set"},
    {kPropeller1Set, "propeller1_set"},
    {kPropeller2Set, "propeller2_set"},
    {kFuelSelectorAll, "fuel_selector_all"},
    {kFuelSelectorLeft, "fuel_selector_left"},
    {kFuelSelectorRight, "fuel_selector_right"},
    {kMixture1Lean, "mixture1_lean"},
    {kMixture2Lean, "mixture2_lean"},
    {kPropeller1High, "propeller1_high"},
    {kPropeller2High, "propeller2_high"},
    {kVerticalSpeedSet, "vertical_speed_set"},
    {kAirspeedSet, "airspeed_set"},
    {kBaroSet, "baro_set"},
    {kHeadingBugSet, "heading_bug_set"},
    {kFlag15On, "flag15_on"},
    {kFlag15Off, "flag15_off"},
    {kAlternatorToggle, "alternator_toggle"},
    {kYawDamperOn, "yaw_damper_on"},
    {kYawDamperOff, "yaw_damper_off"},
    {kPitotHeatOn, "pitot_heat_on"},
    {kPitotHeatOff, "pitot_heat_off"},
    {kAltitudeSet, "altitude_set"},
    {kBeaconToggle, "beacon_toggle"},
    {kTaxiLightsToggle, "taxi_lights_toggle"},
    {kBatteryMasterToggle, "battery_master_toggle"},
    {kAileronTrimLeft, "aileron_trim_left"},
    {kAileronTrimRight, "aileron_trim_right"},
    {kRudderTrimLeft, "rudder_trim_left"},
    {kRudderTrimRight, "rudder_trim_right"},
    {kTogaToggle, "toga_toggle"},
    {kFlightDirectorToggle, "flight_director_toggle"},
    {kAvionicsMasterToggle, "avionics_master_toggle"},
    {kStarter1Toggle, "starter1_toggle"},
    {kStarter2Toggle, "starter2_toggle"},
    {kCom1Swap, "com1_swap"},
    {kGpsDrivesNavToggle, "gps_drives_nav_toggle"},
    {kLogoLightsToggle, "logo_lights_toggle"},
    {kCabinLightsToggle, "cabin_lights_toggle"},
    {kWingLightsToggle, "wing_lights_toggle"},
    {kNavLightsToggle, "nav_lights_toggle"},
    {kExitToggle, "exit_toggle"},
    {kPushbackToggle, "pushback_toggle"},
    {kDoor1Toggle, "door1_toggle"},
    {kCom2WholeDec, "com2_whole_dec"},
    {kCom2WholeInc, "com2_whole_inc"},
    {kCom2FractDec, "com2_fract_dec"},
    {kCom2FractInc, "com2_fract_inc"},
    {kCom2Swap, "com2_swap"},
    {kNav1Swap, "nav1_swap"},
    {kNav2Swap, "nav2_swap"},
    {kCom1Transmit, "com1_transmit"},
    {kCom2Transmit, "com2_transmit"},
    {kComReceiveAllToggle, "com_receive_all_toggle"},
    {kMarkerSoundToggle, "marker_sound_toggle"},
    {kAdfSet, "adf_set"},
});

// Accepts the text only if all of it is one unsigned 32-bit number. "0x10022" and "65570" both
// give 0x10022, while "-1", " 5", "12a" and "0x100000000" give nullopt.
std::optional<std::uint32_t> parse_number(std::string_view s) {
  int base = 10;
  // from_chars does not accept a "0x" prefix even in base 16, so it is cut off here. A bare "0x"
  // is too short for this branch and then fails as decimal, since parsing stops at the x. A
  // leading zero alone does not mean octal: "010" is ten.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  std::uint32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // ec reports missing digits or overflow; the check on p rejects trailing characters, which
  // from_chars by itself would leave unread without an error.
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}
}  // namespace

// The span points into the constant table, so it stays valid for the whole run.
std::span<const KeyName> key_names() { return kNames; }

// lower_bound stops at the first entry whose id is not below the wanted one, which may be a
// different event, hence the equality test. For 0x10387 it stops at 0x10388 and the result is
// empty; above 0x103AF it reaches the end.
std::string_view key_name(std::uint32_t id) {
  auto it = std::lower_bound(kNames.begin(), kNames.end(), id, [](const KeyName& k, std::uint32_t v) { return k.id < v; });
  return it != kNames.end() && it->id == id ? it->name : std::string_view{};
}

// Names match exactly, including case, and are tried before numbers. A number is returned without
// a look in the table, so a result does not prove that key_name knows the id: "5" gives 5.
std::optional<std::uint32_t> key_id(std::string_view s) {
  for (const auto& k : kNames)
    if (k.name == s) return k.id;
  return parse_number(s);
}

}  // namespace panel::key
