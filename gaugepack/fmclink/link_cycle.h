#pragma once
// The 55 ms link cycle with Navcomputer: the change protocol as the gauge
// module keeps it, the end of a hold asked for by Navcomputer, the NAV radio
// tuning, the FMC gauge's services and the link step of the MSYS connect.

#include <cstdint>
#include <optional>

#include "gaugepack/core/host.h"
#include "platform/panel/panel.h"
#include "sharedblocks/layout.h"

namespace gp {

inline constexpr std::uintptr_t kLinkTimerId = 0x1523AA;
inline constexpr std::uint32_t kLinkTimerPeriodMs = 55;
inline constexpr std::uint32_t kKeyNav1Set = 0x100AC;
inline constexpr std::uint32_t kKeyNav2Set = 0x100AD;

struct LinkCycleState {
  std::int32_t fs2k_dirty = 0;
  std::int32_t perf_dirty = 0;
  std::int32_t panel_dirty = 0;
  std::int32_t fltplan_dirty = 0;
  std::int32_t change_pending = 0;
  std::int32_t pending_perf_code = 0;
  std::int32_t pending_panel_code = 0;
  std::int32_t pending_fltplan_code = 0;
  std::int32_t last_current_point = 0;
  std::int32_t radio_tuned = 0;
  std::int32_t sim_paused = 0;
  WindowHandle sim_main_window = 0;
  std::int32_t blocks_open = 0;
  std::int32_t defaults_written = 0;
  std::int32_t fmc_fs2002 = 0;
};

extern LinkCycleState fmc_link;

// How a writer's change of FM_Performance, FM_Panel or FM_Flight_Plan is
// announced: Navcomputer is to read the block again (3), or an
// acknowledgement only (1).  A pending 3 replaces any code below 4, a
// pending 1 only 0.
enum class ChangeKind { Reread, Acknowledge };
void raise_pending_code(std::int32_t& code, ChangeKind kind);
// Marks a block changed in this cycle: its dirty flag, change_pending and its
// pending code.  FM_FS2K only gets its dirty flag; other blocks nothing.
void fmc_mark_changed(blocks::BlockId id, ChangeKind kind);

// Values read from blocks that Navcomputer writes, checked where they are
// used as indexes: the active point (0 to 98), the number of route points
// (0 to 99) and the hold being flown (0 to 4); nullopt when out of range or
// the block is not mapped.
std::optional<int> fmc_active_point();
std::optional<int> fmc_route_point_count();
std::optional<int> fmc_active_hold();

void fmc_link_cycle();
void fmc_change_flags_step();
void fmc_hold_exit_step();
void fmc_radio_tuning_step();
void fmc_timer_proc(WindowHandle window, std::uint32_t message, std::uintptr_t id, std::uint32_t time);

// The FS2002 folder test: FS2002.exe, FS2002.cfg and stars.dat in the
// simulator's current folder.
bool fmc_detect_fs2002();

// The FMC gauge's callback.
void fmc_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

// Back to the state of a freshly loaded module (the closing road's end).
void fmc_link_reset_cycle_state();

}  // namespace gp
