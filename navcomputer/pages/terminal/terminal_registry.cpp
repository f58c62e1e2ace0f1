// Hands the terminal pages' routines, keys and the readers of the key
// services to the frame.

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/terminal/procedure_lists.h"
#include "navcomputer/pages/terminal/terminal_pages.h"
#include "navcomputer/route/saved_plan_file.h"

namespace nc {

void register_terminal_pages() {
  register_page_routine("draw_dep_arr_index_page", draw_dep_arr_index_page);
  register_page_routine("draw_departures_page", draw_departures_page);
  register_page_routine("draw_arrivals_page", draw_arrivals_page);
  // The names are the strings the handlers are registered under, each spelled like its function.
  // Both pages have 1L to 6L and 1R to 5R; neither registers a 6R here.
  static constexpr struct {
    const char* name;
    void (*handler)();
  } kKeys[] = {
      {"departures_lsk_1l", departures_lsk_1l}, {"departures_lsk_2l", departures_lsk_2l},
      {"departures_lsk_3l", departures_lsk_3l}, {"departures_lsk_4l", departures_lsk_4l},
      {"departures_lsk_5l", departures_lsk_5l}, {"departures_lsk_6l", departures_lsk_6l},
      {"departures_lsk_1r", departures_lsk_1r}, {"departures_lsk_2r", departures_lsk_2r},
      {"departures_lsk_3r", departures_lsk_3r}, {"departures_lsk_4r", departures_lsk_4r},
      {"departures_lsk_5r", departures_lsk_5r}, {"arrivals_lsk_1l", arrivals_lsk_1l},
      {"arrivals_lsk_2l", arrivals_lsk_2l},     {"arrivals_lsk_3l", arrivals_lsk_3l},
      {"arrivals_lsk_4l", arrivals_lsk_4l},     {"arrivals_lsk_5l", arrivals_lsk_5l},
      {"arrivals_lsk_6l", arrivals_lsk_6l},     {"arrivals_lsk_1r", arrivals_lsk_1r},
      {"arrivals_lsk_2r", arrivals_lsk_2r},     {"arrivals_lsk_3r", arrivals_lsk_3r},
      {"arrivals_lsk_4r", arrivals_lsk_4r},     {"arrivals_lsk_5r", arrivals_lsk_5r},
  };
  for (const auto& k : kKeys) register_lsk_handler(k.name, k.handler);

  KeyServices& s = key_services();
  // The wrappers return nothing and forward the argument; the functions stored directly below
  // already have the form their slots take.
  s.get_sids = [](const std::string& icao) { get_sids(icao); };
  s.get_stars = [](const std::string& icao) { get_stars(icao); };
  s.filter_sids_by_runway = [](const std::string& runway) { filter_sids_by_runway(runway); };
  s.filter_stars_by_runway = [](const std::string& runway) { filter_stars_by_runway(runway); };
  s.load_sid_charts = load_sid_charts;
  s.load_star_charts = load_star_charts;
  s.change_departure_runway = change_departure_runway;
  s.procedures_follow_route = procedures_follow_route;

  // A loaded plan's selections are found again in these lists.
  const auto names = [](const auto& list, auto member) {
    // The member pointer lets one helper read both entry types. Order and count are kept, blanks
    // and repeated names included, so a position in the result is the same position in the list.
    // Trimming lets a name compare equal without its padding.
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& e : list) out.emplace_back(rt::trim((e.*member).view()));
    return out;
  };
  ProcedureNameLists& lists = procedure_name_lists();
  // Each reader first refills the shared g_procedures list and then copies the names out, so
  // asking for names also changes what that list holds. The helper is captured by value because
  // these functions outlive this call.
  lists.sids = [names](const std::string& icao) {
    get_sids(icao);
    return names(g_procedures.sid_list, &ProcedureEntry::name);
  };
  lists.stars = [names](const std::string& icao) {
    get_stars(icao);
    return names(g_procedures.star_list, &ProcedureEntry::name);
  };
  // The transition readers are given the procedure's name only, with no airport.
  lists.sid_transitions = [names](const std::string& sid) {
    get_transition_sid(sid);
    return names(g_procedures.sid_transitions, &ProcedureTransition::transition);
  };
  // get_transition is the STAR counterpart of get_transition_sid: its result is read from
  // star_transitions.
  lists.star_transitions = [names](const std::string& star) {
    get_transition(star);
    return names(g_procedures.star_transitions, &ProcedureTransition::transition);
  };
}

}  // namespace nc
