#include "navcomputer/input/lsk_dispatch.h"

#include <map>
#include <tuple>
#include <vector>

#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/fs2k.h"

namespace nc {

PageCounts g_page_counts;
std::string g_selection_mode;

namespace {

std::map<std::string, LskHandler, std::less<>>& handlers() {
  static std::map<std::string, LskHandler, std::less<>> h;
  return h;
}

enum class Own : std::uint8_t {
  None,
  PosInitGate,
  TakeoffDeparture,
  DepIndex,
  ArrIndex,
  KeyInop,
  LoadSidCharts,
  LoadStarCharts,
  ImportFs2000,
  ClearRoute,
};

// One row of the page table: on pages lo to hi, each key of `keys` (blank
// separated) calls `handler` (a prefix when it ends in "_": the key in
// lower case follows), sets page `target`, or does an own action.
struct LskRoute {
  std::int16_t lo, hi;
  std::string_view keys;
  std::string_view handler = {};
  std::int16_t target = -1;
  Own own = Own::None;
};

constexpr std::string_view kAll = "1L 2L 3L 4L 5L 6L 1R 2R 3R 4R 5R 6R";
constexpr std::string_view kLeft = "1L 2L 3L 4L 5L 6L";
constexpr std::string_view kLeftRight5 = "1L 2L 3L 4L 5L 6L 1R 2R 3R 4R 5R";

constexpr LskRoute kRoutes[] = {
    {0, 0, "1L", {}, 10}, {0, 0, "2L", {}, 20}, {0, 0, "3L", {}, 40}, {0, 0, "4L", {}, 60}, {0, 0, "5L", {}, 80},
    {10, 10, "6L", {}, 0}, {10, 10, "5R", "ident_lsk_5r"}, {10, 10, "6R", {}, 20},
    {20, 20, "2L", "pos_init_lsk_2l"}, {20, 20, "3L", {}, -1, Own::PosInitGate}, {20, 20, "6L", {}, 0},
    {20, 20, "6R", {}, 100},
    {40, 40, "1L 3L 4L 5L 1R 2R 4R 5R", "perf_init_lsk_"}, {40, 40, "6L", {}, 0}, {40, 40, "6R", {}, 60},
    {50, 50, "2L 3L 4L 2R 3R 4R", "perf_limits_lsk_"}, {50, 50, "6L", {}, 0},
    {60, 60, "1L 2L 1R 2R 3R", "takeoff_ref_lsk_"}, {60, 60, "4L", {}, 20}, {60, 60, "5L", {}, 40},
    {60, 60, "6L", {}, 0}, {60, 60, "4R", {}, 100}, {60, 60, "5R", {}, -1, Own::TakeoffDeparture},
    {80, 80, "6L", {}, 0}, {80, 80, "1R 2R 3R 4R", "approach_ref_lsk_"},
    {100, 199, kAll, "route_lsk_"},
    {200, 299, kAll, "legs_lsk_"},
    {300, 300, "1L", {}, -1, Own::DepIndex}, {300, 300, "4L", {}, -1, Own::LoadSidCharts},
    {300, 300, "1R", {}, -1, Own::KeyInop}, {300, 300, "2R", {}, -1, Own::ArrIndex},
    {300, 300, "4R", {}, -1, Own::LoadStarCharts},
    {400, 499, kLeftRight5, "departures_lsk_"}, {400, 499, "6R", {}, 100},
    {500, 599, kLeftRight5, "arrivals_lsk_"}, {500, 599, "6R", {}, 100},
    {700, 799, kLeft, "selection_lsk_"},
    {800, 800, "1L", {}, -1, Own::ImportFs2000}, {800, 800, "3L 3R", "import_export_lsk_"}, {800, 800, "6L", {}, 100},
    {800, 800, "6R", {}, -1, Own::ClearRoute},
    {900, 900, kLeft, "climb_lsk_"},
    {1000, 1000, "1L 2L 5L 6L 1R", "cruise_lsk_"},
    {1100, 1100, "2L 3L 5L 5R 6R", "descent_lsk_"},
    {1200, 1200, kLeft, "fix_info_lsk_"},
    {1400, 1400, "1L 2L 3L 4L 6L 1R 2R 3R 4R 6R", "n1_limit_lsk_"},
    {1500, 1599, "1L 2L 3L 4L 5L 6L 1R 6R", "rte_hold_lsk_"},
    {1600, 1600, "1L 2L 3L 4L 5L", "alternate_dests_lsk_"}, {1600, 1605, "6R", "find_nearest_airports"},
    {1601, 1605, "6L", {}, 0},
    {9999, 9999, "1L 2L 3L 4L 6L 1R 2R 3R 4R 6R", "fmc_settings_lsk_"},
};

bool lists_key(std::string_view keys, std::string_view key) {
  for (std::size_t i = 0; i + key.size() <= keys.size(); i += 3)
    if (keys.substr(i, key.size()) == key && (i + key.size() == keys.size() || keys[i + key.size()] == ' ')) return true;
  return false;
}

bool shows_message(std::string_view scratchpad) { return !fmc_message_shown(scratchpad).empty(); }

// What a key under a message is handed in place of the scratchpad: a text
// no line takes (not a number, an ident, a word the pages know or a file
// name), so that a key that takes entries refuses it while a prompt, a
// selection or a toggle acts as it would with anything typed.  A message
// is no empty scratchpad: nothing is copied into it, and no key makes the
// entry it makes when nothing is typed (the aircraft's weights, a shown
// speed confirmed).
constexpr std::string_view kNoEntry = "/\x7F/";

// A key under a message never takes anything for an entry.  The message
// stays, and the entry kept under it, unless the key showed another; with
// text typed after the message, a key that takes entries refuses that text
// (INVALID ENTRY, CLR gives the text back).
void call_under_message(const LskHandler& handler) {
  const std::string shown = g_frame.scratchpad;
  const std::string kept = g_cdu.saved_scratchpad;
  const std::string typed = shown.substr(fmc_message_shown(shown).size());
  g_frame.scratchpad = std::string(kNoEntry);
  handler();
  const std::string after = g_frame.scratchpad;
  const bool refused = shows_message(after) && g_cdu.saved_scratchpad == kNoEntry;
  if (refused && !rt::trim(typed).empty()) {
    g_frame.scratchpad = "INVALID ENTRY";
    g_cdu.saved_scratchpad = typed;
  } else if (refused || after == kNoEntry || rt::trim(after).empty()) {
    // Refused or left alone (a prompt acted, or nothing did).
    g_frame.scratchpad = shown;
    g_cdu.saved_scratchpad = kept;
  } else if (g_cdu.saved_scratchpad == kNoEntry) {
    // A text of the page's own over the message (a search under way): the
    // entry kept under the message stays kept.
    g_cdu.saved_scratchpad = kept;
  }
}

void call_handler(std::string_view handler, std::string_view key) {
  std::string name(handler);
  if (!name.empty() && name.back() == '_') name += rt::to_lower(key);
  auto it = handlers().find(name);
  if (it == handlers().end() || !it->second) return;
  if (!shows_message(g_frame.scratchpad)) return it->second();
  call_under_message(it->second);
}

std::vector<LskChangeProbe>& change_probes() {
  static std::vector<LskChangeProbe> probes;
  return probes;
}

// The settings the FMC SETTINGS and IDENT keys change.
auto settings_words() {
  const FmcSettings& s = g_settings;
  return std::tuple(s.In_FltSim, s.cdu_intensity, s.startup_lighting_mode, s.current_lighting_mode,
                    s.lighting_override, s.Pause_At_TOD, s.Prompt_on_Exit, s.Units, s.alt_acq_mode);
}

// The page words of the route, LEGS and FMC SETTINGS keys.
auto page_state_words() {
  const PageStates& p = g_page_states;
  return std::tuple(p.rte_to_pending, p.legs_intercept_entered, p.settings_changed, p.previous_page,
                    p.lock_fmc_position);
}

// Everything a key press may change, as it stood before the press.
class KeyEffects {
 public:
  KeyEffects()
      : fmc_(g_fmc), flags_(g_flags), fmc_active_(g_fmc_active), flags_active_(g_flags_active), clb_(g_clb_page),
        crz_(g_crz_page), des_(g_des_page), states_(page_state_words()), page_(g_frame.current_page),
        exec_(g_cdu.exec_pending), chart_(g_cdu.chart_view_shown), help_(g_cdu.help_shown),
        map_(g_frame.plan_map_mode), capture_(g_frame.descent_capture_armed), selection_(g_selection_mode),
        side_(g_frame.procedure_side), settings_(settings_words()), queued_(g_changes.size()) {
    for (const LskChangeProbe& p : change_probes())
      if (p) probes_.push_back(p());
  }

