/*
 * Draws eight CDU pages offscreen, reads their texts back by line position and looks for figures
 * that contradict each other or the route's predictions. The setup function must have run first:
 * it makes the surface, aims the shared text record at it and registers the pages. After that each
 * look renders the pages one by one, with the globals put back after each, so that they show the
 * same state. The texts then go to check functions, which compare page with page or page with plan
 * and return an empty string when they agree or have nothing to compare.
 */
#include "navcomputer/pages/terminal/fuzz/page_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/cruise_page.h"
#include "navcomputer/pages/perf/descent_page.h"
#include "navcomputer/pages/perf/preflight_pages.h"
#include "navcomputer/pages/perf/progress/progress.h"
#include "navcomputer/pages/perf/ref/ref_pages.h"
#include "navcomputer/pages/route/direct_to.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/route_lists.h"
#include "platform/gfx/gui_app.h"
#include "platform/gfx/surface.h"
#include "sharedblocks/fs2k.h"

namespace nc::fuzz {

namespace {

namespace fs = blocks::fs2k;
using Texts = std::vector<TextItem>;

// --- The offscreen CDU.

struct OffscreenCdu {
  gfx::DrawDevice device;
  // Owns the surface; the text record is given only the raw pointer, so this must live as long as
  // anything is drawn.
  std::shared_ptr<gfx::Surface> surface;
  CduText text;
};
// One instance for the whole process, made on first use, so that setup, drawing and position
// lookup share the same text record and line table.
OffscreenCdu& cdu() {
  static OffscreenCdu c;
  return c;
}

// Everything a draw routine may change, put back after the look.
struct Snapshot {
  // The member initialisers take the copy, so constructing a Snapshot is the saving. A further
  // global that a draw routine changes needs both a member here and an assignment in restore().
  FrameGlobals frame = g_frame;
  FmcState fmc = g_fmc;
  EntryFlags flags = g_flags;
  CduFrameState cdu_state = g_cdu;
  ChangeQueue changes = g_changes;
  decltype(g_change_export) change_export = g_change_export;
  decltype(g_flight_plan_export) flight_plan_export = g_flight_plan_export;
  decltype(g_performance_export) performance_export = g_performance_export;
  decltype(g_panel_export) panel_export = g_panel_export;
  ProgressData progress = g_progress;
  ClimbPageRecord clb = g_clb_page;
  CruisePageRecord crz = g_crz_page;
  DescentPageRecord des = g_des_page;
  FixInfo fix = g_fix_info;
  LegsList legs = g_legs;
  RouteRows rows = g_route_rows;
  LegsPlanIndex legs_index = g_legs_plan_index;
  FlightPlan plan = g_plan, active = g_plan_active;
  std::int16_t toc = toc_passed;
  RoutePageState route_page = g_route_page_state;
  PageStates page_states = g_page_states;
  void restore() const {
    g_frame = frame, g_fmc = fmc, g_flags = flags, g_cdu = cdu_state, g_changes = changes;
    g_change_export = change_export, g_flight_plan_export = flight_plan_export;
    g_performance_export = performance_export, g_panel_export = panel_export;
    g_progress = progress, g_clb_page = clb, g_crz_page = crz, g_des_page = des, g_fix_info = fix;
    g_legs = legs, g_route_rows = rows, g_legs_plan_index = legs_index;
    g_plan = plan, g_plan_active = active;
    toc_passed = toc;
    g_route_page_state = route_page, g_page_states = page_states;
  }
};

// The texts page `code` draws (RTE DATA: LEGS with its data view), drawn
// from the state as it is and then forgotten.
Texts render(std::int16_t code, bool rte_data = false) {
  // Taken before the page code and the RTE DATA flag are set, so that restore() undoes those two
  // as well.
  const Snapshot before;
  g_frame.current_page = code;
  if (rte_data) g_fmc.legs_rte_data = 1;
  CduText& t = cdu().text;
  // Without this, texts left from an earlier draw would be read as part of this page.
  t.clear_records();
  draw_current_page(768);
  Texts out = t.texts();
  t.clear_records();
  before.restore();
  return out;
}

// The last text drawn at a line position (at column x when given).
std::string at(const Texts& texts, int position, int x = -1) {
  // A copy of the table's entry: replacing x picks another column of the same line and leaves the
  // table as it is. The match below is exact in both coordinates.
  LinePosition p = cdu().text.position(position);
  if (x >= 0) p.x = static_cast<std::int16_t>(x);
  // Searched from the end, because a text drawn later at the same place covers the earlier one.
  for (auto it = texts.rbegin(); it != texts.rend(); ++it)
    if (it->x == p.x && it->y == p.y) return it->text;
  return {};
}

std::string trimmed(std::string_view s) {
  // The length 2 makes the NUL part of the set; without it the literal would end there and only
  // spaces would be trimmed. The search for the last character below does the same.
  const auto b = s.find_first_not_of(" \0", 0, 2);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \0", std::string_view::npos, 2);
  return std::string(s.substr(b, e - b + 1));
}

// The whole text must match: "1234 Z" passes, dashes or a text with anything after the Z do not.
// The digits are not checked as a time of day.
bool is_eta_text(std::string_view s) {
  static const std::regex eta(R"(\d{4} Z)");
  return std::regex_match(s.begin(), s.end(), eta);
}

// The first point named `ident` from the route's active point on.
std::optional<int> point_ahead(const FlightPlan& p, std::string_view ident) {
  // Clipped to the last plan index, and the start below to 0, so that neither a large count nor a
  // negative current point reads outside the arrays.
  const int last = std::min<int>(p.point_count, kLastPlanIndex);
  for (int i = std::max<int>(p.plan_current_point, 0); i <= last; ++i)
    if (trimmed(p.wpt_ident[static_cast<std::size_t>(i)].view()) == ident) return i;
  return std::nullopt;
}

// RTE DATA's first page: ident -> ETA text, for the rows whose ETA is a time.
std::vector<std::pair<std::string, std::string>> rte_data_etas(const Texts& t) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int r = 1; r <= 5; ++r) {
    const std::string ident = trimmed(at(t, line_pos::data_left(r)));
    const std::string eta = at(t, line_pos::data_centre(r));
    if (!ident.empty() && is_eta_text(eta)) rows.emplace_back(ident, eta);
  }
  return rows;
}

