/*
 * Holds the table of named variables and answers lookups in it by token and by name. The table is
 * sorted by token, so var_info finds a row by halving and var_type builds on it, while var_token
 * has to scan because names are in no order. The table is a compile-time constant that nothing
 * changes, so the functions share no mutable state and can be called in any order. A token without
 * a row is still valid: it has no name and counts as a float variable.
 */
#include "platform/panel/variables.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace panel::var {

namespace {
// Rows must be in strictly ascending order of the token's number, not in the order of the header:
// kEngine1OilTemperature is 147 and belongs between 129 and 163, although it is declared after
// 164. A misplaced row can make var_info miss it or its neighbours. to_array takes the length from
// the rows, so no count needs changing. For a kVarFloat64 row the type equals the fallback and the
// row mainly adds a name; the BCD, integer and string rows also decide the type, so without
// kNav1Frequency, var_type(24) would turn into kVarFloat64.
constexpr std::array kVars = std::to_array<VarInfo>({
    {kTickCount, "tick_count", kVarFloat64},
    {kGroundElevation, "ground_elevation", kVarFloat64},
    {kClockMinuteA, "clock_minute_a", kVarFloat64},
    {kClockSecond, "clock_second", kVarFloat64},
    {kClockHour, "clock_hour", kVarFloat64},
    {kClockMinute, "clock_minute", kVarFloat64},
    {kStrobeLights, "strobe_lights", kVarFloat64},
    {kLandingLights, "landing_lights", kVarFloat64},
    {kFlag15, "flag15", kVarFloat64},
    {kAdfFrequency, "adf_frequency", kVarBcd},
    {kAdfExtended, "adf_extended", kVarBcd},
    {kAdfSignal, "adf_signal", kVarFloat64},
    {kAdfSound, "adf_sound", kVarFloat64},
    {kCom1Frequency, "com1_frequency", kVarBcd},
    {kNav1Frequency, "nav1_frequency", kVarBcd},
    {kNav1Sound, "nav1_sound", kVarFloat64},
    {kNav2Frequency, "nav2_frequency", kVarBcd},
    {kNav2Sound, "nav2_sound", kVarFloat64},
    {kNav1Dme, "nav1_dme", kVarFloat64},
    {kDme1Sound, "dme1_sound", kVarFloat64},
    {kNav2Dme, "nav2_dme", kVarFloat64},
    {kDme2Sound, "dme2_sound", kVarFloat64},
    {kTransponderCode, "transponder_code", kVarBcd},
    {kAdfBearing, "adf_bearing", kVarFloat64},
    {kNav1Deviation, "nav1_deviation", kVarFloat64},
    {kGlideSlopeDeviation, "glide_slope_deviation", kVarFloat64},
    {kNav1ToFrom, "nav1_to_from", kVarInt32},
    {kNav1Localizer, "nav1_localizer", kVarFloat64},
    {kNav1Course, "nav1_course", kVarFloat64},
    {kNav1Flags, "nav1_flags", kVarInt32},
    {kNav1Signal, "nav1_signal", kVarFloat64},
    {kNav2Course, "nav2_course", kVarFloat64},
    {kNav2Flags, "nav2_flags", kVarInt32},
    {kNav2Signal, "nav2_signal", kVarFloat64},
    {kNav2Bearing, "nav2_bearing", kVarFloat64},
    {kOnGround, "on_ground", kVarFloat64},
    {kAirspeed, "airspeed", kVarFloat64},
    {kMaxSpeed, "max_speed", kVarFloat64},
    {kMach, "mach", kVarFloat64},
    {kVerticalSpeed, "vertical_speed", kVarFloat64},
    {kStallWarning, "stall_warning", kVarFloat64},
    {kOverspeedWarning, "overspeed_warning", kVarFloat64},
    {kSlip, "slip", kVarFloat64},
    {kLatitude, "latitude", kVarFloat64},
    {kLongitude, "longitude", kVarFloat64},
    {kAltitudeMetres, "altitude_metres", kVarFloat64},
    {kAltitude, "altitude", kVarFloat64},
    {kBaroMillibar, "baro_millibar", kVarFloat64},
    {kBaroInches, "baro_inches", kVarFloat64},
    {kPitch, "pitch", kVarFloat64},
    {kBank, "bank", kVarFloat64},
    {kHeadingMagnetic, "heading_magnetic", kVarFloat64},
    {kMagneticVariation, "magnetic_variation", kVarFloat64},
    {kHeadingTrue, "heading_true", kVarFloat64},
    {kAutopilotMaster, "autopilot_master", kVarFloat64},
    {kAltitudeHold, "altitude_hold", kVarFloat64},
    {kAutopilotAltitude, "autopilot_altitude", kVarFloat64},
    {kYawDamper, "yaw_damper", kVarFloat64},
    {kAutopilotAirspeed, "autopilot_airspeed", kVarFloat64},
    {kThrottle1Keys, "throttle1_keys", kVarFloat64},
    {kPropeller1Keys, "propeller1_keys", kVarFloat64},
    {kEngine1OilTemperature, "engine1_oil_temperature", kVarFloat64},
    {kThrottle2Keys, "throttle2_keys", kVarFloat64},
    {kPropeller2Keys, "propeller2_keys", kVarFloat64},
    {kEngine2OilTemperature, "engine2_oil_temperature", kVarFloat64},
    {kFuelRightTank, "fuel_right_tank", kVarFloat64},
    {kFuelLeftTank, "fuel_left_tank", kVarFloat64},
    {kFuelWeightPerUnit, "fuel_weight_per_unit", kVarFloat64},
    {kParkingBrake, "parking_brake", kVarFloat64},
    {kFlapsHandle, "flaps_handle", kVarFloat64},
    {kFlapsPosition, "flaps_position", kVarFloat64},
    {kGearHandle, "gear_handle", kVarFloat64},
    {kGearNose, "gear_nose", kVarFloat64},
    {kGearLeft, "gear_left", kVarFloat64},
    {kGearRight, "gear_right", kVarFloat64},
    {kOutsideTemperature, "outside_temperature", kVarFloat64},
    {kWindSpeed, "wind_speed", kVarFloat64},
    {kWindDirection, "wind_direction", kVarFloat64},
    {kMarker, "marker", kVarFloat64},
    {kBatteryMaster, "battery_master", kVarFloat64},
    {kBeaconLights, "beacon_lights", kVarFloat64},
    {kTaxiLights, "taxi_lights", kVarFloat64},
    {kNav1Bearing, "nav1_bearing", kVarFloat64},
    {kThrottle1, "throttle1", kVarFloat64},
    {kPropeller1, "propeller1", kVarFloat64},
    {kMixture1, "mixture1", kVarFloat64},
    {kEngine1OilPressure, "engine1_oil_pressure", kVarFloat64},
    {kThrottle2, "throttle2", kVarFloat64},
    {kPropeller2, "propeller2", kVarFloat64},
    {kMixture2, "mixture2", kVarFloat64},
    {kEngine2OilPressure, "engine2_oil_pressure", kVarFloat64},
    {kHeightAboveGround, "height_above_ground", kVarFloat64},
    {kCom1Standby, "com1_standby", kVarBcd},
    {kNavLights, "nav_lights", kVarFloat64},
    {kLogoLights, "logo_lights", kVarFloat64},
    {kWingLights, "wing_lights", kVarFloat64},
    {kCabinLights, "cabin_lights", kVarFloat64},
    {kEngine1N1, "engine1_n1", kVarFloat64},
    {kEngine1Torque, "engine1_torque", kVarFloat64},
    {kEngine1Itt, "engine1_itt", kVarFloat64},
    {kEngine1FuelFlow, "engine1_fuel_flow", kVarFloat64},
    {kEngine2N1, "engine2_n1", kVarFloat64},
    {kEngine2Torque, "engine2_torque", kVarFloat64},
    {kEngine2Itt, "engine2_itt", kVarFloat64},
    {kEngine2FuelFlow, "engine2_fuel_flow", kVarFloat64},
    {kPropeller1Speed, "propeller1_speed", kVarFloat64},
    {kPropeller2Speed, "propeller2_speed", kVarFloat64},
    {kAvionicsMaster, "avionics_master", kVarFloat64},
    {kElectricalMaster, "electrical_master", kVarFloat64},
    {kElevatorTrim, "elevator_trim", kVarFloat64},
    {kAileronTrim, "aileron_trim", kVarFloat64},
    {kRudderTrim, "rudder_trim", kVarFloat64},
    {kTogaLight, "toga_light", kVarFloat64},
    {kFlightDirector, "flight_director", kVarFloat64},
    {kGroundSpeed, "ground_speed", kVarFloat64},
    {kGpsDrivesNav, "gps_drives_nav", kVarFloat64},
    {kPushbackRunning, "pushback_running", kVarFloat64},
    {kDoorsOpen, "doors_open", kVarFloat64},
    {kDoor1Open, "door1_open", kVarFloat64},
    {kCom2Frequency, "com2_frequency", kVarBcd},
    {kCom2Standby, "com2_standby", kVarBcd},
    {kNav1Standby, "nav1_standby", kVarBcd},
    {kNav2Standby, "nav2_standby", kVarBcd},
    {kCom1Transmit, "com1_transmit", kVarFloat64},
    {kCom2Transmit, "com2_transmit", kVarFloat64},
    {kComReceiveAll, "com_receive_all", kVarFloat64},
    {kMarkerSound, "marker_sound", kVarFloat64},
    {kPanelLights, "panel_lights", kVarFloat64},
    {kDoor2Open, "door2_open", kVarFloat64},
    {kDoor3Open, "door3_open", kVarFloat64},
    {kPitotHeat, "pitot_heat", kVarFloat64},
    {kAutopilotHeading, "autopilot_heading", kVarFloat64},
    {kAutopilotVerticalSpeed, "autopilot_vertical_speed", kVarFloat64},
    {kHeadingHold, "heading_hold", kVarFloat64},
    {kNav1Hold, "nav1_hold", kVarFloat64},
    {kApproachHold, "approach_hold", kVarFloat64},
    {kBackCourseHold, "back_course_hold", kVarFloat64},
    {kFuelSelector, "fuel_selector", kVarFloat64},
    {kStarter1, "starter1", kVarFloat64},
    {kStarter2, "starter2", kVarFloat64},
    {kTogaActive, "toga_active", kVarFloat64},
    {kAtcId, "atc_id", kVarString},
    {kAlternator, "alternator", kVarFloat64},
});
}  // namespace

