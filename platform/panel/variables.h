/*
 * Gives compile-time names to variable tokens and declares the lookups between a token, its text
 * name and the way its value is held. The constants are plain numbers, so a new one compiles at
 * once but can be found by name, or have a type other than float, only after it gets a row in the
 * table in variables.cpp. Units and scales differ from token to token and no type carries them, so
 * the notes beside the constants are what a caller has to go by.
 */
#pragma once
// Simulator variable tokens (the numbers lookup_var takes), their names and
// how their values are held.  Tokens from 1000 up are the host's own
// states that have no simulator token but follow key events.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/panel/panel.h"

namespace panel::var {

// Ten seconds are 182 ticks; divide a difference of two readings by 18.2 to get seconds.
inline constexpr std::uint32_t kTickCount = 1;          // advances 18.2 times a second
// 100 metres read as 25600. Divide by 256 before comparing with kHeightAboveGround or
// kAltitudeMetres, and also convert to feet before comparing with kAltitude.
inline constexpr std::uint32_t kGroundElevation = 2;    // metres x 256
inline constexpr std::uint32_t kClockMinuteA = 4;
inline constexpr std::uint32_t kClockSecond = 5;
inline constexpr std::uint32_t kClockHour = 6;
inline constexpr std::uint32_t kClockMinute = 7;
inline constexpr std::uint32_t kStrobeLights = 11;
inline constexpr std::uint32_t kLandingLights = 14;
inline constexpr std::uint32_t kFlag15 = 15;
inline constexpr std::uint32_t kAdfFrequency = 16;      // BCD
inline constexpr std::uint32_t kAdfExtended = 18;       // BCD
inline constexpr std::uint32_t kAdfSignal = 20;
inline constexpr std::uint32_t kAdfSound = 21;
inline constexpr std::uint32_t kCom1Frequency = 23;     // BCD
inline constexpr std::uint32_t kNav1Frequency = 24;     // BCD
inline constexpr std::uint32_t kNav1Sound = 26;
inline constexpr std::uint32_t kNav2Frequency = 27;     // BCD
inline constexpr std::uint32_t kNav2Sound = 29;
inline constexpr std::uint32_t kNav1Dme = 31;
inline constexpr std::uint32_t kDme1Sound = 33;
inline constexpr std::uint32_t kNav2Dme = 35;
inline constexpr std::uint32_t kDme2Sound = 37;
inline constexpr std::uint32_t kTransponderCode = 38;   // BCD
inline constexpr std::uint32_t kAdfBearing = 39;
inline constexpr std::uint32_t kNav1Deviation = 40;
inline constexpr std::uint32_t kGlideSlopeDeviation = 41;
inline constexpr std::uint32_t kNav1ToFrom = 43;        // integer
inline constexpr std::uint32_t kNav1Localizer = 44;
inline constexpr std::uint32_t kNav1Course = 45;
inline constexpr std::uint32_t kNav1Flags = 46;         // integer
inline constexpr std::uint32_t kNav1Signal = 49;
inline constexpr std::uint32_t kNav2Course = 54;
inline constexpr std::uint32_t kNav2Flags = 55;         // integer
inline constexpr std::uint32_t kNav2Signal = 58;
inline constexpr std::uint32_t kNav2Bearing = 59;
inline constexpr std::uint32_t kOnGround = 60;
inline constexpr std::uint32_t kAirspeed = 61;          // knots
// Not in the unit of kAirspeed: 250 knots read as 32000 here and as 250 there, so divide by 128
// before comparing the two.
inline constexpr std::uint32_t kMaxSpeed = 63;          // 1/128 knot
// Mach 0.5 reads as 10240.
inline constexpr std::uint32_t kMach = 64;              // x 20480
// The factor works out as 60 x 3.28084 / 256, which makes the raw value metres per second x 256:
// 1000 ft/min is 5.08 m/s and reads as about 1300.5.
inline constexpr std::uint32_t kVerticalSpeed = 65;     // x 0.7689468503937007 = ft/min
inline constexpr std::uint32_t kStallWarning = 67;
inline constexpr std::uint32_t kOverspeedWarning = 68;
inline constexpr std::uint32_t kSlip = 69;
inline constexpr std::uint32_t kLatitude = 71;
inline constexpr std::uint32_t kLongitude = 72;
inline constexpr std::uint32_t kAltitudeMetres = 73;
inline constexpr std::uint32_t kAltitude = 74;          // indicated, feet
inline constexpr std::uint32_t kBaroMillibar = 75;
inline constexpr std::uint32_t kBaroInches = 76;
inline constexpr std::uint32_t kPitch = 78;
inline constexpr std::uint32_t kBank = 80;
inline constexpr std::uint32_t kHeadingMagnetic = 81;
inline constexpr std::uint32_t kMagneticVariation = 82;
inline constexpr std::uint32_t kHeadingTrue = 86;
inline constexpr std::uint32_t kAutopilotMaster = 103;
inline constexpr std::uint32_t kAltitudeHold = 108;
inline constexpr std::uint32_t kAutopilotAltitude = 109;
inline constexpr std::uint32_t kYawDamper = 114;
inline constexpr std::uint32_t kAutopilotAirspeed = 116;
inline constexpr std::uint32_t kThrottle1Keys = 128;
inline constexpr std::uint32_t kPropeller1Keys = 129;
// The step from engine 1 to engine 2 is not the same everywhere: 35 for the key tokens and oil
// temperature, 10 for the levers and oil pressure, 19 for N1, torque, ITT and fuel flow, and 8 for
// propeller speed. Use the named constants rather than adding an offset.
inline constexpr std::uint32_t kThrottle2Keys = 163;
inline constexpr std::uint32_t kPropeller2Keys = 164;
// On this scale 8192 is 70 degrees C. The oil pressure below also has its reference point at
// 16384, but there it means 55 psi, so the two need different factors.
inline constexpr std::uint32_t kEngine1OilTemperature = 147;  // 16384 = 140 degrees C
inline constexpr std::uint32_t kEngine2OilTemperature = 182;
inline constexpr std::uint32_t kFuelRightTank = 303;
inline constexpr std::uint32_t kFuelLeftTank = 304;
inline constexpr std::uint32_t kFuelWeightPerUnit = 306;  // pounds
// On is 32767, not 1, so test for non-zero.
inline constexpr std::uint32_t kParkingBrake = 323;       // 0 or 32767
inline constexpr std::uint32_t kFlapsHandle = 328;        // 0..16383
// The top value is one higher than that of the handle, so comparing the two for equality fails at
// full flaps; scale each by its own range.
inline constexpr std::uint32_t kFlapsPosition = 329;      // 0..16384 (by degrees)
inline constexpr std::uint32_t kGearHandle = 331;
// Values in between mean that the gear is moving, so "not 0" does not mean down.
inline constexpr std::uint32_t kGearNose = 332;           // 0 up .. 16383 down
inline constexpr std::uint32_t kGearLeft = 333;
inline constexpr std::uint32_t kGearRight = 334;
inline constexpr std::uint32_t kOutsideTemperature = 341;
inline constexpr std::uint32_t kWindSpeed = 343;
inline constexpr std::uint32_t kWindDirection = 344;
inline constexpr std::uint32_t kMarker = 354;
inline constexpr std::uint32_t kBatteryMaster = 364;
inline constexpr std::uint32_t kBeaconLights = 368;
inline constexpr std::uint32_t kTaxiLights = 369;
inline constexpr std::uint32_t kNav1Bearing = 550;
inline constexpr std::uint32_t kEngine1OilPressure = 562;  // 16384 = 55 psi
inline constexpr std::uint32_t kThrottle1 = 558;          // fraction
// Goes below zero, so clamping it to 0..1 would lose the feather position.
inline constexpr std::uint32_t kPropeller1 = 559;         // fraction, -0.25 feather
inline constexpr std::uint32_t kMixture1 = 560;           // fraction, 0 cut off
inline constexpr std::uint32_t kThrottle2 = 568;
inline constexpr std::uint32_t kPropeller2 = 569;
inline constexpr std::uint32_t kMixture2 = 570;
inline constexpr std::uint32_t kEngine2OilPressure = 572;
inline constexpr std::uint32_t kHeightAboveGround = 614;   // metres
inline constexpr std::uint32_t kCom1Standby = 617;        // BCD
inline constexpr std::uint32_t kNavLights = 619;
inline constexpr std::uint32_t kLogoLights = 620;
inline constexpr std::uint32_t kWingLights = 621;
inline constexpr std::uint32_t kCabinLights = 622;
inline constexpr std::uint32_t kEngine1N1 = 624;
inline constexpr std::uint32_t kEngine2N1 = 643;
inline constexpr std::uint32_t kEngine1Torque = 629;
// Divide by 1.8 and subtract 273.15 for degrees C: 1800 Rankine is 1000 K, or 726.85 C.
inline constexpr std::uint32_t kEngine1Itt = 631;          // degrees Rankine
inline constexpr std::uint32_t kEngine1FuelFlow = 638;     // pounds an hour
inline constexpr std::uint32_t kEngine2Torque = 648;
inline constexpr std::uint32_t kEngine2Itt = 650;
inline constexpr std::uint32_t kEngine2FuelFlow = 657;
inline constexpr std::uint32_t kPropeller1Speed = 701;
inline constexpr std::uint32_t kPropeller2Speed = 709;
inline constexpr std::uint32_t kAvionicsMaster = 740;
inline constexpr std::uint32_t kElectricalMaster = 773;  // follows the battery master
// The two minus signs cancel, so a reading of 0.1 corresponds to 6705.2 key units.
inline constexpr std::uint32_t kElevatorTrim = 783;       // key units / 67052 (the module steps from -(783 x -67052))
inline constexpr std::uint32_t kAileronTrim = 785;
inline constexpr std::uint32_t kRudderTrim = 787;
inline constexpr std::uint32_t kTogaLight = 788;
inline constexpr std::uint32_t kFlightDirector = 792;
// Multiply by 1.94384 for knots, the unit of kAirspeed: 100 m/s is about 194 knots.
inline constexpr std::uint32_t kGroundSpeed = 832;        // m/s
inline constexpr std::uint32_t kGpsDrivesNav = 848;
inline constexpr std::uint32_t kPushbackRunning = 866;
inline constexpr std::uint32_t kDoorsOpen = 868;
inline constexpr std::uint32_t kDoor1Open = 869;
inline constexpr std::uint32_t kCom2Frequency = 870;      // BCD
inline constexpr std::uint32_t kCom2Standby = 871;        // BCD
inline constexpr std::uint32_t kNav1Standby = 872;        // BCD
inline constexpr std::uint32_t kNav2Standby = 873;        // BCD
inline constexpr std::uint32_t kCom1Transmit = 874;
inline constexpr std::uint32_t kCom2Transmit = 875;
inline constexpr std::uint32_t kComReceiveAll = 876;
inline constexpr std::uint32_t kMarkerSound = 881;

// The host's own states.
inline constexpr std::uint32_t kPanelLights = 1001;
// Door 1 has a simulator token, 869, while doors 2 and 3 are host states. A door's token cannot be
// computed from kDoor1Open: 869 + 1 is kCom2Frequency.
inline constexpr std::uint32_t kDoor2Open = 1002;
inline constexpr std::uint32_t kDoor3Open = 1003;
inline constexpr std::uint32_t kPitotHeat = 1004;
inline constexpr std::uint32_t kAutopilotHeading = 1005;
inline constexpr std::uint32_t kAutopilotVerticalSpeed = 1006;
inline constexpr std::uint32_t kHeadingHold = 1007;
inline constexpr std::uint32_t kNav1Hold = 1008;
inline constexpr std::uint32_t kApproachHold = 1009;
inline constexpr std::uint32_t kBackCourseHold = 1010;
// A choice, not an amount: the order of the numbers carries no meaning.
inline constexpr std::uint32_t kFuelSelector = 1011;      // 0 off, 1 all, 2 left, 3 right
inline constexpr std::uint32_t kStarter1 = 1012;
inline constexpr std::uint32_t kStarter2 = 1013;
inline constexpr std::uint32_t kTogaActive = 1014;
// Held as kVarString, unlike the numeric variables above, so it must not be read as a number.
inline constexpr std::uint32_t kAtcId = 1015;             // text: "(A:ATC ID, string)"
inline constexpr std::uint32_t kAlternator = 1016;

// The table fills the fields by position, so their order here must match its rows. The name is a
// view that owns nothing; the rows point it at string literals, which live as long as the program.
struct VarInfo {
  std::uint32_t token;
  std::string_view name;
  VarType type;
};

// Every named variable, by token.
std::span<const VarInfo> var_table();
// The entry of a token, or null for an unnamed one (a float variable).
const VarInfo* var_info(std::uint32_t token);
// How a token's value is held (kVarFloat64 for unnamed tokens).
VarType var_type(std::uint32_t token);
// The token of a name, or a decimal number.
std::optional<std::uint32_t> var_token(std::string_view name_or_number);

}  // namespace panel::var
