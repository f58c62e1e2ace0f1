#pragma once
// The three vertical-speed indicators with TCAS: their gauge callbacks and
// the data of their faces and needle, shared with the picture generator.

#include <array>
#include <cstdint>

#include "platform/panel/panel.h"

namespace gp {

void tvsi_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void tvsia_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void tvsiz_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

// Elements 1 to 7 of TVSI and TVSIA, shown (true) or hidden for: lights
// off digital, lights on digital, lights off analogue, lights on analogue.
inline constexpr bool kTvsiFaces[7][4] = {
    {true, false, false, false},   // 3080 digital face
    {false, false, true, false},   // 3110 analogue dial
    {false, false, true, false},   // needle
    {false, true, false, false},   // 3090 digital face, lit
    {false, false, false, true},   // 3120 analogue dial, lit
    {false, false, false, true},   // needle, lit
    {true, true, false, false},    // surface 3100
};

// The vertical-speed needle: its centre, its picture and the face points it
// passes at given ft/min.
struct TvsiPoint {
  std::int32_t x, y;
  double value;
};
inline constexpr panel::Pixpoint kTvsiNeedleCentre{62, 61};
inline constexpr int kTvsiNeedlePicture = 3130;
inline constexpr panel::Pixpoint kTvsiNeedleReference{6, 4};  // rotation centre in the needle picture
inline constexpr int kTvsiNeedleWidth = 50, kTvsiNeedleHeight = 9;
inline constexpr std::array<TvsiPoint, 13> kTvsiCalibration{{
    {107, 71, -9999}, {107, 71, -6000}, {85, 102, -4000}, {47, 105, -2000}, {30, 96, -1000},
    {18, 80, -500},   {14, 61, 0},      {18, 41, 500},    {29, 25, 1000},   {47, 16, 2000},
    {85, 20, 4000},   {108, 51, 6000},  {108, 51, 9999},
}};

}  // namespace gp
