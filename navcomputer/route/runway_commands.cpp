/*
 * Runs the text commands that pick an arrival runway or change its extension. Each command checks
 * its words first, then stores the choice in g_fmc, calls the insert functions that read it from
 * there, and recomputes the route. Unknown means the words were not understood; Failed means that
 * the route or the runway table did not allow the edit, and a line of text is written.
 */
#include "navcomputer/route/runway_commands.h"

#include <charconv>
#include <optional>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/runway_legs.h"

namespace nc {

namespace {

constexpr float kDefaultExtension = 12.0f;

// The whole word must be a number, so "12nm" and "12,5" are refused. The range test is negated so
// that NaN fails too; 1 and 25 themselves pass.
std::optional<float> extension(const std::string& s) {
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !(v >= 1.0f && v <= 25.0f)) return std::nullopt;
  return v;
}

CommandResult pick_runway(const std::vector<std::string>& w, std::ostream& out) {
  if (w.size() != 2 && w.size() != 3) return CommandResult::Unknown;
  // Two words give the default of 12, and a third word must parse. A bad one ends the command
  // before any state is touched.
  const auto ext = w.size() == 3 ? extension(w[2]) : std::optional<float>(kDefaultExtension);
  if (!ext) return CommandResult::Unknown;
  // As the ARRIVALS page does: the three points need three free slots.
  if (g_plan.point_count < 1 || g_plan.point_count + 3 > kLastRouteIndex) {
    out << "runway " << w[1] << ": refused\n";
    return CommandResult::Failed;
  }
  NavDatabase& db = nav_database();
  // arr_rwy_index below is a position in this table, so the table must hold the destination's
  // runways before the search.
  db.load_arrival_runways(g_plan.destination.runway_record, g_plan.destination.runway_count);
  const std::string ident = rt::to_upper(w[1]);
  for (std::size_t i = 0; i < db.arrival_runways.size(); ++i) {
    if (rt::trim(db.arrival_runways[i].ident.view()) != ident) continue;
    // All four values are set before the inserts, which take the runway from the index and the
    // distance from rwy_ext.
    g_fmc.arr_rwy_index = static_cast<std::int16_t>(i);
    g_fmc.arr_rwy_ident = db.arrival_runways[i].ident.view();
    g_fmc.rwy_ext = *ext;
    g_fmc.arr_rwy_state = 1;
    // The order matters: the extension is placed in front of the runway point that the first call
    // has just added. A refusal there skips the second call.
    if (insert_runway_legs() == EditResult::Refused || insert_runway_extension() == EditResult::Refused) {
      out << "runway " << ident << ": refused\n";
      return CommandResult::Failed;
    }
    // The inserted points start with zero course and distance, so the route is recomputed after
    // them.
    recompute_route();
    return CommandResult::Done;
  }
  out << "NO RUNWAY " << ident << "\n";
  return CommandResult::Failed;
}

CommandResult set_extension(const std::vector<std::string>& w, std::ostream& out) {
  // A wrong word count and a bad number both end as an empty value, hence as Unknown.
  const auto ext = w.size() == 2 ? extension(w[1]) : std::nullopt;
  if (!ext) return CommandResult::Unknown;
  g_fmc.rwy_ext = *ext;
  // Works on the runway picked earlier; with none picked the insert refuses.
  if (insert_runway_extension() == EditResult::Refused) {
    out << "rwyext: refused\n";
    return CommandResult::Failed;
  }
  recompute_route();
  return CommandResult::Done;
}

}  // namespace

CommandResult run_runway_command(const std::vector<std::string>& w, std::ostream& out) {
  if (w.empty()) return CommandResult::Unknown;
  const std::string name = rt::to_lower(w[0]);
  if (name == "runway") return pick_runway(w, out);
  if (name == "rwyext") return set_extension(w, out);
  return CommandResult::Unknown;
}

}  // namespace nc
