// FM_FS2K: 24 simulator values that the gauge exports every 55 ms.
// Floats except the clock words (hour, minute, second, day).
#pragma once

#include "sharedblocks/field_table.h"

namespace blocks::fs2k {

// Turns one list of named offsets into typed handles for reading and writing single words of the
// block. The table is written first and checked to fill the block, then each handle looks up its
// own offset in it by name while compiling, so no lookup is left at run time. A handle carries the
// block id in its type, so a view of another block will not accept it.
inline constexpr BlockId kId = BlockId::FS2K;

// Both programs read these offsets, so moving or inserting an entry changes the wire format. The
// table must stay above the handles, which search it at compile time.
inline constexpr FieldInfo kFields[] = {
    float_field("sim_magvar", 0),            // degrees, -180 to 180
    float_field("sim_altitude", 4),          // feet
    float_field("sim_ground_elevation", 8),  // feet
    float_field("sim_airspeed", 12),         // indicated, knots
    float_field("sim_tas", 16),              // knots
    float_field("sim_ground_speed", 20),     // knots
    float_field("sim_mach", 24),
    float_field("sim_latitude", 28),         // degrees, north positive
    float_field("sim_longitude", 32),        // degrees, east positive
    float_field("sim_fuel_quantity", 36),    // percent of the tank capacity
    float_field("sim_fuel_weight", 40),      // thousands of pounds
    float_field("sim_heading_true", 44),     // degrees
    float_field("sim_heading_mag", 48),      // degrees
    int_field("sim_hour", 52),               // UTC
    int_field("sim_minute", 56),
    int_field("sim_second", 60),
    float_field("sim_height_agl", 64),       // feet
    float_field("sim_vertical_speed", 68),   // feet per minute
    float_field("sim_wind_speed", 72),       // knots
    float_field("sim_wind_direction", 76),   // degrees
    float_field("sim_pitch", 80),            // flight-path angle
    float_field("sim_fuel_flow", 84),        // thousands of pounds per hour
    int_field("sim_day", 88),                // day of the year
    float_field("sim_temperature", 92),      // outside air, degrees C
};
// Each entry must start where the previous one ended: without sim_mach the running end would stay
// at 24 while the next offset is 28, and the build stops. Types are not compared here, since both
// kinds are 4 bytes wide.
static_assert(detail::tiles(kFields, 96));

using detail::f32;
using detail::i32;
// The text must match the table exactly, and f32 must agree with the entry's type; otherwise the
// lookup reaches a throw, which cannot compile.
inline constexpr auto sim_magvar = f32<kId>(kFields, "sim_magvar");
inline constexpr auto sim_altitude = f32<kId>(kFields, "sim_altitude");
inline constexpr auto sim_ground_elevation = f32<kId>(kFields, "sim_ground_elevation");
inline constexpr auto sim_airspeed = f32<kId>(kFields, "sim_airspeed");
inline constexpr auto sim_tas = f32<kId>(kFields, "sim_tas");
inline constexpr auto sim_ground_speed = f32<kId>(kFields, "sim_ground_speed");
inline constexpr auto sim_mach = f32<kId>(kFields, "sim_mach");
inline constexpr auto sim_latitude = f32<kId>(kFields, "sim_latitude");
inline constexpr auto sim_longitude = f32<kId>(kFields, "sim_longitude");
inline constexpr auto sim_fuel_quantity = f32<kId>(kFields, "sim_fuel_quantity");
inline constexpr auto sim_fuel_weight = f32<kId>(kFields, "sim_fuel_weight");
inline constexpr auto sim_heading_true = f32<kId>(kFields, "sim_heading_true");
inline constexpr auto sim_heading_mag = f32<kId>(kFields, "sim_heading_mag");
// Read through i32 because the word holds a plain integer: the bits of hour 12 taken as a float
// would give about 1.7e-44.
inline constexpr auto sim_hour = i32<kId>(kFields, "sim_hour");
inline constexpr auto sim_minute = i32<kId>(kFields, "sim_minute");
inline constexpr auto sim_second = i32<kId>(kFields, "sim_second");
inline constexpr auto sim_height_agl = f32<kId>(kFields, "sim_height_agl");
inline constexpr auto sim_vertical_speed = f32<kId>(kFields, "sim_vertical_speed");
inline constexpr auto sim_wind_speed = f32<kId>(kFields, "sim_wind_speed");
inline constexpr auto sim_wind_direction = f32<kId>(kFields, "sim_wind_direction");
inline constexpr auto sim_pitch = f32<kId>(kFields, "sim_pitch");
inline constexpr auto sim_fuel_flow = f32<kId>(kFields, "sim_fuel_flow");
// Lies apart from the other clock words, between two floats, so the four cannot be read as one
// run.
inline constexpr auto sim_day = i32<kId>(kFields, "sim_day");
inline constexpr auto sim_temperature = f32<kId>(kFields, "sim_temperature");

// Catches what the tiling check lets through, such as the names of hour and minute swapped.
static_assert(sim_hour.offset == 52 && sim_minute.offset == 56 && sim_second.offset == 60 && sim_day.offset == 88);
static_assert(sim_height_agl.offset == 64 && sim_temperature.offset == 92);

}  // namespace blocks::fs2k