  bool none() const {
    if (!(fmc_ == g_fmc && flags_ == g_flags && fmc_active_ == g_fmc_active && flags_active_ == g_flags_active &&
          clb_ == g_clb_page && crz_ == g_crz_page && des_ == g_des_page && states_ == page_state_words() &&
          page_ == g_frame.current_page && exec_ == g_cdu.exec_pending && chart_ == g_cdu.chart_view_shown &&
          help_ == g_cdu.help_shown && map_ == g_frame.plan_map_mode && capture_ == g_frame.descent_capture_armed &&
          selection_ == g_selection_mode && side_ == g_frame.procedure_side && settings_ == settings_words() &&
          queued_ == g_changes.size()))
      return false;
    for (const auto& changed : probes_)
      if (changed && changed()) return false;
    return true;
  }

 private:
  FmcState fmc_;
  EntryFlags flags_;
  FmcState fmc_active_;
  EntryFlags flags_active_;
  ClimbPageRecord clb_;
  CruisePageRecord crz_;
  DescentPageRecord des_;
  decltype(page_state_words()) states_;
  std::int16_t page_;
  std::uint8_t exec_;
  bool chart_, help_, map_, capture_;
  std::string selection_, side_;
  decltype(settings_words()) settings_;
  std::size_t queued_;
  std::vector<std::function<bool()>> probes_;
};

// Runs one key's action; an entry it neither takes nor refuses, with
// nothing else changed, is refused here.
template <class Action>
void refuse_unused_entry(Action&& action) {
  const std::string entry = g_frame.scratchpad;
  // Under a message, the text typed after it is what the key has no use for.
  const std::string typed = entry.substr(fmc_message_shown(entry).size());
  if (rt::trim(typed).empty()) return action();
  const KeyEffects before;
  action();
  if (g_frame.scratchpad != entry || !before.none()) return;
  show_fmc_message("INVALID ENTRY");
  g_cdu.saved_scratchpad = typed;
}

template <class F, class... A>
void call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

std::string airport_ident(const std::function<std::string()>& f) {
  std::string s = f ? f() : std::string("    ");
  for (char& c : s)
    if (c == '\0') c = ' ';
  return s;
}

std::string origin() { return airport_ident(cdu_services().route_origin_ident); }
std::string destination() { return airport_ident(cdu_services().route_destination_ident); }

bool known(const std::string& ident) { return is_known_airport(nav_database(), ident); }

// Refills a runway table from the airport's record.
void load_runways(const std::string& ident, bool departure) {
  NavDatabase& db = nav_database();
  const auto index = find_airport(db, rt::trim(ident));
  if (!index) return;
  const AirportRecord& a = db.airports.at(static_cast<std::size_t>(*index));
  if (departure) db.load_departure_runways(a.runway_record, a.runway_count);
  else db.load_arrival_runways(a.runway_record, a.runway_count);
}

std::string runway_ident_at(const std::vector<RunwayRecord>& runways, std::int16_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= runways.size()) return {};
  return std::string(runways[static_cast<std::size_t>(index)].ident.view());
}

void pos_init_gate() {
  if (g_fmc.gate_confirmed == 0) {
    namespace fs = blocks::fs2k;
    const float d = calc_dist_course(g_fmc.gate_lat, g_fmc.gate_lon, g_read.fs2k.get(fs::sim_latitude),
                                     g_read.fs2k.get(fs::sim_longitude));
    if (d <= 10.0f) call(key_services().jump_to_gate);
    g_fmc.gate_confirmed = kTrue;
  } else if (g_flags.ref_airport_entered != 0) {
    g_selection_mode = "SnapIT";
    g_frame.current_page = 700;
  }
}

void takeoff_departure() {
  const std::string o = origin(), d = destination();
  if (rt::trim(o).empty() || rt::trim(d).empty()) {
    show_fmc_message("AIRPORTS NOT SET");
    g_frame.current_page = 100;
    return;
  }
  if (!known(o)) {
    show_fmc_message("NOT IN DATABASE");
    return;
  }
  open_departures_page(true, false);  // both lists anew, never narrowed here
}

void dep_index() {
  const std::string o = origin();
  if (!known(o)) {
    show_fmc_message("NOT IN DATABASE");
    return;
  }
  // Without a SID the lists are read again whichever page chose the runway;
  // a chosen SID keeps the lists its page left.
  open_departures_page((g_fmc.dep_rwy_index == 0 && g_fmc.dep_proc_index == 0) || g_fmc.dep_proc_state == 0, true);
}

void arr_index() {
  const std::string d = destination();
  if (!known(d)) {
    show_fmc_message("NOT IN DATABASE");
    return;
  }
  g_frame.current_page = 500;
  g_frame.procedure_side = "Dest";
  if ((g_fmc.arr_rwy_index == 0 && g_fmc.arr_proc_index == 0) || g_fmc.arr_proc_state == 0) {
    load_runways(d, false);
    call(key_services().get_stars, d);
  }
  if (g_fmc.arr_proc_state == 0 && g_fmc.arr_rwy_state != 0)
    call(key_services().filter_stars_by_runway, runway_ident_at(nav_database().arrival_runways, g_fmc.arr_rwy_index));
}

void own_action(Own own) {
  switch (own) {
    case Own::None: return;
    case Own::PosInitGate: return pos_init_gate();
    case Own::TakeoffDeparture: return takeoff_departure();
    case Own::DepIndex: return dep_index();
    case Own::ArrIndex: return arr_index();
    case Own::KeyInop: return show_fmc_message("KEY FUNCTION INOP");
    case Own::LoadSidCharts: return call(key_services().load_sid_charts);
    case Own::LoadStarCharts: return call(key_services().load_star_charts);
    case Own::ImportFs2000:
      g_selection_mode = "FS2000";
      g_frame.current_page = 700;
      return;
    case Own::ClearRoute:
      call(key_services().clear_route, std::string());
      g_frame.current_page = 100;
      return;
  }
}

// A page of a range: back unless at `first`, on while below `last`.
void step_within(bool next, std::int16_t first, int last) {
  std::int16_t& page = g_frame.current_page;
  if (next) {
    if (page < last) ++page;
  } else if (page != first) {
    --page;
  }
}

void legs_map_centre_step(bool next) {
  if (!g_frame.plan_map_mode) return;
  const int page = g_frame.current_page;
  const int first = (page - 200) * 5 + 1;
  std::int16_t& centre = g_fmc.map_ctr_point;
  if (centre < first || centre > first + 4) return;
  if (next) {
    const std::int32_t points = route_point_count();
    int c = centre + 5;
    if (c >= points) c = points - 1;
    centre = static_cast<std::int16_t>(c);
  } else {
    int c = centre - 5;
    if (c < 1) c = 1;
    centre = static_cast<std::int16_t>(c);
  }
}

}  // namespace

