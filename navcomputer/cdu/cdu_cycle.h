// The main cycle's periodic procedures by name, in the order the cycle runs
// them (a procedure not registered yet does nothing), the return of the
// keyboard focus to the simulator, and the tutorial time-out timer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/winsys/windows.h"

namespace nc {

// Installs a periodic procedure ("update_eta", "update_Hold_Checks", ...);
// an empty function removes it.
void register_update(std::string_view name, std::function<void()> procedure);
// Runs one by name; false when none is registered.
bool run_update(std::string_view name);

// The named steps of the linked cycle, in order.
std::span<const std::string_view> updates_after_read();   // inside update_Current_Info
std::span<const std::string_view> updates_after_check();  // after update_Check_FileMaps
// While the simulator clock runs: update_eta; dist_time_climb when the
// target altitude lies above the aircraft; update_fix_intersections on FIX
// INFO or distance_time_crz on CRZ; update_find_if_hold,
// update_check_for_tod_warning.  update_Message_Flag follows the cycle's
// panel re-send.
void run_updates_while_running();
// The cycle's first step: while docked, at the armed second, when the CDU
// form, its picture, the pop-up or the simulator window has the keyboard
// focus, the simulator window (found anew) gets it.
void run_focus_return();
inline constexpr std::string_view kOptimumAltitudeUpdate = "update_Calc_Optimum_and_Trip_Altitude";

// Gives the frame's cycle hooks that are still empty the named sequences,
// and notes in each cycle whether it ran linked.
void install_cycle_updates();
// Called at the end of each cycle (before its frame): the cycle's link
// state becomes the one the lamps show until the next cycle.
void end_of_cycle();
// All five blocks were linked in the last cycle.
bool linked_in_last_cycle();

// The return of the keyboard focus to the simulator while docked.
struct FocusReturn {
  std::int16_t focus_second = 0;
  bool focus_armed = false;
  // The focus goes back `focus_time` seconds (2..30) after `now_second`.
  void arm(int now_second, int focus_time);
  // The cycle's step: when docked and armed and the clock is at the second,
  // and one of `own` windows has the focus, the simulator window gets it.
  // Stays armed, so the return repeats once a minute.
  void step(int now_second, bool docked, ws::HWND focus, std::span<const ws::HWND> own, ws::HWND sim_window,
            const std::function<void(ws::HWND)>& set_focus) const;
};
FocusReturn& focus_return();
// Arms the focus return from the clock and the FocusTime setting.
void arm_focus_return();

// tut_timer: 45 s, enabled while a tutorial runs.  The first tick after it
// was disarmed only arms the time-out; the next one ends the tutorial and
// shows the end-of-tutorial overlay.  A restart does not disarm it.
class TutorialTimer {
 public:
  static constexpr int kIntervalMs = 45000;
  TutorialTimer() = default;
  TutorialTimer(const TutorialTimer&) = delete;
  TutorialTimer& operator=(const TutorialTimer&) = delete;
  ~TutorialTimer() { stop(); }
  // Enables (or restarts) the count without a window timer.
  void start() { enabled_ = true; }
  // Enables or restarts it on a window-system timer of 45 s.
  void start(std::function<void()> show_end_overlay);
  void stop();
  bool enabled() const { return enabled_; }
  bool armed() const { return armed_; }
  // One tick; `show_end_overlay` shows the end-of-tutorial picture.
  void tick(const std::function<void()>& show_end_overlay);

 private:
  bool enabled_ = false;
  bool armed_ = false;
  ws::UINT_PTR timer_id_ = 0;
};
TutorialTimer& tutorial_timer();

}  // namespace nc
