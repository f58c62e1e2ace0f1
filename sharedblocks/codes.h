// The values the two programs signal each other with.
#pragma once

#include <cstdint>

namespace blocks {

// fltplan_change, panel_change and perf_change.
namespace change_code {
inline constexpr std::int32_t kAcknowledged = 1;    // the gauge took the change (also the runway picks)
inline constexpr std::int32_t kByNavcomputer = 2;   // Navcomputer wrote the block
inline constexpr std::int32_t kByGauge = 3;         // the gauge wrote the block: re-read it
inline constexpr std::int32_t kReloadAutopilot = 99;   // perf_change: re-read the autopilot parameters
inline constexpr std::int32_t kWriteDefaults = 7777;   // current_point: rewrite every default
inline constexpr std::int32_t kGaugeClosing = 99999;   // fltplan_change: Navcomputer must end
}  // namespace change_code

// FM_Panel fmc_visible: the pop-up window state.
namespace fmc_visible {
inline constexpr std::int32_t kNone = 0;          // gauge: pop-up destroyed / default; Navcomputer: plan loaded undocked
inline constexpr std::int32_t kShown = 1;         // Navcomputer
inline constexpr std::int32_t kStarted = 2;       // gauge: program started
inline constexpr std::int32_t kUndocked = 4;      // Navcomputer: undocked, also at its end
inline constexpr std::int32_t kDockRequest = 5;   // Navcomputer: asks for the pop-up
inline constexpr std::int32_t kPopupCreated = 6;  // gauge: dock now
inline constexpr std::int32_t kHidden = 7;        // Navcomputer
inline constexpr std::int32_t kHide = 8;          // gauge
inline constexpr std::int32_t kShow = 9;          // gauge

constexpr bool known(std::int32_t v) { return v == 0 || v == 1 || v == 2 || (v >= 4 && v <= 9); }
}  // namespace fmc_visible

}  // namespace blocks
