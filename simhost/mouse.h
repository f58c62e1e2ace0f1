#pragma once
// Hit-testing of a gauge's nested MOUSERECT areas and the tooltip of the
// area under a point.  Points are in gauge pixels; boxes of hot spots and
// areas are relative to their enclosing area; a box of 0 x 0 stands for the
// whole enclosing area.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/panel/panel.h"
#include "simhost/variables.h"

namespace simhost {

struct MouseHit {
    panel::MOUSERECT* rect = nullptr;  // the hot spot
    panel::Pixbox box;                 // its box in gauge pixels
    int index = -1;                    // its index in the list
};

// The gauge's extent in gauge pixels (width, height); height 0 = unbounded.
struct GaugeExtent {
    int width = 0;
    int height = 0;
};

// The first hot spot (in list order) that contains the point and takes one
// of the events in `wanted`; nullopt when none.
std::optional<MouseHit> hit_test(panel::GAUGEHDR& gauge, GaugeExtent extent, double gx, double gy, std::uint32_t wanted);

// Every hot spot of the gauge with a mouse function, in list order, each
// with its box in gauge pixels.
std::vector<MouseHit> hot_spots(panel::GAUGEHDR& gauge, GaugeExtent extent);

struct TooltipAt {
    std::string text;     // formatted tooltip text, empty when none
    std::int32_t help_id = 0;  // help text id of the innermost area with one
    std::int32_t cursor = panel::kCursorNone;  // cursor of the hot spot under the point
};

// The tooltip of the innermost area under the point that has one (its
// arguments read from `vars`), the help id and the cursor.
TooltipAt tooltip_at(panel::GAUGEHDR& gauge, GaugeExtent extent, double gx, double gy, Variables& vars);

}  // namespace simhost
