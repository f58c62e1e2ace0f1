// The rebuild after a plan load: the route's two airports and their runway
// lists from the database as it is now, and each saved runway, procedure
// and transition found again by name, or cleared when the database no
// longer has it.

#include <algorithm>
#include <string>
#include <vector>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/saved_plan_file.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

namespace {

// A loaded name: NUL characters read as blanks, then trimmed.
std::string loaded_name(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\0', ' ');
  return std::string(rt::trim(s));
}

// The airport record over the loaded end, when the database has it.
void refresh_end(RouteEnd& end) {
  const std::string icao = loaded_name(end.icao.view());
  if (icao.empty()) return;
  const NavDatabase& db = nav_database();
  const std::optional<std::int32_t> k = find_airport(db, icao);
  if (!k || *k < 0 || static_cast<std::size_t>(*k) >= db.airports.size()) return;
  const AirportRecord& a = db.airports[static_cast<std::size_t>(*k)];
  end.icao = a.icao.view();
  end.lat = a.lat;
  end.lon = a.lon;
  end.runway_record = a.runway_record;
  end.runway_count = a.runway_count;
  end.runways_listed = a.runway_count;
  end.elevation = a.elevation;
}

// The runway of that name among the first `listed` of the list, or the
// ident cleared and index 0.
void find_runway(const std::string& name, const std::vector<RunwayRecord>& list, std::int32_t listed,
                 rt::FixedString<5>& ident, std::int16_t& index) {
  if (name.empty()) return;
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(listed, 0)), list.size());
  for (std::size_t i = 0; i < n; ++i)
    if (rt::trim(list[i].ident.view()) == name) {
      index = static_cast<std::int16_t>(i);
      return;
    }
  ident = "";
  index = 0;
}

std::optional<std::int16_t> position_of(const std::vector<std::string>& names, const std::string& name) {
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::int16_t>(it - names.begin());
}

void clear_departure_selection(FmcState& s) {
  s.dep_proc_name = "";
  s.dep_trans_name = "";
  s.dep_proc_index = s.dep_proc_state = s.dep_trans_index = s.dep_trans_state = 0;
}
void clear_arrival_selection(FmcState& s) {
  s.arr_proc_name = "";
  s.arr_trans_name = "";
  s.arr_proc_index = s.arr_proc_state = s.arr_trans_index = s.arr_trans_state = 0;
}

void rebuild_procedures(FmcState& s, const std::string& dep_proc, const std::string& dep_trans,
                        const std::string& arr_proc, const std::string& arr_trans) {
  const ProcedureNameLists& lists = procedure_name_lists();
  if (!lists.sids || !lists.stars) return;  // no procedure lists: the selections stay as loaded
  const std::vector<std::string> sids = lists.sids(loaded_name(g_plan.origin.icao.view()));
  const std::vector<std::string> stars = lists.stars(loaded_name(g_plan.destination.icao.view()));

  if (!dep_proc.empty()) {
    if (const auto k = position_of(sids, dep_proc)) {
      s.dep_proc_index = *k;
      // A transition the SID no longer has leaves the departure as loaded.
      if (!dep_trans.empty() && lists.sid_transitions)
        if (const auto t = position_of(lists.sid_transitions(dep_proc), dep_trans)) s.dep_trans_index = *t;
    } else {
      clear_departure_selection(s);
    }
  }
  if (arr_proc.empty()) return;
  const auto k = position_of(stars, arr_proc);
  if (!k) {
    clear_arrival_selection(s);
    return;
  }
  s.arr_proc_index = *k;
  if (arr_trans.empty() || !lists.star_transitions) return;
  if (const auto t = position_of(lists.star_transitions(arr_proc), arr_trans))
    s.arr_trans_index = *t;
  else
    clear_arrival_selection(s);
}

}  // namespace

ProcedureNameLists& procedure_name_lists() {
  static ProcedureNameLists lists;
  return lists;
}

void rebuild_after_load() {
  FmcState& s = g_fmc;
  const std::string dep_proc = loaded_name(s.dep_proc_name.view());
  const std::string dep_trans = loaded_name(s.dep_trans_name.view());
  const std::string dep_rwy = loaded_name(s.dep_rwy_ident.view());
  const std::string arr_proc = loaded_name(s.arr_proc_name.view());
  const std::string arr_trans = loaded_name(s.arr_trans_name.view());
  const std::string arr_rwy = loaded_name(s.arr_rwy_ident.view());

  refresh_end(g_plan.origin);
  refresh_end(g_plan.destination);
  NavDatabase& db = nav_database();
  db.load_departure_runways(g_plan.origin.runway_record, g_plan.origin.runway_count);
  db.load_arrival_runways(g_plan.destination.runway_record, g_plan.destination.runway_count);
  find_runway(dep_rwy, db.departure_runways, g_plan.origin.runways_listed, s.dep_rwy_ident, s.dep_rwy_index);
  find_runway(arr_rwy, db.arrival_runways, g_plan.destination.runways_listed, s.arr_rwy_ident, s.arr_rwy_index);
  rebuild_procedures(s, dep_proc, dep_trans, arr_proc, arr_trans);
}

}  // namespace nc