void open_departures_page(bool read_lists, bool narrow_to_runway) {
  const std::string o = origin();
  g_frame.current_page = 400;
  call(key_services().copy_plan_to_departures);
  g_frame.procedure_side = "Dept";
  if (read_lists) {
    load_runways(o, true);
    call(key_services().get_sids, o);
  }
  if (narrow_to_runway && g_fmc.dep_proc_state == 0 && g_fmc.dep_rwy_state != 0)
    call(key_services().filter_sids_by_runway, runway_ident_at(nav_database().departure_runways, g_fmc.dep_rwy_index));
}

void register_lsk_handler(std::string_view name, LskHandler handler) {
  if (handler) handlers()[std::string(name)] = std::move(handler);
  else if (auto it = handlers().find(name); it != handlers().end()) handlers().erase(it);
}

bool lsk_handler_registered(std::string_view name) { return handlers().count(std::string(name)) != 0; }

void add_lsk_change_probe(LskChangeProbe probe) {
  if (probe) change_probes().push_back(std::move(probe));
}

void dispatch_lsk(std::string_view key) {
  const std::int16_t page = g_frame.current_page;
  refuse_unused_entry([&] {
    for (const LskRoute& r : kRoutes) {
      if (page < r.lo || page > r.hi || !lists_key(r.keys, key)) continue;
      if (!r.handler.empty()) call_handler(r.handler, key);
      else if (r.own != Own::None) own_action(r.own);
      else g_frame.current_page = r.target;
      return;
    }
  });
}

