// One table of descents for the tests of both programs: from the same route
// and entries, the FMC's top of descent (the point the CDU shows and the
// gauge receives) and the gauge's own (where it begins the descent) lie at
// the same place.  Each program's test works its point out with its own
// code and holds it to top_of_descent_nm.  Every restriction is judged on
// the path as flown (level at its target the path's end before the
// reference point); the slow-down through 10,000 ft lengthens that end
// only for a target under 10,000 ft.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "sharedblocks/descent_path.h"

namespace descent_cases {

// A route point along the equator: nm east of the origin, its restriction
// ('N' none, 'T' at, 'A' at or above, 'B' at or below, 'M' a window) and
// altitudes (a window's lower, then upper).
struct Point {
  float nm = 0;
  char kind = 'N';
  int alt = 0, alt2 = 0;
};

struct Case {
  const char* what;
  std::vector<Point> points;  // the origin first, the destination last
  int cruise_ft;
  int destination_ft;
  int descent_kt;
  int runway;     // the arrival runway's state (0 none, 2 active): its point is the last but one
  int reference;  // the point the descent aims at, as the FMC hands it to the gauge
  int target_ft;  // and its altitude
};

// The top of descent's distance from the origin along the route, nm: the
// 3-degree path from the cruise altitude reaches the target its end before
// the reference point.
inline double top_of_descent_nm(const Case& c) {
  const double path_nm = (c.cruise_ft - c.target_ft) / (5280.0 * std::tan(3.0 * 3.14159265358979 / 180.0));
  return c.points[static_cast<std::size_t>(c.reference)].nm - path_nm -
         descent_path::end_before_reference_nm(c.descent_kt, c.cruise_ft, c.target_ft);
}

inline const std::vector<Case>& cases() {
  static const std::vector<Case> k = {
      {"FL100 to the destination", {{0}, {40}, {90}, {120}}, 10000, 500, 240, 0, 3, 1500},
      {"FL130 to an approach fix at 3000 ft 10 NM before the runway",
       {{0}, {40}, {100}, {118, 'T', 3000}, {128, 'T', 500}, {133, 'T', 3000}, {128}}, 13000, 500, 240, 2, 3, 3000},
      {"FL170 to the runway's point at its threshold",
       {{0}, {60}, {130}, {150, 'T', 400}, {155, 'T', 3000}, {150}}, 17000, 400, 240, 2, 3, 400},
      {"FL210 at 260 kt to a ceiling of 12000 ft far out", {{0}, {50}, {150, 'B', 12000}, {250}, {300}}, 21000, 500,
       260, 0, 2, 12000},
      {"FL250 at 280 kt to a floor of 20000 ft under the path", {{0}, {50}, {250, 'A', 20000}, {300}}, 25000, 500, 280,
       0, 2, 20000},
      {"FL250 to a destination at 5500 ft", {{0}, {60}, {200}, {260}}, 25000, 5500, 240, 0, 3, 6500},
      {"FL190 to a window of 10000 to 13000 ft the path would pass above: its middle",
       {{0}, {40}, {120}, {150, 'M', 10000, 13000}, {200}}, 19000, 1500, 240, 0, 3, 11500},
      // Judged on the path as flown: the path meeting the destination's
      // target exactly would pass over it (13,568 ft), the path flown, level
      // 5 NM before, passes through it (12,185 ft).
      {"FL190 to a window of 10000 to 13000 ft the path flown passes through: the destination",
       {{0}, {40}, {120}, {160, 'M', 10000, 13000}, {200}}, 19000, 1500, 240, 0, 4, 2500},
      {"FL140 at 280 kt to a destination above 10000 ft: no deceleration", {{0}, {40}, {70}, {100}}, 14000, 10500,
       280, 0, 3, 11500},
      // A window the path to the approach fix passes through as flown: the
      // fix is the reference (the path meeting the fix exactly passes it at
      // 11,497 ft, as flown at 9,907 ft).
      {"FL190 past a window of 9000 to 12000 ft the path flown passes through: the approach fix",
       {{0}, {40}, {120, 'M', 9000, 12000}, {146.7f, 'T', 3000}, {160}}, 19000, 500, 240, 0, 3, 3000},
      // The same at 300 kt: the slow-down before the fix under 10,000 ft
      // puts the path flown under the window (7,997 ft): its middle is the
      // target, and the path to it above 10,000 ft needs no slow-down.
      {"FL190 at 300 kt past that window the path flown would pass under: its middle",
       {{0}, {40}, {120, 'M', 9000, 12000}, {146.7f, 'T', 3000}, {160}}, 19000, 500, 300, 0, 2, 10500},
      {"FL250 at 300 kt to a ceiling of 14000 ft: no slow-down before a target above 10,000 ft",
       {{0}, {50}, {150, 'B', 14000}, {250}, {300}}, 25000, 500, 300, 0, 2, 14000},
      {"FL250 at 280 kt over a short route: the top of descent in the climb",
       {{0}, {30}, {120, 'T', 4000}, {130, 'T', 500}, {135, 'T', 3000}, {130}}, 25000, 500, 280, 2, 2, 4000},
  };
  return k;
}

}  // namespace descent_cases
