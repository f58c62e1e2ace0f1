#pragma once
// The display control panel (DSPP) and the two view pictures (AVNL, SUNC):
// the knob pictures and tooltip texts, for the gauge file and its tests.

#include <cstdint>
#include <span>

#include "platform/panel/panel.h"

namespace gp {

// Gauge-local knob pictures (0 to 16), not saved: the decision-height knob
// turns with every click, the ND inner knob stops at both ends.
extern std::int32_t dh_knob_turn;
extern std::int32_t nd_inner_knob;

// The picture of a dimmer knob for a brightness of 15 to 100 in steps of 5,
// kept within the knob's 17 pictures.
std::int32_t dimmer_picture(std::int32_t brightness);

// The text of a position in a tooltip's table; "---" outside it.
const char* position_text(std::span<const char* const> texts, std::int32_t position);

// DSPP: the lit face follows the panel lighting.  AVNL: its lit overlay
// likewise; the approach view is marked open from panel open to close.
void dspp_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void avnl_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

}  // namespace gp
