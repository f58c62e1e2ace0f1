// The page dispatch of the CDU: the table of page codes and the draw routine
// of each, registered by name by the part that draws the page (a routine not
// registered yet draws nothing), and draw_current_page.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace nc {

class CduText;

using PageRoutine = std::function<void()>;

// Installs the draw routine of that name ("draw_route_page", ...); routines
// that take an argument in the table (DEPARTURES and ARRIVALS take
// procedure_side, the selection list a copy of selection_mode) read it
// themselves.  An empty routine removes it.
void register_page_routine(std::string_view name, PageRoutine routine);
bool page_routine_registered(std::string_view name);

// The draw routine's name for a page code; empty for a blank page (5, 6, 7,
// 610 and every code not in the table).
std::string_view page_routine_name(std::int16_t page);

// The help view's title for a page code (empty: no title).
std::string_view help_title(std::int16_t page);

// The text primitives the page routines draw with (set by the renderer).
CduText& cdu_text();
void set_cdu_text(CduText* text);

// Sets the page colours on the back buffer and calls the current page's
// routine.  APPROACH REF (80) without a destination turns to INIT/REF INDEX
// (0) and draws nothing in this frame.  A page whose routine is not
// registered shows only the scratchpad line.  A run-time error inside a routine
// ends the page there; the window scale is taken again from
// `picture_height` and the fonts sized anew.
void draw_current_page(int picture_height);

}  // namespace nc
