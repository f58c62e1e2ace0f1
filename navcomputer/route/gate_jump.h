// Two actions that reach outside the program: the jump of the simulator's
// aircraft to the gate chosen on POS INIT, through FSUIPC, and the path of
// the simulator flight plan that a CO ROUTE name stands for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nc {

// The FSUIPC encodings of the gate's position and heading (64-bit floats,
// rounded half to even).  Latitude and longitude are 8 bytes: bytes 0 to 3
// zero, bytes 4 to 7 the signed 32-bit value.  An angle whose value is
// exactly 2^31 (longitude +180, heading 180) is written as -2^31, the same
// angle; nothing when the value is not finite or leaves the 32-bit range.
std::optional<std::int32_t> encode_latitude(double latitude);
std::optional<std::int32_t> encode_longitude(double longitude);
std::optional<std::int32_t> encode_heading(double heading);
std::array<std::byte, 8> position_bytes(std::int32_t value);

// Moves the aircraft to gate_lat, gate_lon, gate_heading: five writes
// (latitude, longitude, slew on, heading, slew off), each sent at once; a
// "Failed" box per failure, a beep per success.  When the link cannot be
// opened: "UNABLE GATE JUMP" with the typed entry kept.
void jump_to_gate();

// The importer of simulator flight plans: true when the plan was imported,
// false when the file was refused (nothing changed).
std::function<bool(const std::string& path)>& import_fs_plan_service();

// import_co_route's answer for a plan file that exists but was refused: the
// message "INVALID FLT PLAN FILE" shows over the kept entry on RTE page 1.
inline constexpr std::int16_t kCoRouteRefused = 1;

// The CO ROUTE name (blanks around it ignored) as a flight plan under the
// simulator's Pilots folder (flights\myflts for the 2002 layout), found
// case-insensitively: imported, stored as co_route, RTE page 1 shown,
// scratchpad emptied; kTrue.  kCoRouteRefused when the importer refuses the
// file (CO ROUTE unchanged).  kFalse with nothing changed when there is no
// such file, or the name is empty, contains a separator or is "." or "..".
std::int16_t import_co_route(const std::string& name);

// The path import_co_route looks at (Windows form); nothing for a refused name.
std::optional<std::string> co_route_path(const std::string& name);

}  // namespace nc