// When an ident stands on two rows the first one counts, which agrees with point_ahead() taking
// the nearest point ahead.
std::optional<std::string> eta_on(const std::vector<std::pair<std::string, std::string>>& rows,
                                  std::string_view ident) {
  for (const auto& [i, e] : rows)
    if (i == ident) return e;
  return std::nullopt;
}

std::string fault(std::string what) { return what; }

// --- The checks.

std::string progress_faults(const Texts& progress, const Texts& rte_data) {
  // The route flown, not g_plan: while a modification waits for EXEC the two may differ, and
  // PROGRESS is held to the first.
  const FlightPlan& flown = flown_route();
  const auto rows = rte_data_etas(rte_data);
  for (int line = 2; line <= 4; ++line) {
    const std::string ident = trimmed(at(progress, line_pos::data_left(line)));
    const std::string eta = at(progress, line_pos::data_centre(line), 305);
    if (ident.empty() || ident == "----" || !is_eta_text(eta)) continue;
    const std::optional<int> i = point_ahead(flown, ident);
    // A destination's row gives the runway's figures when a missed
    // approach follows it: compared only where the route flown has the
    // airport itself as a point.
    if (i && eta != eta_clock_text(flown.wpt_eta[static_cast<std::size_t>(*i)]))
      return fault("PROGRESS " + ident + " " + eta + ", the route flown predicts " +
                   eta_clock_text(flown.wpt_eta[static_cast<std::size_t>(*i)]));
    // Status 2 is a modification waiting for EXEC: RTE DATA then shows the modified route, whose
    // times may rightly differ from those of the route flown.
    if (g_fmc.route_status != 2) {
      if (const auto r = eta_on(rows, ident); r && *r != eta && i)
        return fault("PROGRESS " + ident + " " + eta + ", RTE DATA " + *r);
    }
  }
  return {};
}

std::string climb_faults(const Texts& clb, const Texts& rte_data) {
  const std::string label = trimmed(at(clb, line_pos::label_right(2)));
  // Only a label naming a point goes on: "TO ALPHA" gives ALPHA below, while T/C is the top of
  // climb and no point to look up.
  if (label.rfind("TO ", 0) != 0 || label == "TO T/C") return {};
  const std::string ident = label.substr(3);
  const std::string data = at(clb, line_pos::data_right(2));
  // The time is the first six characters, as in "1234 Z"; whatever follows it in the field is cut
  // off.
  const std::string eta = data.substr(0, 6);
  if (!is_eta_text(eta)) return {};  // dashes: on the ground, or the climb done
  const std::optional<int> i = point_ahead(g_plan, ident);
  // Unlike on PROGRESS, a name not found ahead is itself a fault, since the page shows a time for
  // it.
  if (!i) return fault("CLB names " + ident + ", no point of the route ahead");
  const std::string predicted = eta_clock_text(g_plan.wpt_eta[static_cast<std::size_t>(*i)]);
  if (eta != predicted) return fault("CLB TO " + ident + " " + eta + ", the route predicts " + predicted);
  if (const auto r = eta_on(rte_data_etas(rte_data), ident); r && *r != eta)
    return fault("CLB TO " + ident + " " + eta + ", RTE DATA " + *r);
  return {};
}

