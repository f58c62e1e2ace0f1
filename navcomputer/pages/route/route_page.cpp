// The RTE page: origin, destination, company route, runway and flight
// number on page 1, then the route as VIA/TO rows five to a page, with the
// ERASE and ACTIVATE offers and the prompts of line 6.

#include <array>
#include <string>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/route/route_helpers.h"
#include "navcomputer/pages/route/route_keys.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/cdu/page_records.h"

namespace nc {

namespace {

constexpr std::uint8_t kRouteExecBit = 2;
constexpr const char* kDashes = "-----";

// Lines 1 to 6 (index 0 unused) of the four text columns.
struct RteLines {
  std::array<std::string, 7> label_left, label_right, data_left, data_right;
};

std::string via_at(int k) {
  return k >= 0 && k < static_cast<int>(kRteColumnSlots) ? shown_text(g_rte_via_column[static_cast<std::size_t>(k)].view())
                                                         : std::string();
}
std::string to_at(int k) {
  return k >= 0 && k < static_cast<int>(kRteColumnSlots) ? shown_text(g_rte_to_column[static_cast<std::size_t>(k)].view())
                                                         : std::string();
}

// The row rule: position k on line j, with the follow-on on line j + 1.
void fill_row(RteLines& t, int k, int j, bool follow_on) {
  const std::string via = via_at(k), to = to_at(k);
  t.data_left[j] = via.empty() ? kDashes : via;
  t.data_right[j] = to.empty() ? kDashes : to;
  if (!follow_on || j >= 6) return;
  const std::string next_via = via_at(k + 1), next_to = to_at(k + 1);
  t.data_left[j + 1] = !next_via.empty() ? next_via : via.empty() ? std::string() : kDashes;
  t.data_right[j + 1] = !next_to.empty() ? next_to : to.empty() ? std::string() : kDashes;
}

bool has_discontinuity() {
  const int count = std::min<int>(g_legs.legs_count, kLegsEntries - 1);
  for (int i = 0; i <= count; ++i)
    if (g_legs.legs_connected[static_cast<std::size_t>(i)] == 0) return true;
  return false;
}

std::string departure_runway() {
  if (g_fmc.dep_rwy_state == 0) return "---";
  const auto& runways = nav_database().departure_runways;
  const int i = g_fmc.dep_rwy_index;
  if (i < 0 || i >= static_cast<int>(runways.size())) return "---";
  return std::string(rt::trim(runways[static_cast<std::size_t>(i)].ident.view()));
}

}  // namespace

void draw_route_page() {
  // 1.-2. Rebuild and look for a gap.
  build_legs_list();
  build_route_rows();
  const bool gap = has_discontinuity();

  // 3.-4. Title and page count.
  const std::int16_t status = g_fmc.route_status;
  const char* title = status == 2 ? "MOD RTE" : status == 1 ? "ACT RTE" : "RTE";
  const int c = g_route_rows.row_count;
  const int pages = c < 1 ? 1 : (c - 1) / 5 + 2;
  g_page_counts.rte_page_count = static_cast<std::int16_t>(pages);
  const int n = g_frame.current_page - 100;  // page n + 1
  const std::string page_number = std::to_string(n + 1) + " / " + std::to_string(pages);

  RteLines t;
  const std::string co_route = shown_text(g_fmc.co_route.view());
  // 5. The fixed lines of page 1.
  if (n == 0) {
    t.label_left[1] = "ORIGIN";
    t.data_left[1] = std::string(g_plan.origin.icao.view());
    t.label_left[2] = "CO ROUTE";
    t.data_left[2] = co_route.empty() ? "- - - - - - - -" : co_route;
    t.label_left[3] = "RUNWAY";
    t.data_left[3] = departure_runway();
    t.label_right[1] = "DEST";
    t.data_right[1] = std::string(g_plan.destination.icao.view());
    t.label_right[2] = "FLT NO";
    t.data_right[2] = g_flags.flight_no_entered ? std::to_string(static_cast<unsigned>(std::abs(g_fmc.flight_no)))
                                                 : "- - - -";
    t.label_right[3] = "IMPORT / EXPORT";
    t.data_right[3] = "FLTPLAN >";
  }
  // A text never assigned reads as blanks.
  for (std::string* s : {&t.data_left[1], &t.data_right[1]})
    for (char& ch : *s)
      if (ch == '\0') ch = ' ';

  // 6. The route rows.
  if (!g_fmc.route_built) {
    const bool ends = shown_text(g_plan.origin.icao.view()) != "" && shown_text(g_plan.destination.icao.view()) != "";
    if (n == 0 && ends) {
      t.label_left[4] = "VIA";
      t.label_right[4] = "TO";
      t.data_left[4] = t.data_right[4] = kDashes;
    }
  } else if (n == 0) {
    t.label_left[4] = "VIA";
    t.label_right[4] = "TO";
    t.data_left[4] = t.data_right[4] = kDashes;
    if (c >= 0) fill_row(t, 3, 4, true);
    if (c >= 1) {
      t.data_left[4] = via_at(3);
      t.data_right[4] = to_at(3);
      t.data_left[5] = via_at(4);
      t.data_right[5] = to_at(4);
    }
  } else if (n > 0) {
    t.label_left[1] = "VIA";
    t.label_right[1] = "TO";
    for (int j = 1; j <= 5; ++j) {
      const int k = 5 * n + j - 1;
      if (k - 4 <= c) fill_row(t, k, j, j < 5);
    }
  }

  // 7. Line 6 right, first match.  A modification of the active route
  // needs no ACTIVATE: EXEC is lit for it.
  const bool modification = status == 2;
  if (g_page_states.rte_to_pending && !modification) t.data_right[6] = "ACTIVATE >";
  else if (!g_fmc.pos_init_complete) t.data_right[6] = "POS INIT >";
  else if (!g_fmc.perf_init_complete) t.data_right[6] = "PERF INIT >";
  else if (!gap && status == -1 && g_fmc.route_built && g_flags.crz_alt_entered && !g_activate_pressed)
    t.data_right[6] = "ACTIVATE >";

  // 8. A gap withdraws the route's EXEC request; a modification asks for it.
  if (gap && (g_cdu.exec_pending & kRouteExecBit)) {
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending & ~kRouteExecBit);
    g_activate_pressed = kFalse;
  }
  request_exec_for_modification();

  // 9. Line 6 left.
  // A modification of the active route can always be erased, wherever it
  // was made.
  if (g_route_page_state.erase_offered || route_modification_erasable()) t.data_left[6] = "< ERASE";

  // 10. Output.
  CduText& out = cdu_text();
  out.put_text(true, out.font_large, line_pos::title, title, kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, page_number, kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  for (int j = 1; j <= 6; ++j) out.put_text(true, out.font_small, line_pos::label_left(j), t.label_left[j], kAlignLeft);
  for (int j = 1; j <= 6; ++j)
    out.put_text(true, out.font_small, line_pos::label_right(j), t.label_right[j], kAlignRight);
  for (int j = 1; j <= 6; ++j) {
    const bool company = n == 0 && j == 2 && t.data_left[j] == co_route;
    out.put_text(true, company ? out.font_small : out.font_large, line_pos::data_left(j), t.data_left[j], kAlignLeft);
  }
  for (int j = 1; j <= 6; ++j)
    out.put_text(true, out.font_large, line_pos::data_right(j), t.data_right[j], kAlignRight);
  out.draw_divider(out.position(line_pos::label_left(6)).y);

  // 11. A route with a destination is built from the next draw on.
  if (g_plan.point_count >= 1 && !g_fmc.route_built) g_fmc.route_built = kTrue;
}

}  // namespace nc
