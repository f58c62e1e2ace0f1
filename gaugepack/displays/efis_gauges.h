#pragma once
// The six glass-display gauges: PFD, PFDA, PFDZ (primary flight display on
// the main panel, a second instance and the zoom window) and ND, NDA, NDZ
// (navigation display, the same three).

#include <cstdint>
#include <string_view>

#include "gaugepack/displays/efis_frame.h"
#include "platform/panel/panel.h"

namespace gp {

void pfd_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void pfda_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void pfdz_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void nd_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void nda_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void ndz_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

// The display record a gauge holds between its post-install and pre-kill
// (null outside that time, or for a name that is not one of the six).
DisplayUnit* efis_unit(std::string_view gauge);

// Background pictures of the two kinds of display.
inline constexpr std::int32_t kPfdPicture = 1070;
inline constexpr std::int32_t kNdPicture = 1080;

}  // namespace gp
