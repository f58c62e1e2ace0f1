#pragma once
// The simulator's own tooltip texts, by the help id a gauge gives a mouse
// area: shown where the area has no tooltip text of its own.
#include <cstdint>
#include <string_view>

namespace simhost {

// The text of a help id; empty for an id the simulator does not know.
std::string_view help_text(std::int32_t help_id);

}  // namespace simhost
