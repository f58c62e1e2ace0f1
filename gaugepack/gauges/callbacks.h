#pragma once
// Gauge callbacks of the panel gauges.  The lit-copy callbacks are shared by
// gauges of several panels; callbacks_default.cpp gives each a weak, empty
// definition so that every gauge file links before the callback's own file
// lands.

#include <cstdint>

#include "platform/panel/panel.h"

namespace gp {

// Lit-copy callbacks: at pre-update each shows the lit copy headed at its
// depth while the panel lights are on and hides it otherwise.
void sadi_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);  // depth 3
void asi_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);   // depth 9
void alt_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);   // depth 10
void salt_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);  // depth 6
void flap_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);  // depth 2
void clck_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);  // depth 4
void tas_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);   // nothing
// The autopilot panel's callback belongs to its advisory display.
void aplt_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

inline constexpr int kSadiLitDepth = 3;
inline constexpr int kAsiLitDepth = 9;
inline constexpr int kAltLitDepth = 10;
inline constexpr int kSaltLitDepth = 6;
inline constexpr int kFlapLitDepth = 2;
inline constexpr int kClckLitDepth = 4;

}  // namespace gp
