/*
 * Turns the bytes of a SID or STAR file into chart procedures in one pass: the walker steps from
 * record to record, and each becomes an entry with its names and legs. An exception ends the pass
 * there and does not reach the caller.
 */
#include "navcomputer/pages/terminal/chart_loader.h"

#include <algorithm>

#include "navcomputer/pages/terminal/procedure_file.h"

namespace nc {

std::vector<ChartProcedure> read_chart_procedures(std::span<const std::uint8_t> bytes) {
  std::vector<ChartProcedure> out;
  try {
    ProcedureWalker walk(bytes);
    for (ProcedureRecordHeader r; walk.next(r);) {
      ChartProcedure& c = out.emplace_back();
      c.name = r.name, c.transition = r.transition, c.runway = r.runway;
      const auto kept = std::min<std::int16_t>(r.leg_count, static_cast<std::int16_t>(kChartPoints));
      // The number of legs kept, not the record's own: 130 legs give 100.
      c.point_count = kept;
      for (std::int16_t i = 0; i < kept; ++i) {
        const auto l = walk.leg(r, i);
        auto& p = c.points[static_cast<std::size_t>(i)];
        p.ident = l.ident;
        p.lat = l.lat, p.lon = l.lon, p.alt1 = l.alt1, p.alt2 = l.alt2;
        p.restriction = std::string_view(&l.restriction, 1);
      }
    }
  } catch (...) {
    // a damaged record ends the charts there
  }
  return out;
}

}  // namespace nc