// Minutes of the day of a FIX INFO time "HHMM.t" (tens of seconds).
std::optional<double> fix_minutes(std::string_view s) {
  static const std::regex form(R"((\d\d)(\d\d)\.(\d))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(s.begin(), s.end(), m, form)) return std::nullopt;
  // The digit after the point counts tens of seconds, so it is divided by six: "1234.5" is 12 * 60
  // + 34 + 5 / 6 = 754.83 minutes.
  return std::stoi(m[1].str()) * 60.0 + std::stoi(m[2].str()) + std::stoi(m[3].str()) / 6.0;
}
std::optional<double> eta_minutes(float eta) {
  // Written as a negation so that NaN is refused too. The fraction here is decimal minutes, unlike
  // in fix_minutes(): 1234.5 gives 720 + 34.5 = 754.5.
  if (!(eta >= 0 && eta < 2400)) return std::nullopt;
  const double h = std::trunc(eta / 100.0);
  return 60 * h + (eta - 100 * h);
}

std::string fix_info_faults(const Texts& fix) {
  const FlightPlan& p = g_plan;
  const int c = p.plan_current_point;
  // Point 0 is left out, and so is an index beyond the route or the arrays, because the distances
  // below all start from this point.
  if (c < 1 || c > p.point_count || c > kLastPlanIndex) return {};
  const auto& f = g_read.fs2k;
  const double d0 = calc_dist_course(f.get(fs::sim_latitude), f.get(fs::sim_longitude), p.wpt_lat[static_cast<std::size_t>(c)],
                                     p.wpt_lon[static_cast<std::size_t>(c)]);
  // The aircraft's own time is the lower bound until a route point lies before the crossing.
  const std::optional<double> now = 60.0 * f.get(fs::sim_hour) + f.get(fs::sim_minute);
  const int last = std::min<int>(p.point_count, kLastPlanIndex);
  // The rows' and the abeam point's ETA against their distance to go.
  for (int line : {2, 3, 4, 5}) {
    const std::string eta_text = at(fix, line_pos::data_centre(line), 175);
    const std::string dtg_text = at(fix, line_pos::data_centre(line), 285);
    const std::optional<double> eta = fix_minutes(eta_text);
    if (!eta || dtg_text.empty()) continue;
    const double dtg = std::atof(dtg_text.c_str());
    // The route points either side of the crossing along the route.
    std::optional<double> before = now, after;
    for (int i = c; i <= last; ++i) {
      const auto u = static_cast<std::size_t>(i);
      // Distance along the route from the aircraft: with 12 NM to the current point and cumulative
      // distances of 100 there and 140 here, 12 + 40 = 52 NM.
      const double to_go = d0 + (p.cum_distance[u] - p.cum_distance[static_cast<std::size_t>(c)]);
      const std::optional<double> m = eta_minutes(p.wpt_eta[u]);
      // A point without a valid time ends the search; with no upper bound found, the line is
      // passed over.
      if (!m) break;
      // A point within 0.6 NM of the shown distance bounds neither side. For a crossing at 50 NM
      // and points at 40, 50.3 and 60, the times at 40 and 60 are used.
      if (to_go <= dtg - 0.6) before = m;
      if (to_go >= dtg + 0.6) {
        after = m;
        break;
      }
    }
    if (!before || !after) continue;
    double lo = *before, hi = *after, t = *eta;
    if (hi < lo) hi += 1440;  // past midnight
    // The crossing moves to the next day with its upper bound: 23:55 to 00:05 is 1435 to 1445, and
    // 00:03 becomes 1443. The minute's slack keeps a time just short of the lower bound on its own
    // day, where the test below reports it.
    if (t < lo - 1) t += 1440;
    // The page shows tens of seconds, cut: a sixth of a minute either way.
    if (t < lo - 0.2 || t > hi + 0.2)
      return fault("FIX INFO line " + std::to_string(line) + " " + eta_text + " at " + dtg_text +
                   " NM lies outside the route's ETAs either side of it");
  }
  return {};
}

std::string cruise_faults(const Texts& crz, const Texts& progress) {
  const std::string label = trimmed(at(crz, line_pos::label_left(4)));
  if (label.rfind("FUEL AT", 0) != 0) return {};
  const std::string airport = trimmed(label.substr(7));
  const std::string dest = trimmed(at(progress, line_pos::data_left(4)));
  // A blank airport on CRZ and dashes on PROGRESS both mean no destination, so they agree.
  if (airport != dest && !(airport.empty() && dest == "----"))
    return fault("CRZ FUEL AT " + airport + ", PROGRESS's destination " + dest);
  const std::string fuel = trimmed(at(crz, line_pos::data_left(4)));
  const std::string progress_fuel = trimmed(at(progress, line_pos::data_right(4)));
  // Compared as text. Dashes on CRZ agree with any PROGRESS text that holds no digit.
  if (fuel != progress_fuel && !(fuel == "--.-" && progress_fuel.find_first_of("0123456789") == std::string::npos))
    return fault("CRZ FUEL AT " + airport + " " + fuel + ", PROGRESS " + progress_fuel);
  return {};
}

// Every text of the form [NSEW]dd(d)\xB0mm.m has minutes under 60.
std::string position_faults(const Texts& texts, const char* page) {
  // \xB0 is the degree sign as a single byte. The group holds the whole minutes: 34 in
  // E008\xB034.2. Either decimal separator is accepted.
  static const std::regex angle("[NSEW]\\d{2,3}\xB0(\\d\\d)[.,]\\d");
  for (const TextItem& t : texts) {
    for (std::sregex_iterator it(t.text.begin(), t.text.end(), angle), end; it != end; ++it)
      if (std::stoi((*it)[1].str()) >= 60) return fault(std::string(page) + " shows " + t.text);
  }
  return {};
}

// Every N1 figure on the N1 lines lies above 0 and at most 110 %.
std::string n1_faults(const Texts& texts, const char* page, std::initializer_list<int> positions) {
  // The optional minus matters: without it "-5.0" would be read as 5.0 and pass. Dashes hold no
  // number and raise no fault.
  static const std::regex number(R"(-?\d+\.\d)");
  for (int pos : positions) {
    const std::string s = at(texts, pos);
    for (std::sregex_iterator it(s.begin(), s.end(), number), end; it != end; ++it) {
      const double v = std::stod(it->str());
      if (!(v > 0 && v <= kHighestN1)) return fault(std::string(page) + " shows N1 " + s);
    }
  }
  return {};
}

}  // namespace

