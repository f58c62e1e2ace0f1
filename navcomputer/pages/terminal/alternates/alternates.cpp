// The alternates' lists, row filling, nearest search and formats.

#include "navcomputer/pages/terminal/alternates/alternates.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/fs2k.h"

namespace nc {

// Keeps two five-row tables, the pilot's alternates and the result of a nearest search, and fills
// both from the airport database. The line keys go through enter_alternate, which edits the first
// table and its count and keeps the listed rows contiguous from row 0. find_nearest_airports fills
// the second table through scan_nearest and switches nearest_mode, which makes the line keys
// refuse entries while it is non-zero. Distance and ETA come from the aircraft's position, speed
// and clock at the moment of calculation, so a row holds a snapshot that does not follow the
// aircraft by itself.
std::array<AlternateEntry, 5> alternate_list{};
std::int16_t alternate_count = 0;
std::array<AlternateEntry, 5> nearest_list{};

namespace {

// Marks a row without an airport. It exceeds any great-circle distance on Earth in nautical miles,
// so the first real distances displace it.
constexpr float kUnfilled = 99999.0f;

struct Aircraft {
  float lat, lon, ground_speed;
  std::int32_t hour, minute;
};

Aircraft aircraft() {
  namespace f = blocks::fs2k;
  const auto& b = g_read.fs2k;
  return {b.get(f::sim_latitude), b.get(f::sim_longitude), b.get(f::sim_ground_speed), b.get(f::sim_hour),
          b.get(f::sim_minute)};
}

void fill_row(AlternateEntry& row, const AirportRecord& a) {
  row.icao = a.icao.view();
  row.lat = a.lat;
  row.lon = a.lon;
  row.via = "D";
}

// Takes the position from the database record, not from the row, so the caller must pass the index
// of the airport the row shows. A negative index becomes a huge size_t and at() throws.
void calc_row_eta(AlternateEntry& row, std::int16_t airport, float fallback) {
  const auto& airports = nav_database().airports;
  const AirportRecord& a = airports.at(static_cast<std::size_t>(airport));
  const Aircraft ac = aircraft();
  row.distance = calc_dist_course(ac.lat, ac.lon, a.lat, a.lon);
  row.eta = compose_eta(row.distance, ac.ground_speed, fallback, ac.hour, ac.minute);
}

void refuse() { show_fmc_message("INVALID ENTRY"); }

// DELETE on a listed alternate: that row goes, the ones below move up.
void delete_alternate(std::size_t row) {
  // Deleting row 1 of four listed moves rows 2 to 4 into 1 to 3, blanks row 4 and lowers the count
  // to 3.
  for (std::size_t j = row; j + 1 < alternate_list.size(); ++j) alternate_list[j] = alternate_list[j + 1];
  alternate_list.back() = AlternateEntry{};
  alternate_count = static_cast<std::int16_t>(alternate_count - 1);
  g_frame.scratchpad.clear();
}

// Keys 1L-5L: alternate n (1 to 5) from the scratchpad.  A listed row is
// replaced (the others stay), the first empty row is filled, and DELETE
// removes a listed row.
void enter_alternate(int n) {
  // The count test prevents holes in the list: with two listed, 3L passes (2 < 2 is false) and 4L
  // is refused (2 < 3).
  if (g_frame.current_page != kAlternatesPage || g_fmc.nearest_mode != 0 || alternate_count < n - 1) {
    refuse();
    return;
  }
  const auto row = static_cast<std::size_t>(n - 1);
  const std::string_view typed = rt::trim(g_frame.scratchpad);
  if (typed == "DELETE") {
    // The guard above lets the first empty row through for filling, but there is nothing in it to
    // delete.
    if (n > alternate_count) return refuse();
    return delete_alternate(row);
  }
  const auto index = find_airport(nav_database(), typed);
  if (!index) {
    show_fmc_message("DATA NOT FOUND");
    return;
  }
  const bool failed = rt::run_trapped([&] {
    fill_row(alternate_list.at(row), nav_database().airports.at(static_cast<std::size_t>(*index)));
    // The count grows when the first empty row is filled; replacing row 2 of four leaves it at 4.
    if (alternate_count < n) alternate_count = static_cast<std::int16_t>(n);
    calc_alternate_eta(static_cast<std::int16_t>(*index), static_cast<std::int16_t>(row));
  }).has_value();
  if (failed) refuse();
  else g_frame.scratchpad.clear();
}

}  // namespace

float compose_eta(float distance, float ground_speed, float fallback_speed, std::int32_t hour, std::int32_t minute) {
  double v = ground_speed;
  // Written as a negated comparison so that a NaN speed takes the fallback as well.
  if (!(v > 0)) v = fallback_speed;
  // Minutes since midnight. 150 NM at a standstill with a 300 knot fallback, at 23:50, gives 30 +
  // 50 + 1380 = 1460, which wraps to 20 and returns 20, shown as 0020z.
  double total = static_cast<double>(distance) / v * 60.0 + minute + 60.0 * hour;
  if (!std::isfinite(total)) total = 0;
  // Rounding must come before the wrap: 1439.6 becomes 1440 and then 0, where the reverse order
  // would yield 2400.
  total = std::fmod(std::round(total), 1440.0);
  // fmod keeps the sign of its first operand, so a negative total is moved up into the day.
  if (total < 0) total += 1440.0;
  const double h = std::floor(total / 60.0);
  return static_cast<float>(h * 100.0 + (total - 60.0 * h));
}

std::string format_alternate_distance(float distance) {
  char buf[48];
  const double d = distance;
  // The test uses the unrounded value: 99.96 still takes this branch and prints as 100.0, while
  // 100 prints as 100.
  if (d < 100) {
    std::snprintf(buf, sizeof buf, "%.1f", d);
    std::string s = buf;
    if (s.starts_with("0.")) s.erase(0, 1);
    else if (s.starts_with("-0.")) s.erase(1, 1);
    return s;
  }
  std::snprintf(buf, sizeof buf, "%.0f", d);
  return buf;
}

std::string format_alternate_eta(float eta) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04.0fz", static_cast<double>(eta));
  return buf;
}

