#pragma once
// Where the aft pedestal's gauges sit in its window (740 x 552), laid out
// as the aircraft's console seen from above, forward at the top: the link
// to the control stand across the forward end, the trim panel in the
// middle behind the levers, the captain's radios (COM 1, ADF) and audio
// panel on the left, the first officer's (COM 2, transponder) on the right
// under the window's close mark.  The pedestal picture draws a mounting
// rail and cut-out behind each gauge, a blanking plate on the free places
// and the links' marks; the panel configuration places the gauges on the
// same boxes (a test holds the two together).  A box is the gauge's width
// by its picture's height.
//
// The window's picture is the lining backdrop LVNL, whose pictures (24200
// by day, 24210 lit) hold the pedestal 1:1 in the part the approach view
// keeps under its own picture AVNL: the window places LVNL so that this
// part fills it, and the overhead takes its plain lining from the strip
// left of it.

#include "content/pictures/main_panel_layout.h"

namespace pedestal {

using Box = main_panel::Box;

inline constexpr int kWidth = 740, kHeight = 552;
// Where the pedestal lies in the backdrop pictures: under AVNL's box in
// the approach view.
inline constexpr int kAtlasX = main_panel::kApproachPicture.x, kAtlasY = main_panel::kApproachPicture.y;
static_assert(kWidth <= main_panel::kApproachPicture.w && kHeight <= main_panel::kApproachPicture.h,
              "the pedestal lies within the part of the backdrop the approach view covers");

inline constexpr Box kGauges[] = {
    // The window's links: back to the control stand, and close.
    {"CST3", 5, 0, 730, 88},
    {"APDC", 652, 96, 78, 30},
    // Captain's side.
    {"CMM1", 10, 96, 137, 150},
    {"ADF", 173, 96, 137, 150},
    {"AUDP", 10, 256, 300, 200},
    // The trim panel.
    {"TRMS", 325, 96, 253, 448},
    // First officer's side.
    {"CMM2", 593, 134, 137, 150},
    {"XPDR", 593, 292, 137, 150},
};

// The blanking plates on the places no unit fills.
inline constexpr Box kPlates[] = {
    {"BLANK", 10, 464, 300, 80},
    {"BLANK", 593, 450, 137, 94},
};

}  // namespace pedestal