void turn_page(std::string_view direction) {
  const bool next = direction == "Next";
  if (!next && direction != "Prev") return;
  std::int16_t& page = g_frame.current_page;
  const PageCounts& n = g_page_counts;
  if (page == 20 || page == 40) {
    if (next) page = static_cast<std::int16_t>(page + 10);
  } else if (page == 30 || page == 50) {
    if (!next) page = static_cast<std::int16_t>(page - 10);
  } else if (page >= 100 && page <= 199) {
    step_within(next, 100, n.rte_page_count + 99);
  } else if (page >= 200 && page <= 299) {
    legs_map_centre_step(next);
    step_within(next, 200, n.legs_page_count + 199);
  } else if (page >= 400 && page <= 499) {
    step_within(next, 400, n.departures_page_count + 399);
  } else if (page >= 500 && page <= 599) {
    step_within(next, 500, n.arrivals_page_count + 499);
  } else if (page >= 700 && page <= 799) {
    step_within(next, 700, n.selection_page_count + 699);
  } else if (page >= 1600 && page <= 1605) {
    if (!next) {
      step_within(false, 1600, 0);
    } else if (g_fmc.nearest_mode == 1) {
      step_within(true, 1600, 1605);
    } else if (g_fmc.nearest_mode == 0) {
      const std::int32_t alternates = key_services().alternates_count ? key_services().alternates_count() : 0;
      step_within(true, 1600, 1600 + alternates);
    }
  }
}

}  // namespace nc