void install_page_figure_checks() {
  gfx::ensure_gui_app();
  OffscreenCdu& c = cdu();
  c.device.create_surface(508, 768, gfx::Memory::system, c.surface);
  c.text.setup_fonts();
  c.text.init_line_positions();
  c.text.set_target(c.surface.get());
  // From here on the pages draw into this record, which is the one render() reads.
  set_cdu_text(&c.text);
  register_progress_page();
  register_climb_pages();
  register_cruise_page();
  register_descent_page();
  register_fix_info_page();
  register_preflight_pages();
  register_ref_pages();
}

std::string page_figure_fault() {
  const Texts rte_data = render(200, true);
  const Texts progress = render(600);
  const Texts clb = render(900);
  const Texts crz = render(1000);
  const Texts fix = render(1200);
  const Texts pos_init = render(20);
  const Texts takeoff = render(60);
  const Texts n1_limit = render(1400);
  // PAGE_FIGURES_SKIP names checks left out ("progress clb"), so that a
  // run can look for the faults behind one already found.
  const char* skip_env = std::getenv("PAGE_FIGURES_SKIP");
  // A null pointer must not reach std::string, so an unset variable becomes an empty list.
  const std::string skip = skip_env ? skip_env : "";
  // Drops a result only: the check has already run as the argument. The name is searched for as a
  // substring, and "position" and "n1" each silence two checks.
  const auto run = [&skip](const char* name, const std::string& f) {
    return skip.find(name) == std::string::npos ? f : std::string();
  };
  // The order of the list decides which fault is reported when several are present.
  for (std::string f :
       {run("progress", progress_faults(progress, rte_data)), run("clb", climb_faults(clb, rte_data)),
        run("fix", fix_info_faults(fix)), run("crz", cruise_faults(crz, progress)),
        run("position", position_faults(pos_init, "POS INIT")), run("position", position_faults(fix, "FIX INFO")),
        run("n1", n1_faults(takeoff, "TAKEOFF REF", {line_pos::data_left(3)})),
        run("n1", n1_faults(n1_limit, "N1 LIMIT",
                            {line_pos::data_centre(1), line_pos::data_centre(2), line_pos::data_right(2),
                             line_pos::data_right(3), line_pos::data_right(4), line_pos::data_right(5)}))})
    if (!f.empty()) return f;
  return {};
}

}  // namespace nc::fuzz