std::array<std::int32_t, 5> scan_nearest(std::span<const AirportRecord> airports, float lat, float lon,
                                         std::array<AlternateEntry, 5>& rows) {
  std::array<std::int32_t, 5> index{-1, -1, -1, -1, -1};
  // Only the distance is reset, so the returned index, not the row's other fields, tells whether
  // this search filled a row.
  for (auto& r : rows) r.distance = kUnfilled;
  for (std::size_t k = 0; k < airports.size(); ++k) {
    const AirportRecord& a = airports[k];
    // The great circle is never shorter than the difference in latitude
    // (60 NM a degree): airports that far beyond the fifth row are passed
    // over without the full computation (1 NM to spare for rounding).
    if (std::fabs(a.lat - lat) * 60.0f - 1.0f > rows[4].distance) continue;
    const float d = calc_dist_course(lat, lon, a.lat, a.lon);
    // Skips a NaN distance too, and guarantees that the loop below stops at row 4 at the latest.
    if (!(d <= rows[4].distance)) continue;
    std::size_t i = 0;
    while (!(d <= rows[i].distance)) ++i;
    // Works from the bottom up so no row is overwritten before it is copied. With 10, 20, 30, 40,
    // 50 listed, a new 20 goes into row 1, the old 20 moves to row 2 and 50 drops out. The index
    // array moves in step.
    for (std::size_t j = 4; j > i; --j) {
      rows[j] = rows[j - 1];
      index[j] = index[j - 1];
    }
    fill_row(rows[i], a);
    rows[i].distance = d;
    index[i] = static_cast<std::int32_t>(k);
  }
  return index;
}

// Both arguments are zero-based, the airport as a database index; at() throws when either is out
// of range.
void calc_alternate_eta(std::int16_t airport, std::int16_t row) {
  calc_row_eta(alternate_list.at(static_cast<std::size_t>(row)), airport, kAlternateFallbackSpeed);
}

void calc_nearest_airport_eta(std::int16_t airport, std::int16_t row) {
  calc_row_eta(nearest_list.at(static_cast<std::size_t>(row)), airport, kNearestFallbackSpeed);
}

void alternate_dests_lsk_1l() { enter_alternate(1); }
void alternate_dests_lsk_2l() { enter_alternate(2); }
void alternate_dests_lsk_3l() { enter_alternate(3); }
void alternate_dests_lsk_4l() { enter_alternate(4); }
void alternate_dests_lsk_5l() { enter_alternate(5); }

void find_nearest_airports() {
  // The prompt of a sub-page works as page 1600's: the list page shows
  // the search (or the alternates again).
  if (g_frame.current_page > kAlternatesPage && g_frame.current_page <= kAlternatesPage + 5)
    g_frame.current_page = kAlternatesPage;
  // A press on a sub-page has just been turned into one on the list page, so it carries on and
  // switches the mode in the same call.
  if (g_frame.current_page != kAlternatesPage) return;
  if (g_fmc.nearest_mode == 1) {
    g_fmc.nearest_mode = 0;
    return;
  }
  if (g_fmc.nearest_mode != 0) return;
  // The search shows its standby text over an entry it does not use: the
  // entry comes back afterwards.
  const std::string typed = g_frame.scratchpad;
  g_frame.scratchpad = "FINDING ARPTS STANDBY";
  // The scan runs within this call, so without drawing here the standby text would be replaced
  // again before it was ever shown.
  if (hooks().render_cdu) hooks().render_cdu();
  // Read once, so all five rows are measured from the same position and clock.
  const Aircraft ac = aircraft();
  const auto index = scan_nearest(nav_database().airports, ac.lat, ac.lon, nearest_list);
  for (std::size_t i = 0; i < index.size(); ++i)
    if (index[i] >= 0)
      nearest_list[i].eta = compose_eta(nearest_list[i].distance, ac.ground_speed, kNearestFallbackSpeed, ac.hour,
                                        ac.minute);
  g_frame.scratchpad = typed;
  // Set last, so the standby drawing above still shows the alternates and not a half-filled
  // search.
  g_fmc.nearest_mode = 1;
}

}  // namespace nc
