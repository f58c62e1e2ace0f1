// The chart view's drawing: the seven point symbols, the north arrow and the
// label of the picked point, drawn in the picture's user coordinates
// (longitude to the right, latitude up) at sizes that are fractions of the
// picture's width W, so they look alike at any zoom.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "navcomputer/input/chart_view.h"

namespace nc {

void draw_vor_symbol(ChartPicture& pic, float lat, float lon, bool picked);
void draw_isc_symbol(ChartPicture& pic, float lat, float lon, bool picked);
void draw_ndb_symbol(ChartPicture& pic, float lat, float lon, bool picked);
void draw_fix_symbol(ChartPicture& pic, float lat, float lon, bool picked);
void draw_chart_vor_symbol(ChartPicture& pic, float lat, float lon, bool picked);
void draw_chart_isc_symbol(ChartPicture& pic, float lat, float lon, bool picked);
void draw_chart_ndb_symbol(ChartPicture& pic, float lat, float lon, bool picked);
void draw_north_mark(ChartPicture& pic);
void draw_chart_labels(ChartPicture& pic);

// Fills chart_symbols() with the routines above.
void install_chart_symbols();

namespace chart {

// A box in user coordinates: top > bottom (latitudes).
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// True when a route point (0 to n) or a point of the procedure shown lies
// strictly inside the box.
bool box_occupied(const Box& box);

// The four candidate boxes (top left, bottom left, top right, bottom right)
// and the one taken; -1 when the picture has no width.
std::array<Box, 4> north_mark_boxes(const ChartPicture& pic);
int north_mark_choice(const ChartPicture& pic);
std::array<Box, 4> label_boxes(const ChartPicture& pic, double width, double height);
int label_choice(const ChartPicture& pic);

// An altitude against the transition altitude: "FL" and three digits at or
// above it, else five digits.
std::string altitude_text(std::int32_t alt, std::int32_t trans_alt);
// The fourth line of the label for a constraint letter.
std::string constraint_text(std::string_view letter, std::int32_t alt1, std::int32_t alt2, std::int32_t trans_alt);
// The four lines of the label of the picked point.
std::array<std::string, 4> label_lines();

}  // namespace chart
}  // namespace nc