// The span points at the static table itself, so it stays valid for the whole run and the rows
// come in ascending token order.
std::span<const VarInfo> var_table() { return kVars; }

// The returned pointer refers to a row of the static table, so callers may keep it and must not
// free it.
const VarInfo* var_info(std::uint32_t token) {
  // Finds the first row whose token is not below the one asked for. 74 lands on altitude itself;
  // 77 has no row and lands on kPitch, 78; 9999 runs to the end.
  auto it = std::lower_bound(kVars.begin(), kVars.end(), token, [](const VarInfo& v, std::uint32_t t) { return v.token < t; });
  // The end test has to come first, since the end cannot be dereferenced. The second test turns a
  // landing on the next higher token, such as 78 for 77, into null.
  return it != kVars.end() && it->token == token ? &*it : nullptr;
}

// Gives an answer for any number, so it cannot tell a named float variable from an unknown token;
// use var_info where that matters.
VarType var_type(std::uint32_t token) {
  const VarInfo* info = var_info(token);
  return info ? info->type : kVarFloat64;
}

// Names are tried before numbers and must match exactly, including case. The scan runs over the
// whole table in the worst case, so a token looked up often is better kept than resolved again.
std::optional<std::uint32_t> var_token(std::string_view s) {
  for (const auto& v : kVars)
    if (v.name == s) return v.token;
  std::uint32_t t = 0;
  // from_chars ignores the locale and accepts neither leading spaces nor a plus sign, and for an
  // unsigned type no minus sign, so "-1" fails. A value above 4294967295 is reported as out of
  // range.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), t);
  // The whole text must have been used: "74x" parses as 74 but stops at the x and is refused. So
  // is "0x4A", which stops after the 0, as only decimal is read here.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  // The number is not checked against the table. "866" gives a token that has a row, "9999" one
  // that has none and that var_type treats as a float variable.
  return t;
}

}  // namespace panel::var
