// The hold table: up to five holding patterns at points of the route, kept
// on their points when the route changes, and their export to the gauge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <string_view>

#include "navcomputer/route/packed_io.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

struct HoldRecord {
  rt::FixedString<7> hold_fix;
  rt::FixedString<1> turn_dir;
  float inbd_crs = 0;         // magnetic inbound course, degrees
  std::int16_t leg_time = 0;  // seconds
  float leg_dist = 0;         // NM
  float tgt_spd = 0;          // knots
  std::int32_t fix_eta = 0;   // hours x 100 + minutes
  std::int32_t unused_1 = 0;
  std::int32_t hold_avail = 0;
  float best_speed = 0;
  float fix_lat = 0, fix_lon = 0;
  float c1_lat = 0, c1_lon = 0, c2_lat = 0, c2_lon = 0, c3_lat = 0, c3_lon = 0;
  std::int16_t executed = 0;  // Booleans: true = -1
  std::int16_t in_hold = 0;
  std::int16_t plan_index = 0;  // route point of the fix
  std::int16_t unused_2 = 0;
  std::int32_t hold_alt = 0;  // feet
  std::int16_t exiting = 0;
  std::int16_t exit_armed = 0;
  std::int16_t entry_type = 0;  // 1 parallel, 2 teardrop, 3 direct
  float entry_last = 0;         // last entry-path point: 2.0 or 5.0
  std::array<float, 6> entry_lat{}, entry_lon{};
  std::array<float, 6> guide_pts{};  // latitudes 0 to 2, then longitudes 0 to 2

  template <class Self, class F>
  static constexpr void visit(Self& h, F& f) {
    f(h.hold_fix), f(h.turn_dir), f(h.inbd_crs), f(h.leg_time), f(packed::Pad{2});
    f(h.leg_dist), f(h.tgt_spd), f(h.fix_eta), f(h.unused_1), f(h.hold_avail), f(h.best_speed);
    f(h.fix_lat), f(h.fix_lon), f(h.c1_lat), f(h.c1_lon), f(h.c2_lat), f(h.c2_lon), f(h.c3_lat), f(h.c3_lon);
    f(h.executed), f(h.in_hold), f(h.plan_index), f(h.unused_2), f(h.hold_alt);
    f(h.exiting), f(h.exit_armed), f(h.entry_type), f(packed::Pad{2});
    f(h.entry_last), f(h.entry_lat), f(h.entry_lon), f(h.guide_pts);
  }
  bool operator==(const HoldRecord&) const = default;
};

inline constexpr std::size_t kHoldRecords = 5;
inline constexpr std::size_t kHoldRecordFileSize = 168;

std::array<std::byte, kHoldRecordFileSize> pack(const HoldRecord& hold);
HoldRecord unpack_hold_record(std::span<const std::byte, kHoldRecordFileSize> bytes);

// The table: hold_count records in use from slot 0; the slots above hold
// zeroed records once a hold has been deleted.
extern std::array<HoldRecord, kHoldRecords> g_holds;
extern std::int16_t g_hold_count;
extern std::int16_t g_current_hold_index;

// The records in use (hold_count clamped to 0..5).
std::span<HoldRecord> holds_in_use();

// A point was inserted at plan index p: holds at p or above move up one.
void renumber_holds_after_insert(std::int16_t p);
// The point at plan index p was deleted: every hold at p is removed, those
// above p move down one. Returns how many holds were removed.
int remove_holds_at_point(std::int16_t p);

// The points first + 1 to last were dropped by the merge of a repeated
// point (last repeats first): holds at the repeat go to the point kept,
// holds at the points between are removed, holds above move down.
void renumber_holds_after_merge(std::int16_t first, std::int16_t last);

// Removes every hold whose fix equals `fix` (compared trimmed), rebuilds
// the hold export, queues FLTP num_hold_pt, FLTP hold_pt and CHNG
// fltplan_change with 2, and sets holds_exist from the count.
void delete_hold(std::string_view fix);

// Removes record k alone (a hold not yet executed, erased on its page): an
// executed hold at the same fix stays, and so does a removal waiting for it.
// The holds are queued to the gauge as delete_hold queues them.
void delete_unexecuted_hold(std::size_t k);

// Stages every hold (export_hold_points) and queues them as delete_hold
// does: the gauge flies the holds the pages show.
void send_holds();

// A hold's removal is a modification like its creation: DEL on the LEGS
// row of an executed hold makes its removal wait for EXEC on its RTE HOLD
// page (ERASE there keeps the hold).  request_hold_removal returns the
// index of that hold, or nothing when no executed hold has the fix (a
// hold not executed yet is the caller's to delete at once).  One removal
// waits at a time; a hold removed or created at that fix ends the wait.
std::optional<std::int16_t> request_hold_removal(std::string_view fix);
bool hold_removal_pending(const HoldRecord& hold);
// Ends the wait (only the one at `fix` when a fix is named).
void cancel_hold_removal(std::string_view fix = {});

// The holding speeds kept within PERF LIMITS' descent row (a limit of 0 is
// none); true when one of them moved.
bool keep_hold_within_descent_limits(HoldRecord& hold);

// The true inbound course of a hold: its magnetic one plus the variation
// at the fix, in 0 to 360 (0 when not finite).
float hold_true_inbound(const HoldRecord& hold);

// Fills the staged hold_pt records 0 to hold_count - 1 of the flight-plan
// export from the holds; queues nothing.  The inbound course goes out
// true, as the corners are; a value that is not finite goes out as 0.
void export_hold_points();

// Hold altitude: an altitude divided by 1000, rounded half to even, times 1000.
std::int32_t round_hold_altitude(std::int32_t altitude);

}  // namespace nc
