#pragma once
// The autopilot's advisory display on the APLT gauge: selected altitude,
// approach category, one message, the armed modes and the active lateral
// and vertical modes, drawn at every pre-draw of APLT.  The draw also makes
// the altitude capture (IAS or vertical speed to altitude hold) and clears
// the armed lateral and vertical modes once their capture has begun.

#include <cstdint>

#include "platform/gfx/canvas.h"
#include "platform/panel/panel.h"

namespace gp {

// The tooltip text of APLT's NAV hot spot, kept up to date at pre-update.
inline constexpr int kAplNavTooltipSize = 41;
extern char aplt_nav_tooltip[kAplNavTooltipSize];

// The APLT gauge callback: 6 the tooltip, 10 the display on the gauge's
// drawable element (the first child of its background).
void aplt_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

// Draws one frame into the element's surface and clears bit 31 of its image
// flags; an element without a surface draws nothing.
void aplt_draw_display(panel::ElementHeader* element);
// The same frame on a canvas the caller made, for a bitmap of width x height.
void adu_draw_on(gfx::Canvas& canvas, std::int32_t width, std::int32_t height);

// The frame: 120 x 53 units.
inline constexpr float kAduWidth = 120.0f;
inline constexpr float kAduHeight = 53.0f;

inline constexpr std::uint32_t kAduBackground = 0xFF1E1E1E;
inline constexpr std::uint32_t kAduLabel = 0xFFDCDCDC;
inline constexpr std::uint32_t kAduMessage = 0xFFD2691E;
inline constexpr std::uint32_t kAduActive = 0xFF32CD32;

}  // namespace gp
