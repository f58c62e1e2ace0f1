// The ARRIVALS page: STAR, transition and runway of the destination, the
// runway, extension and missed-approach points, RWY EXT and the EXEC light.

#include <cstdio>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/terminal/procedure_build.h"
#include "navcomputer/pages/terminal/procedure_page.h"
#include "navcomputer/pages/terminal/runway_record.h"
#include "navcomputer/pages/terminal/terminal_pages.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/route/runway_legs.h"
#include "platform/runtime/errors.h"

namespace nc {

namespace {

// Runs the page where the destination's STAR, transition and runway are chosen. Left keys go to
// the shared procedure code; right keys pick a runway, deselect it or take a new extension length,
// depending on the runway state. Runway changes edit the legs of the global flight plan and then
// recompute the route. Drawing also has an effect beyond the text: it rebuilds the LEGS list and
// sets or withdraws this page's EXEC bit.
constexpr auto kStar = ProcedureKind::Star;
constexpr std::int16_t kArrivalsPage1 = 500;
constexpr std::uint8_t kArrivalsExecBit = 2;
constexpr int kRunwayPoints = 3;      // runway, extension, missed approach
// Bounds the removal loop, so it ends even if deletions kept reporting success without using up
// the runway points.
constexpr int kMaxRunwayDeletes = 100;

void deselect_arrival_transition() { deselect_transition_rest(kStar); }

void arrival_left(int k) {
  run_procedure_key(kArrivalsPage1, [k] { procedure_left_key(kStar, k, deselect_arrival_transition); });
}

// The runway pick is all or nothing: the record is made and the route
// checked for room first; a failing insertion puts route and state back.
void pick_arrival_runway(int k) {
  const auto& list = runway_list(kStar);
  // A negative runways_listed is raised to 0 before the cast; as a size_t it would be huge and the
  // whole list would count as listed.
  const auto listed =
      std::min<std::size_t>(list.size(), static_cast<std::size_t>(std::max(0, g_plan.destination.runways_listed)));
  const int i = row_entry(listed, procedure_page_n(kStar), k, 5, 1);
  if (i < 0) return;
  const RunwayExport record = make_runway_record(kStar, static_cast<std::int16_t>(i));
  // Two places left after point_count raise the error while nothing has changed yet; three are
  // enough.
  if (kLastRouteIndex - g_plan.point_count < kRunwayPoints) rt::raise_subscript();
  // These five copies are what the failure branch puts back, so any further global state changed
  // before the insertions needs a copy here too.
  const FlightPlan plan = g_plan;
  const FmcState fmc = g_fmc;
  const EntryFlags flags = g_flags;
  const auto holds = g_holds;
  const auto hold_count = g_hold_count;
  auto sel = arrival_selection();
  sel.runway_index = static_cast<std::int16_t>(i);
  sel.runway_state = 1;
  sel.runway_ident = record.ident;
  // Each pick starts again at 12 NM, replacing a length typed earlier.
  g_fmc.rwy_ext = 12.0f;
  g_flags.rwy_ext_shown = kTrue;
  // The extension is tried only once the runway legs are in, because || stops at the first
  // failure.
  if (insert_runway_legs() != EditResult::Done || insert_runway_extension() != EditResult::Done) {
    g_plan = plan, g_fmc = fmc, g_flags = flags, g_holds = holds, g_hold_count = hold_count;
    // Recomputes after the restore so that the derived route data match the old plan again before
    // the error leaves this function.
    recompute_route();
    rt::raise_subscript();
  }
  // Sent after both insertions have succeeded, so a pick that was rolled back sends no record.
  send_runway_record(kStar, record);
  recompute_route();
  narrow_after_runway_pick(kStar, record.ident);
}

// Deletes one point of type RWY at a time and searches again from the start, since a deletion can
// shift the indices behind it. It stops when none is left or a deletion is not carried out.
void remove_runway_points() {
  for (int deleted = 0; deleted < kMaxRunwayDeletes; ++deleted) {
    int found = -1;
    // The point at index point_count itself is included, and the second bound keeps the index
    // inside the array.
    for (int p = 0; p <= g_plan.point_count && p < static_cast<int>(kPlanPoints); ++p)
      if (g_plan.wpt_type[static_cast<std::size_t>(p)] == "RWY") {
        found = p;
        break;
      }
    if (found < 0 || delete_waypoint(static_cast<std::int16_t>(found)) != EditResult::Done) return;
  }
}

// Clears the choice, offers all runways and takes the runway points out of the route. Afterwards
// the list is narrowed again to suit what is still selected: by the STAR when no transition is
// chosen, or by the transition's runway when one is. Without a STAR the STAR list is fetched anew.
void deselect_arrival_runway() {
  auto sel = arrival_selection();
  sel.runway_state = 0;
  sel.runway_ident = "";
  // Lifts an earlier narrowing: pick_arrival_runway accepts no entry beyond runways_listed.
  g_plan.destination.runways_listed = g_plan.destination.runway_count;
  reload_runways(kStar);
  remove_runway_points();
  g_flags.rwy_ext_shown = kFalse;
  g_fmc.rwy_ext = 0;
  recompute_route();
  const auto& stars = procedure_list(kStar);
  if (stars.empty() || sel.procedure_state == 0) return get_stars(g_plan.destination.icao.view());
  if (sel.procedure_state != 1) return;
  if (sel.transition_state == 0) {
    const std::string name = selected_procedure_name(kStar);
    filter_arrival_runways_by_star(name);
    get_transition(name);
  } else if (sel.transition_state == 1) {
    const auto& trans = transition_list(kStar);
    const auto ti = static_cast<std::size_t>(sel.transition_index);
    // The signed index is tested as well as the cast one, and the check must precede the access to
    // trans[ti].
    if (sel.transition_index < 0 || ti >= trans.size()) rt::raise_subscript();
    filter_arrival_runways(trans[ti].runway.view());
  }
}

void runway_extension_entry() {
  if (rt::trim(g_frame.scratchpad).empty()) rt::raise_type_mismatch();
  const float v = parse_single(g_frame.scratchpad);
  // Accepts 1 to 25 NM inclusive. The negated form also rejects NaN, and a refused value leaves
  // the runway state and the route as they were.
  if (!(v >= 1.0f && v <= 25.0f)) return show_fmc_message("INVALID ENTRY");
  // An executed runway is selected again: the new extension modifies the
  // active route, which EXEC makes active with the runway.
  arrival_selection().runway_state = 1;
  g_fmc.rwy_ext = v;
  g_flags.rwy_ext_shown = kTrue;
  if (insert_runway_extension() != EditResult::Done) rt::raise_subscript();
  recompute_route();
  // Reached only after the insertion succeeded, so a failed one does not clear the typed value
  // here.
  g_frame.scratchpad.clear();
}

void arrival_right(int k) {
  run_procedure_key(kArrivalsPage1, [k] {
    // With no runway chosen, all five keys pick from the list. In state 1, 1R deselects; in any
    // non-zero state 3R takes the extension, matching the RWY EXT line on the page. Other
    // combinations do nothing.
    const auto state = g_fmc.arr_rwy_state;
    if (state == 0) pick_arrival_runway(k);
    else if (state == 1 && k == 1) deselect_arrival_runway();
    else if (state != 0 && k == 3) runway_extension_entry();
  });
}

// Lights EXEC for a route that can be executed, withdraws it while the
// LEGS list shows a discontinuity.
void update_exec_light() {
  // The scan below reads g_legs, so the list has to be rebuilt from the current route first.
  build_legs_list();
  bool gap = false;
  for (int i = 0; i <= g_legs.legs_count && i < static_cast<int>(kLegsEntries); ++i)
    if (g_legs.legs_connected[static_cast<std::size_t>(i)] == 0) gap = true;
  const auto status = g_fmc.route_status;
  // Changes just this page's bit: a pending value of 1 becomes 3 here and returns to 1 when
  // withdrawn. With no gap but another condition unmet, the bit stays as it was.
  if ((status == 2 || status == -1) && g_fmc.route_built != 0 && g_flags.crz_alt_entered != 0 && !gap)
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kArrivalsExecBit);
  else if (gap && (g_cdu.exec_pending & kArrivalsExecBit) != 0) {
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending & ~kArrivalsExecBit);
    g_activate_pressed = kFalse;
  }
  request_exec_for_modification();
}

