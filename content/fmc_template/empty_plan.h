// The empty plan, the FMC state that a full route clear returns to, as the
// bytes of a saved-plan file.
#pragma once

#include <string>

namespace content {

// Puts the program's globals into their start state (no route, no holds,
// every entry at its start value, the gauge's block defaults as the read
// copies of the blocks) and returns that state packed as a plan file.
std::string empty_plan_image();

}  // namespace content
