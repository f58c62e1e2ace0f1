/*
 * Builds the record of a chosen runway with its opposite end, and stages it for sending.
 * make_runway_record takes the entry from the kind's runway list, derives the other end's ident
 * and looks it up among all the airport's runways, which it loads through the shared navigation
 * database for the length of the call. Nothing leaves at that point: send_runway_record writes the
 * finished record to the flight-plan export and queues the change.
 */
#include "navcomputer/pages/terminal/runway_record.h"

#include <cctype>
#include <cmath>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/flight_plan.h"
#include "platform/runtime/errors.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"

namespace nc {

std::optional<std::string> opposite_runway_ident(std::string_view ident) {
  const auto a = rt::trim(ident);
  // Each pair stands in both directions, so comparing with the first column alone is enough.
  static constexpr std::string_view kPairs[][2] = {{"S/N", "N/S"},     {"W/E", "E/W"},     {"SE/NW", "NW/SE"},
                                                   {"NE/SW", "SW/NE"}, {"N/S", "S/N"},     {"E/W", "W/E"},
                                                   {"NW/SE", "SE/NW"}, {"SW/NE", "NE/SW"}};
  for (const auto& p : kPairs)
    if (a == p[0]) return std::string(p[1]);
  int m = 0, digits = 0;
  for (std::size_t i = 0; i < a.size() && i < 2 && std::isdigit(static_cast<unsigned char>(a[i])); ++i, ++digits)
    m = m * 10 + (a[i] - '0');
  if (digits == 0) return std::nullopt;
  // 09 gives -9 and so 27; 18 gives 0, which must also wrap, to 36; 22 gives 4, padded to 04
  // below.
  m -= 18;
  if (m <= 0) m += 36;
  std::string out = (m < 10 ? "0" : "") + std::to_string(m);
  switch (a.back()) {
    case 'L': out += 'R'; break;
    case 'R': out += 'L'; break;
    case 'C': out += 'C'; break;
    default: break;
  }
  return out;
}

RunwayExport make_runway_record(ProcedureKind kind, std::int16_t index) {
  const auto shown = runway_list(kind);  // the list as it stands, put back below
  if (index < 0 || static_cast<std::size_t>(index) >= shown.size()) rt::raise_subscript();
  const RunwayRecord chosen = shown[static_cast<std::size_t>(index)];
  const auto opposite = opposite_runway_ident(chosen.ident.view());
  // Both refusals come before the load below, so there is no list to put back when they throw.
  if (!opposite) rt::raise_type_mismatch();
  RunwayExport r;
  r.ident = std::string(rt::trim(chosen.ident.view()));
  r.lat = chosen.lat, r.lon = chosen.lon, r.heading = chosen.heading;
  const RouteEnd& end = kind == ProcedureKind::Sid ? g_plan.origin : g_plan.destination;
  std::vector<RunwayRecord> all;
  if (kind == ProcedureKind::Sid) {
    nav_database().load_departure_runways(end.runway_record, end.runway_count);
    all = nav_database().departure_runways;
  } else {
    nav_database().load_arrival_runways(end.runway_record, end.runway_count);
    all = nav_database().arrival_runways;
  }
  // Put back only after the whole list has been copied to all, which the search below reads.
  runway_list(kind) = shown;
  for (const auto& e : all)
    if (rt::trim(e.ident.view()) == *opposite) {
      r.opp_lat = e.lat, r.opp_lon = e.lon, r.opp_heading = e.heading;
      r.opposite_found = true;
    }
  if (!r.opposite_found) {
    r.opp_lat = r.lat, r.opp_lon = r.lon;
    // 270 gives 450 and so 90. fmod keeps the sign, so -200 gives -20, which the next line lifts
    // to 340.
    r.opp_heading = std::fmod(r.heading + 180.0f, 360.0f);
    if (r.opp_heading < 0) r.opp_heading += 360.0f;
  }
  return r;
}

void send_runway_record(ProcedureKind kind, const RunwayExport& record) {
  namespace fp = blocks::flight_plan;
  // opposite_found is not staged; a fallback end goes out in the same fields as one that was
  // found.
  const auto f = fp::rwy(kind == ProcedureKind::Sid ? 0 : 1);
  g_flight_plan_export.set(f.ident, record.ident);
  g_flight_plan_export.set(f.lat, record.lat);
  g_flight_plan_export.set(f.lon, record.lon);
  g_flight_plan_export.set(f.opp_lat, record.opp_lat);
  g_flight_plan_export.set(f.opp_lon, record.opp_lon);
  g_flight_plan_export.set(f.heading, record.heading);
  g_flight_plan_export.set(f.opp_heading, record.opp_heading);
  g_change_export.set(blocks::change::fltplan_change, 1);
  add_change("FLTP", "rwy");
  add_change("CHNG", "fltplan_change");
}

}  // namespace nc
