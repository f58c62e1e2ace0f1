// The 500 ms main cycle's work with the blocks: keeping the link alive,
// reading the blocks, answering the gauge's change codes, and draining the
// change queue into the blocks.
#pragma once

#include <cstdint>
#include <functional>

#include "navcomputer/link/link.h"
#include "navcomputer/core/frame_globals.h"

namespace nc {

class MainCycle {
 public:
  // `shut_down` is called when the gauge announces its end (99999).
  MainCycle(GaugeLink& link, std::function<void()> shut_down) : link_(link), shut_down_(std::move(shut_down)) {}

  // One tick of the cycle timer.
  void tick();

  void update_Current_Info();
  void update_Check_FileMaps();
  void update_Read_FileMaps();
  void update_Write_FileMaps();
  // True while the simulator clock runs (its second changed within the
  // last five cycles).
  bool second_checker();

  std::int16_t reload_countdown = -1;
  bool fmc_moved_current_point = false;
  bool& descent_capture_requested = g_frame.descent_capture_armed;
  std::int16_t previous_current_point = 0;
  // Set by the route clearing with the FM_Panel values to send again in the
  // third cycle after it.
  bool panel_resend_pending = false;
  std::int16_t panel_resend_fmc_visible = 0, panel_resend_lts = 0;
  std::size_t full_reads() const { return full_reads_; }
  // The simulator-clock watch of second_checker (saved with the plans).
  std::int16_t& clock_stall_count() { return clock_stall_count_; }
  std::int16_t& last_sim_second() { return last_sim_second_; }

 private:
  GaugeLink& link_;
  std::function<void()> shut_down_;
  std::int16_t clock_stall_count_ = 0;
  std::int16_t last_sim_second_ = 0;
  std::int16_t resend_wait_ = 0;

  void panel_resend();
  std::size_t full_reads_ = 0;
};

}  // namespace nc
