#pragma once
// The master system gauge MSYS: the connect, post-install, pre-update,
// pre-kill and disconnect sequences, and the 100 ms systems timer.

#include <cstdint>

#include "gaugepack/core/host.h"
#include "platform/panel/panel.h"

namespace gp {

// Gauge service numbers the module acts on, as the panel interface defines them.
inline constexpr std::int32_t kServicePostInstall = panel::kPostInstall;
inline constexpr std::int32_t kServicePostInitialize = panel::kPostInitialize;
inline constexpr std::int32_t kServicePreUpdate = panel::kPreUpdate;
inline constexpr std::int32_t kServicePostUpdate = panel::kPostUpdate;
inline constexpr std::int32_t kServicePreDraw = panel::kPreDraw;
inline constexpr std::int32_t kServicePreKill = panel::kPreKill;
inline constexpr std::int32_t kServiceConnect = panel::kConnect;
inline constexpr std::int32_t kServiceDisconnect = panel::kDisconnect;
inline constexpr std::int32_t kServicePanelOpen = panel::kPanelOpen;
inline constexpr std::int32_t kServicePanelClose = panel::kPanelClose;

inline constexpr std::uintptr_t kSystemsTimerId = 0x47110815;
inline constexpr std::uint32_t kSystemsTimerPeriodMs = 100;
inline constexpr const char* kSimMainWindowClass = "FS98MAIN";
inline constexpr double kSimWeightToKg = 0.45359908191545817;
inline constexpr std::uint32_t kGpwsPauseFrames = 45;

struct MsysGlobals {
  bool connected = false;  // set at the first connect, never cleared
  WindowHandle sim_main_window = 0;
  std::uintptr_t resource_module = 0;
  bool levers_pending = false;
  double fuel_weight_per_unit_kg = 0.0;
  std::uintptr_t gdiplus_token = 0;
  bool gpws_pause_active = false;
  std::uint32_t gpws_pause_length = 0;
  std::uint32_t gpws_pause_count = 0;
  std::uint32_t gpws_pause_tick = 0;
};

extern MsysGlobals msys;

// Starts a GPWS pause of 45 counted frames (called by the GPWS step).
void gpws_pause_start();

// One service of the MSYS gauge; parameter is the gauge's parameter string.
void msys_service(std::int32_t service, std::uintptr_t extra, const char* parameter);

void msys_timer_proc(WindowHandle window, std::uint32_t message, std::uintptr_t id, std::uint32_t time);

}  // namespace gp
