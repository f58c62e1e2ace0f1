// Helpers every route page shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nc {

// The plan index of the first point between the origin and the destination
// whose trimmed ident equals the trimmed `first`, else the first equal to the
// trimmed `second`, else the point count (an insertion there goes before the
// destination).  Exact comparison, letter case included; a text of NULs
// matches nothing.
std::int16_t find_waypoint_index(std::string_view first, std::string_view second);
// The same among the points still to fly: from the active point on.  The
// LEGS rows show only these, so a row's ident names one of them, never a fix
// of the same name the aircraft has passed.
std::int16_t find_waypoint_index_ahead(std::string_view first, std::string_view second);

// True when a point between the origin and the destination carries `ident`.
bool plan_has_waypoint(std::string_view ident);

// A stored text as shown: NULs read as blanks, then trimmed.
std::string shown_text(std::string_view stored);

}  // namespace nc
