#pragma once
// The light rule every panel lamp follows: the annunciator light test
// first (the lamp's test picture), then the lamp's power (hidden without
// it), then the lamp's own condition.  An icon's value is its picture index;
// -1 hides it and lets the unlit face show through.

#include "gaugepack/core/aircraft_state.h"
#include "platform/panel/panel.h"

namespace gp {

inline constexpr double kLampHidden = -1.0;

// The image flags of an annunciator tile, a light of its own: drawn bright
// by day and at night, with or without the panel lights.
inline constexpr std::uint32_t kTileLamp = panel::image::kTransparent | panel::image::kBright;
// The image flags of a panel lamp: drawn over the panel, dimmed with it.
inline constexpr std::uint32_t kPanelLamp = panel::image::kTransparent;
// The buses the lamps hang on: the DC essential bus, or either main DC bus.
inline bool ess() { return state.ATR_MSYS_ELEC_DC_ESS_BUS; }
inline bool either_dc_bus() { return state.ATR_MSYS_ELEC_DC_BUS_1 || state.ATR_MSYS_ELEC_DC_BUS_2; }

inline bool light_test() { return state.ATR_MSYS_LIGHTTEST; }

// The picture of a lamp: test under the light test, hidden without power,
// else `picture` while lit is true and hidden otherwise.
double lamp(bool powered, bool lit, double picture = 0.0, double test = 0.0);

// A lamp on the DC essential bus, the power of most lamps.
inline double lamp(bool lit) { return lamp(state.ATR_MSYS_ELEC_DC_ESS_BUS, lit); }

// A lamp with a picture of its own for each state: test under the light
// test, hidden without power, else whatever the condition chose (-1 hides).
double lamp_picture(bool powered, double picture, double test = 0.0);

// The callback of the lamps that only the light test lights: picture 0
// while ATR_MSYS_LIGHTTEST is set, hidden otherwise.
double light_test_only_icon(panel::ElementHeader* element);

}  // namespace gp