std::string extension_text() {
  if (g_flags.rwy_ext_shown == 0) return "- - . - NM";
  char buf[32];
  // The width of four includes the point, so 5 prints as 05.0 NM and 12 as 12.0 NM.
  std::snprintf(buf, sizeof buf, "%04.1f NM", static_cast<double>(g_fmc.rwy_ext));
  return buf;
}

}  // namespace

// Builds the record again from the stored runway index and sends it, without inserting legs here.
void set_arrival_runway() { send_runway_record(kStar, make_runway_record(kStar, g_fmc.arr_rwy_index)); }

void draw_arrivals_page() {
  const int n = procedure_page_n(kStar);
  ProcedurePageText t;
  // On the departure side only the origin's title is set: no lists are fetched and the page count
  // keeps its last value.
  if (g_frame.procedure_side == "Dept") {
    t.title = std::string(rt::trim(g_plan.origin.icao.view())) + " ARRIVALS";
  } else {
    g_page_counts.arrivals_page_count = procedure_page_count(kStar);
    t = procedure_page_text(kStar, n);
    // Must follow the assignment to t, which replaces the whole text including any title.
    t.title = std::string(rt::trim(g_plan.destination.icao.view())) + " ARRIVALS";
    if (g_fmc.arr_rwy_state != 0) {
      t.label_right[3] = "RWY EXT";
      t.data_right[3] = extension_text();
    }
  }
  // n counts from zero, so the first page reads 1.
  t.page_number = std::to_string(n + 1) + " / " + std::to_string(g_page_counts.arrivals_page_count);
  put_procedure_page(t);
  // Runs on every draw, so the EXEC bit follows route changes as soon as the page is drawn again.
  update_exec_light();
}

void arrivals_lsk_1l() { arrival_left(1); }
void arrivals_lsk_2l() { arrival_left(2); }
void arrivals_lsk_3l() { arrival_left(3); }
void arrivals_lsk_4l() { arrival_left(4); }
void arrivals_lsk_5l() { arrival_left(5); }
void arrivals_lsk_6l() { run_procedure_key([] { procedure_key_6l(kStar); }); }
void arrivals_lsk_1r() { arrival_right(1); }
void arrivals_lsk_2r() { arrival_right(2); }
void arrivals_lsk_3r() { arrival_right(3); }
void arrivals_lsk_4r() { arrival_right(4); }
void arrivals_lsk_5r() { arrival_right(5); }

}  // namespace nc
