#pragma once
// The autopilot control panel (APLT) and the power-management selector
// (PMGT): what their hot spots do, for the gauge files and their tests.

#include <cstdint>

namespace gp {

// The tooltip text of APLT's NAV hot spot: a buffer the gauge callback of
// the advisory display fills at pre-update.
inline constexpr int kApltNavTooltipSize = 41;
extern char aplt_nav_tooltip[kApltNavTooltipSize];

}  // namespace gp
