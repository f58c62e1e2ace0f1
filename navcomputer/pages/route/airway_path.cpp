/*
 * Places a route point on a loaded airway and finds the positions that lead from there to an exit
 * fix. airway_position_at gives an index that can serve as the start for airway_path, which labels
 * the positions by record and then searches outward from that start. Both read only the
 * AirwayResult passed in and keep no state between calls. Failure is an ordinary result: -1 from
 * the first, an empty list from the second.
 */
#include "navcomputer/pages/route/airway_path.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

#include "navcomputer/navdata/geo_helpers.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

namespace {

std::string_view airway_ident(const AirwayResult& a, int i) {
  return rt::trim(a.fixes[static_cast<std::size_t>(i)].ident.view());
}

// One fix at one place: where two records of the airway meet.
bool same_airway_place(const AirwayResult& a, int i, int j) {
  const AirwayFixEntry& x = a.fixes[static_cast<std::size_t>(i)];
  const AirwayFixEntry& y = a.fixes[static_cast<std::size_t>(j)];
  return airway_ident(a, i) == airway_ident(a, j) && std::fabs(x.lat - y.lat) < 1e-3f &&
         std::fabs(x.lon - y.lon) < 1e-3f;
}

// The record of each position (an airway loaded without its records is one).
std::vector<int> record_of_positions(const AirwayResult& a) {
  // Needs record_starts in ascending order, since r only moves forward. With six fixes and starts
  // 0 and 4 the result is 0,0,0,0,1,1.
  std::vector<int> record(a.fixes.size(), 0);
  int r = 0;
  for (std::size_t i = 0; i < a.fixes.size(); ++i) {
    while (r + 1 < static_cast<int>(a.record_starts.size()) &&
           static_cast<std::size_t>(a.record_starts[static_cast<std::size_t>(r + 1)]) <= i)
      ++r;
    record[i] = r;
  }
  return record;
}

}  // namespace

int airway_position_at(const AirwayResult& a, std::string_view ident, float lat, float lon) {
  const std::string_view wanted = rt::trim(ident);
  int best = -1;
  float best_nm = kAirwayNamesakeNm;
  for (int i = 0; i < a.fix_count(); ++i) {
    if (airway_ident(a, i) != wanted) continue;
    const AirwayFixEntry& f = a.fixes[static_cast<std::size_t>(i)];
    const float nm = (f.lat == lat && f.lon == lon) ? 0.0f : calc_dist_course(lat, lon, f.lat, f.lon);
    // Written as a negation so that a NaN distance is rejected too; a fix at exactly the limit
    // still counts.
    if (!(nm <= best_nm)) continue;
    if (best >= 0 && nm == best_nm) continue;
    best = i;
    best_nm = nm;
  }
  return best;
}

std::vector<int> airway_path(const AirwayResult& a, int from, std::string_view to_ident) {
  const int n = a.fix_count();
  if (from < 0 || from >= n) return {};
  const std::string_view wanted = rt::trim(to_ident);
  if (wanted.empty() || airway_ident(a, from) == wanted) return {};
  const std::vector<int> record = record_of_positions(a);
  // Breadth first over the positions: the neighbours inside the record and
  // the same place listed by another record.
  std::vector<int> before(static_cast<std::size_t>(n), -2);
  std::deque<int> queue{from};
  // -2 means not reached yet and -1 marks the start, which ends the walk back; any other value is
  // the position it was reached from.
  before[static_cast<std::size_t>(from)] = -1;
  int found = -1;
  while (!queue.empty() && found < 0) {
    const int i = queue.front();
    queue.pop_front();
    auto visit = [&](int j) {
      if (j < 0 || j >= n || before[static_cast<std::size_t>(j)] != -2 || found >= 0) return;
      before[static_cast<std::size_t>(j)] = i;
      if (airway_ident(a, j) == wanted && !same_airway_place(a, from, j)) found = j;
      else queue.push_back(j);
    };
    // Nearest is counted in steps, not miles, and changing record costs one step like moving to a
    // neighbour.
    for (int j = 0; j < n; ++j)
      if (j != i && record[static_cast<std::size_t>(j)] != record[static_cast<std::size_t>(i)] &&
          same_airway_place(a, i, j))
        visit(j);
    for (int j : {i - 1, i + 1})
      if (j >= 0 && j < n && record[static_cast<std::size_t>(j)] == record[static_cast<std::size_t>(i)]) visit(j);
  }
  if (found < 0) return {};
  std::vector<int> path;
  for (int i = found; i >= 0; i = before[static_cast<std::size_t>(i)]) path.push_back(i);
  std::reverse(path.begin(), path.end());
  // A place two records list is flown once.
  std::vector<int> once;
  // If positions 3 and 7 are one place in two records, a path 2,3,7,8 becomes 2,3,8.
  for (int i : path)
    if (once.empty() || !same_airway_place(a, once.back(), i)) once.push_back(i);
  return once;
}

}  // namespace nc
