#include "navcomputer/route/holds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/active_holds.h"

namespace nc {

std::array<HoldRecord, kHoldRecords> g_holds{};
std::int16_t g_hold_count = 0;
std::int16_t g_current_hold_index = 0;

namespace {

std::string g_removal_fix;  // trimmed fix of the hold whose removal waits

static_assert(packed::size_of<HoldRecord> == kHoldRecordFileSize);

std::size_t count_in_use() { return static_cast<std::size_t>(std::clamp<int>(g_hold_count, 0, kHoldRecords)); }

// Removes record k: the later ones move down, the last slot is zeroed.
void remove_record(std::size_t k) {
  const std::size_t n = count_in_use();
  if (rt::trim(g_holds[k].hold_fix.view()) == g_removal_fix) g_removal_fix.clear();
  for (std::size_t j = k; j + 1 < kHoldRecords; ++j) g_holds[j] = g_holds[j + 1];
  g_holds[kHoldRecords - 1] = HoldRecord{};
  g_hold_count = static_cast<std::int16_t>(n - 1);
}

std::int32_t round_speed(float speed) {
  const double r = std::nearbyint(static_cast<double>(speed));
  return std::isfinite(r) && std::fabs(r) < 2.0e9 ? static_cast<std::int32_t>(r) : 0;
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

float hold_true_inbound(const HoldRecord& hold) {
  if (!std::isfinite(hold.inbd_crs)) return 0.0f;
  double c = static_cast<double>(hold.inbd_crs) + read_magvar(nav_database(), hold.fix_lat, hold.fix_lon);
  c = std::fmod(c, 360.0);
  if (c < 0) c += 360.0;
  return static_cast<float>(c);
}

std::array<std::byte, kHoldRecordFileSize> pack(const HoldRecord& hold) {
  std::array<std::byte, kHoldRecordFileSize> out{};
  packed::Writer w(out);
  w(hold);
  return out;
}

HoldRecord unpack_hold_record(std::span<const std::byte, kHoldRecordFileSize> bytes) {
  HoldRecord h;
  packed::Reader r(bytes);
  r(h);
  return h;
}

std::span<HoldRecord> holds_in_use() { return std::span<HoldRecord>(g_holds.data(), count_in_use()); }

void renumber_holds_after_insert(std::int16_t p) {
  for (HoldRecord& h : holds_in_use())
    if (h.plan_index >= p) ++h.plan_index;
}

int remove_holds_at_point(std::int16_t p) {
  int removed = 0;
  for (std::size_t k = 0; k < count_in_use();) {
    if (g_holds[k].plan_index == p) {
      remove_record(k);
      ++removed;
    } else {
      ++k;
    }
  }
  for (HoldRecord& h : holds_in_use())
    if (h.plan_index > p) --h.plan_index;
  return removed;
}

void renumber_holds_after_merge(std::int16_t first, std::int16_t last) {
  bool removed = false;
  for (std::size_t k = 0; k < count_in_use();) {
    HoldRecord& h = g_holds[k];
    if (h.plan_index > first && h.plan_index < last) {
      remove_record(k);
      removed = true;
      continue;
    }
    if (h.plan_index == last)
      h.plan_index = first;
    else if (h.plan_index > last)
      h.plan_index = static_cast<std::int16_t>(h.plan_index - (last - first));
    ++k;
  }
  if (removed) g_flags.holds_exist = g_hold_count >= 1 ? kTrue : kFalse;
}

void delete_hold(std::string_view fix) {
  const std::string_view wanted = rt::trim(fix);
  for (std::size_t k = 0; k < count_in_use();) {
    if (rt::trim(g_holds[k].hold_fix.view()) == wanted) {
      remove_record(k);
    } else {
      ++k;
    }
  }
  send_holds();
  g_flags.holds_exist = g_hold_count >= 1 ? kTrue : kFalse;
}

void delete_unexecuted_hold(std::size_t k) {
  if (k >= count_in_use() || g_holds[k].executed != 0) return;
  const std::string removal = g_removal_fix;
  remove_record(k);
  g_removal_fix = removal;
  send_holds();
  g_flags.holds_exist = g_hold_count >= 1 ? kTrue : kFalse;
}

void send_holds() {
  export_hold_points();
  add_change("FLTP", "num_hold_pt");
  add_change("FLTP", "hold_pt");
  g_change_export.set(blocks::change::fltplan_change, 2);
  add_change("CHNG", "fltplan_change");
}

std::optional<std::int16_t> request_hold_removal(std::string_view fix) {
  const std::string_view wanted = rt::trim(fix);
  for (std::size_t k = 0; k < count_in_use(); ++k) {
    const HoldRecord& h = g_holds[k];
    if (rt::trim(h.hold_fix.view()) != wanted) continue;
    if (h.executed == 0) return std::nullopt;
    g_removal_fix = std::string(wanted);
    return static_cast<std::int16_t>(k);
  }
  return std::nullopt;
}

bool hold_removal_pending(const HoldRecord& hold) {
  return !g_removal_fix.empty() && hold.executed != 0 && rt::trim(hold.hold_fix.view()) == g_removal_fix;
}

void cancel_hold_removal(std::string_view fix) {
  if (fix.empty() || rt::trim(fix) == g_removal_fix) g_removal_fix.clear();
}

bool keep_hold_within_descent_limits(HoldRecord& hold) {
  bool moved = false;
  const auto within = [&moved](float& v) {
    if (!(v > 0)) return;
    const float before = v;
    if (g_fmc.max_des_spd > 0) v = std::min(v, static_cast<float>(g_fmc.max_des_spd));
    if (g_fmc.min_des_spd > 0) v = std::max(v, static_cast<float>(g_fmc.min_des_spd));
    moved = moved || v != before;
  };
  within(hold.tgt_spd);
  within(hold.best_speed);
  return moved;
}

void export_hold_points() {
  namespace fp = blocks::flight_plan;
  auto& x = g_flight_plan_export;
  // While a modification waits the gauge keeps the active route's holds.
  const std::span<const HoldRecord> flown = flown_holds();
  for (std::size_t k = 0; k < flown.size(); ++k) {
    const HoldRecord& h = flown[k];
    const auto r = fp::hold_pt(k);
    const float lat[4] = {h.fix_lat, h.c1_lat, h.c2_lat, h.c3_lat};
    const float lon[4] = {h.fix_lon, h.c1_lon, h.c2_lon, h.c3_lon};
    for (std::size_t c = 0; c < 4; ++c) {
      x.set(r.corner_lat[c], finite_or_zero(lat[c]));
      x.set(r.corner_lon[c], finite_or_zero(lon[c]));
    }
    x.set(r.inbound_course, hold_true_inbound(h));
    x.set(r.turn_dir, h.turn_dir == "R" ? 0 : 1);
    x.set(r.speed, round_speed(h.tgt_spd));
    x.set(r.entry_last, h.entry_last);
    for (std::size_t g = 0; g < 3; ++g) {
      x.set(r.guide_lat[g], finite_or_zero(h.guide_pts[g]));
      x.set(r.guide_lon[g], finite_or_zero(h.guide_pts[3 + g]));
    }
    // Only the entry points in use travel; a record read from a file may
    // hold any value, so the last index is kept inside the six points.
    const float last = std::isfinite(h.entry_last) ? std::clamp(h.entry_last, -1.0f, 5.0f) : -1.0f;
    for (int e = 0; e <= static_cast<int>(last); ++e) {
      x.set(r.entry_lat[static_cast<std::size_t>(e)], finite_or_zero(h.entry_lat[static_cast<std::size_t>(e)]));
      x.set(r.entry_lon[static_cast<std::size_t>(e)], finite_or_zero(h.entry_lon[static_cast<std::size_t>(e)]));
    }
  }
}

std::int32_t round_hold_altitude(std::int32_t altitude) {
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(altitude) / 1000.0)) * 1000;
}

}  // namespace nc
