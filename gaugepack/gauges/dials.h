#pragma once
// Needle calibrations of the main-panel instruments: for each dial its
// centre and the face points that the needle's tip passes at given values.
// The gauges build their needles' nonlinearity tables from these, and the
// picture generator draws the scale marks of the faces at the same points,
// so a needle always points at the mark of its value.
//
// Plain data: a point with a label is a scale mark (an empty label a mark
// without number); points without one only shape the needle's travel.

#include <cstddef>
#include <span>
#include <string_view>

namespace gp::dials {

struct Point {
  int x;
  int y;
  double value;
  const char* label;  // null: no mark
};

// A scale mark at a value between the points (where the needle points at
// that value).
struct Mark {
  double value;
  const char* label;
};

struct Dial {
  const char* name;
  int cx;
  int cy;
  std::span<const Point> points;
  double major_step;  // > 0: numbered marks at every multiple (in place of the points' labels)
  double minor_step;  // > 0: small marks at every multiple between the first and last mark
  std::span<const Mark> marks = {};  // not empty: the scale's marks, in place of the points' labels
};

// Needle pictures point right from their rotation centre (ref_x, ref_y).
struct NeedleShape {
  int id;
  int width;
  int height;
  int ref_x;
  int ref_y;
};

// ------------------------------------------------------------ airspeed
inline constexpr Point kAsi[] = {
    {58, 14, 0, nullptr}, {58, 14, 60, "60"},   {105, 61, 120, "120"}, {82, 101, 160, "160"}, {26, 94, 210, "210"},
    {13, 52, 250, "250"}, {18, 39, 300, "300"}, {24, 31, 350, ""},  {32, 23, 400, "400"},  {32, 23, 999, nullptr}};
inline constexpr Point kSasi[] = {{27, 6, 0, nullptr},  {27, 6, 60, "6"},     {49, 28, 120, "12"}, {16, 47, 200, "20"},
                                  {5, 35, 230, ""},     {5, 24, 250, ""},  {7, 18, 300, "30"},  {14, 10, 400, ""},
                                  {14, 10, 999, nullptr}};
// ------------------------------------------------------------ altitude (one turn per 1000 ft)
inline constexpr Point kAlt[] = {{60, 13, 0, "0"}, {60, 108, 5, "5"}, {60, 13, 10, nullptr}};
inline constexpr Point kSalt[] = {{27, 5, 0, "0"}, {27, 48, 5, "5"}, {27, 5, 10, nullptr}};
// ------------------------------------------------------------ engine 1 (left and right dials)
inline constexpr Point kTorqueL[] = {{12, 34, -9, nullptr}, {12, 34, 0, "0"}, {27, 15, 0.6, "6"}, {38, 15, 0.8, "8"},
                                     {46, 23, 1.0, "10"},   {43, 38, 1.2, "12"}, {43, 38, 9, nullptr}};
inline constexpr Point kTorqueR[] = {{75, 34, -9, nullptr}, {75, 34, 0, "0"}, {90, 15, 0.6, "6"}, {100, 15, 0.8, "8"},
                                     {108, 23, 1.0, "10"},  {106, 38, 1.2, "12"}, {106, 38, 9, nullptr}};
inline constexpr Point kNpL[] = {{12, 99, -9, nullptr}, {12, 99, 0, "0"},   {28, 79, 0.6, "6"}, {33, 79, 0.7, ""},
                                 {38, 80, 0.8, "8"},    {44, 89, 1.0, "10"}, {44, 101, 1.2, "12"}, {44, 101, 9, nullptr}};
inline constexpr Point kNpR[] = {{75, 99, -9, nullptr}, {75, 99, 0, "0"},    {91, 79, 0.6, "6"}, {96, 79, 0.7, ""},
                                 {101, 80, 0.8, "8"},   {109, 89, 1.0, "10"}, {109, 101, 1.2, "12"}, {109, 101, 9, nullptr}};
inline constexpr Point kIttL[] = {{13, 163, 0, nullptr}, {13, 163, 492, "0"}, {29, 142, 1752, "7"}, {46, 158, 2292, "10"},
                                  {46, 164, 2652, "12"}, {46, 164, 9999, nullptr}};
inline constexpr Point kIttR[] = {{75, 163, 0, nullptr}, {75, 163, 492, "0"}, {91, 142, 1752, "7"}, {109, 158, 2292, "10"},
                                  {109, 164, 2652, "12"}, {109, 164, 9999, nullptr}};
inline constexpr Point kGgL[] = {{13, 225, 0, "0"}, {28, 204, 60, "6"}, {45, 216, 100, "10"}, {44, 226, 120, "12"},
                                 {44, 226, 999, nullptr}};
inline constexpr Point kGgR[] = {{74, 225, 0, "0"}, {91, 204, 60, "6"}, {107, 216, 100, "10"}, {107, 226, 120, "12"},
                                 {107, 226, 999, nullptr}};
// ------------------------------------------------------------ engine 2
inline constexpr Point kFuelFlowL[] = {{71, 34, 0, "0"}, {87, 15, 661, "3"}, {103, 34, 1322, "6"}, {103, 34, 9999, nullptr}};
inline constexpr Point kFuelFlowR[] = {{133, 34, 0, "0"}, {149, 15, 661, "3"}, {165, 34, 1322, "6"}, {165, 34, 9999, nullptr}};
inline constexpr Point kOilTempL[] = {{35, 15, 16384, nullptr}, {35, 15, 13000, "140"}, {38, 17, 10000, ""},
                                      {43, 22, 3745, "45"},     {43, 27, 2809, ""},      {43, 30, 1872, ""},
                                      {43, 33, 0, "0"}};
inline constexpr Point kOilTempR[] = {{219, 15, 16384, nullptr}, {219, 15, 13000, "140"}, {222, 17, 10000, ""},
                                      {225, 22, 3745, "45"},      {226, 27, 2809, ""},      {227, 30, 1872, ""},
                                      {227, 33, 0, "0"}};
inline constexpr Point kOilPressL[] = {{13, 31, 0, "0"}, {13, 24, 40, "40"}, {19, 16, 60, ""}, {25, 14, 80, ""},
                                       {25, 14, 999, nullptr}};
inline constexpr Point kOilPressR[] = {{197, 31, 0, "0"}, {197, 25, 40, "40"}, {201, 19, 60, ""}, {209, 14, 80, ""},
                                       {209, 14, 999, nullptr}};
// ------------------------------------------------------------ flaps (three scales)
// Each scale is marked at the positions the model's flap lever stops at
// (the flap calls' positions): on the 42-300 the lever's 15 and 30 lie at
// 5461 and 10922, between the points its needle is shaped by.
inline constexpr Point kFlap72[] = {{35, 21, 0, "0"}, {33, 33, 8192, "15"}, {27, 34, 16384, "30"}};
inline constexpr Point kFlap423[] = {{35, 21, 0, nullptr}, {33, 28, 6144, nullptr}, {31, 32, 12288, nullptr}, {27, 34, 16384, nullptr}};
inline constexpr Mark kFlap423Marks[] = {{0, "0"}, {5461, "15"}, {10922, "30"}, {16384, "45"}};
inline constexpr Point kFlap425[] = {{35, 21, 0, "0"}, {33, 28, 7021, "15"}, {31, 32, 11702, "25"}, {27, 34, 16384, "35"}};
// ------------------------------------------------------------ trims, brakes, clock
inline constexpr Point kTrimLow[] = {{12, 41, -0.174533, ""}, {19, 43, 0, "0"}, {25, 41, 0.174533, ""}};
inline constexpr Point kTrimHigh[] = {{12, 19, -0.174533, ""}, {10, 14, 0, "0"}, {11, 7, 0.174533, ""}};
inline constexpr Point kBrakeAcc[] = {{45, 21, 4, "4"}, {19, 20, 0, "0"}};
inline constexpr Point kBrakeRight[] = {{35, 46, 0, "0"}, {53, 28, 4, "4"}};
inline constexpr Point kBrakeLeft[] = {{11, 28, 4, "4"}, {29, 46, 0, "0"}};
inline constexpr Point kClockHours[] = {{35, 17, 0, nullptr}, {36, 60, 6, nullptr}, {35, 17, 12, nullptr},
                                        {36, 60, 18, nullptr}, {35, 17, 24, nullptr}};
inline constexpr Point kClockMinutes[] = {{35, 17, 0, nullptr}, {36, 60, 30, nullptr}, {35, 17, 60, nullptr}};

inline constexpr Dial kDials[] = {
    {"asi", 59, 61, kAsi, 0, 10},
    {"sasi", 27, 28, kSasi, 0, 20},
    {"alt", 60, 62, kAlt, 1, 0.2},
    {"salt", 27, 27, kSalt, 1, 0.5},
    {"tq_l", 29, 31, kTorqueL, 0, 0.1},
    {"tq_r", 91, 31, kTorqueR, 0, 0.1},
    {"np_l", 29, 94, kNpL, 0, 0.1},
    {"np_r", 91, 94, kNpR, 0, 0.1},
    {"itt_l", 29, 158, kIttL, 0, 0},
    {"itt_r", 91, 158, kIttR, 0, 0},
    {"gg_l", 29, 221, kGgL, 0, 10},
    {"gg_r", 91, 221, kGgR, 0, 10},
    {"ff_l", 88, 32, kFuelFlowL, 0, 0},
    {"ff_r", 151, 32, kFuelFlowR, 0, 0},
    {"oilt_l", 29, 32, kOilTempL, 0, 0},
    {"oilt_r", 213, 32, kOilTempR, 0, 0},
    {"oilp_l", 29, 32, kOilPressL, 0, 0},
    {"oilp_r", 213, 32, kOilPressR, 0, 0},
    {"flap72", 18, 23, kFlap72, 0, 0},
    {"flap423", 18, 23, kFlap423, 0, 0, kFlap423Marks},
    {"flap425", 18, 23, kFlap425, 0, 0},
    {"trim_low", 19, 36, kTrimLow, 0, 0},
    {"trim_high", 19, 14, kTrimHigh, 0, 0},
    {"brk_acc", 32, 7, kBrakeAcc, 0, 1},
    {"brk_right", 54, 47, kBrakeRight, 0, 1},
    {"brk_left", 10, 47, kBrakeLeft, 0, 1},
    {"clock_h", 35, 39, kClockHours, 0, 0},
    {"clock_m", 35, 39, kClockMinutes, 0, 0},
};

constexpr const Dial* find_dial(std::string_view name) {
  for (const Dial& d : kDials)
    if (name == d.name) return &d;
  return nullptr;
}

// ------------------------------------------------------------ needle pictures
inline constexpr NeedleShape kNeedles[] = {
    {1135, 56, 7, 10, 3},  // airspeed pointer
    {1140, 52, 5, 4, 2},   // maximum-speed pointer
    {1110, 50, 9, 0, 4},   // orange bug
    {1115, 50, 9, 0, 4},   // yellow bug
    {1120, 50, 9, 0, 4},   // white bug
    {1125, 50, 9, 0, 4},   // red bug
    {1130, 50, 9, 0, 4},   // green bug
    {1170, 56, 7, 10, 3},  // altimeter hundreds pointer
    {1385, 27, 5, 5, 2},   // standby altimeter pointer
    {1400, 27, 5, 5, 2},   // standby airspeed pointer
    {1195, 20, 3, 3, 1},   // engine dials
    {1205, 19, 7, 0, 3},   // power-management target bug
    {1200, 19, 7, 0, 3},   // manual torque bug
    {1215, 19, 3, 3, 1},   // oil and fuel-flow dials
    {1235, 19, 3, 3, 1},   // flap pointer
    {1425, 10, 3, 2, 1},   // yaw trim
    {1430, 10, 3, 2, 1},   // roll trim
    {1440, 21, 3, 3, 1},   // brake pressures
    {1335, 18, 5, 4, 2},   // hour hand
    {1340, 25, 3, 4, 1},   // minute hand
    {1345, 26, 1, 4, 0},   // second hand
    {1310, 88, 5, 44, 2},  // RMI first needle
    {1315, 88, 7, 44, 3},  // RMI second needle
};

constexpr const NeedleShape* find_needle(int id) {
  for (const NeedleShape& n : kNeedles)
    if (n.id == id) return &n;
  return nullptr;
}

}  // namespace gp::dials
