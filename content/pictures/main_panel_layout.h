#pragma once
// Where the instruments of the main panel sit, in the panel picture's
// pixels (1152 x 864): the picture draws a cut-out behind each of them and
// a labelled frame or button on each window link, and the panel
// configuration places the gauges on the same boxes (a test holds the two
// together).  A box is the gauge's width by its picture's height.  FLAP
// stands for the model's flap indicator (FLAP, F423 or F425, one size).

#include <string_view>

namespace main_panel {

struct Box {
  const char* name;
  int x, y, w, h;
};

inline constexpr int kWidth = 1152, kHeight = 864;
// The glare shield's lower edge; above it the windscreen.
inline constexpr int kGlareTop = 102, kGlareBottom = 240;

inline constexpr Box kGauges[] = {
    // Glare shield.
    {"CAUT", 10, 150, 34, 42},
    {"FDNG", 52, 138, 150, 66},
    {"ANNP", 210, 130, 47, 80},
    {"BTMP", 262, 143, 47, 54},
    {"ASKD", 316, 141, 73, 58},
    {"NAV1", 435, 126, 61, 92},
    {"APLT", 500, 106, 153, 130},
    {"NAV2", 657, 126, 61, 92},
    {"CCAS", 735, 114, 82, 116},
    {"REG", 1046, 204, 90, 22},
    // Captain.
    {"ASI", 2, 256, 121, 121},
    {"PFD", 126, 244, 178, 140},
    {"ALT", 307, 256, 120, 120},
    {"SIND", 167, 391, 97, 20},
    {"ND", 126, 418, 178, 140},
    {"TVSI", 305, 426, 126, 126},
    {"RMI", 150, 570, 123, 123},
    // Centre: standby instruments, engines, gear, flaps, trim, fuel.
    {"SADI", 433, 246, 82, 82},
    {"TAS", 433, 336, 82, 32},
    {"SALT", 433, 420, 55, 55},
    {"SASI", 433, 480, 55, 55},
    {"ENG1", 518, 242, 123, 252},
    {"PMGT", 659, 246, 54, 64},
    {"CLCK", 648, 318, 76, 78},
    {"ENG2", 458, 540, 242, 62},
    {"FLAP", 445, 612, 55, 55},
    {"TRIM", 447, 680, 52, 52},
    {"FQTY", 515, 612, 84, 30},
    {"BPRS", 580, 660, 62, 60},
    {"GEAR", 650, 610, 62, 141},
    {"FMC", 515, 760, 124, 30},
    // First officer.
    {"ALTA", 727, 256, 120, 120},
    {"PFDA", 850, 244, 178, 140},
    {"ASIA", 1030, 256, 121, 121},
    {"TVSIA", 724, 426, 126, 126},
    {"NDA", 850, 418, 178, 140},
    {"RMIA", 879, 570, 123, 123},
};

// The box of a main-panel gauge by its name; a box of size 0 for none.
constexpr Box at(std::string_view name) {
  for (const Box& b : kGauges)
    if (name == b.name) return b;
  return {"", 0, 0, 0, 0};
}

// The window links of the panel picture (MPNL's hot spots) with the legend
// the picture writes on them.
struct Link {
  const char* legend;
  int x, y, w, h;
};
inline constexpr Link kLinks[] = {
    {"CONTROL STAND", 575, 800, 148, 64}, {"PEDESTAL", 1029, 814, 123, 50},
    {"PUSH", 574, 494, 26, 22},           {"EFIS CONTROL", 735, 823, 155, 38},
    {"OVERHEAD PANEL", 630, 0, 522, 90},  {"GPS", 0, 493, 115, 172},
    {"SUN VISOR", 312, 0, 308, 102},      {"APPR VIEW", 422, 378, 58, 37},
};

// The approach view (window 53): its picture AVNL at (165, 312), 821 x
// 552, whose left 173 pixels close the view, and what an approach is flown
// by, in window pixels: the first officer's airspeed, attitude and
// altitude across the top as on the panel, the slip indicator, RMI,
// horizontal situation and vertical speed below them, and at the right
// the master warning and caution, the flap indicator (the model's own) and
// the gear lever with its lights.
inline constexpr Box kApproachPicture = {"AVNL", 165, 312, 821, 552};
inline constexpr int kApproachCloseWidth = 173;
inline constexpr Box kApproachGauges[] = {
    {"PFDA", 478, 378, 178, 140},  {"ASIA", 350, 388, 121, 121}, {"ALTA", 663, 388, 120, 120},
    {"SIND", 518, 525, 97, 20},    {"NDA", 478, 552, 178, 140},  {"RMIA", 350, 560, 123, 123},
    {"TVSIA", 660, 559, 126, 126}, {"CAUT", 806, 388, 34, 42},   {"FLAP", 795, 446, 55, 55},
    {"GEAR", 878, 388, 62, 141},
};

}  // namespace main_panel
