// The selection page's draw (27 texts in one pass) and its left keys.

#include "navcomputer/pages/route/selection_page.h"

#include "navcomputer/pages/route/route_page_state.h"

#include <algorithm>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "sharedblocks/change.h"

namespace nc {

namespace {

constexpr std::int16_t kPosInitPage = 20, kRtePage = 100, kFixInfoPage = 1200, kFirstPage = 700;

struct SelectionTexts {
  std::string title, page_number;
  std::array<std::string, kSelectionRows> label_left, label_right, data_left, data_right;
};

std::int16_t page_count_of(std::size_t entries) {
  const std::size_t pages = std::max<std::size_t>(1, (entries + kSelectionRows - 1) / kSelectionRows);
  return static_cast<std::int16_t>(std::min<std::size_t>(pages, kSelectionMaxEntries / kSelectionRows));
}

std::string two_digits(std::size_t k) {
  k %= 100;
  return std::string(1, static_cast<char>('0' + k / 10)) + static_cast<char>('0' + k % 10);
}

std::string trimmed_entry(std::string_view s) { return std::string(rt::trim(s)); }

std::string position_text(float lat, float lon) { return format_lat(lat) + "     " + format_lon(lon); }

// The candidates listed: entries 0 to candidate_count (the opener left the
// index of the last one there), at most the first 600.
std::size_t candidates_listed() {
  const std::int32_t last = g_waypoint_candidates.candidate_count;
  if (last < 0) return 0;
  return std::min({static_cast<std::size_t>(last) + 1, g_waypoint_candidates.entries.size(), kSelectionMaxEntries});
}

void fill_candidate_row(SelectionTexts& t, std::size_t row, const WaypointCandidate& c) {
  const NavDatabase& db = nav_database();
  const auto index = static_cast<std::size_t>(std::max<std::int32_t>(0, c.candidate_record));
  if (c.candidate_record < 0) return;
  if (c.candidate_kind == candidate_vor || c.candidate_kind == candidate_ndb) {
    const auto& list = c.candidate_kind == candidate_vor ? db.vors : db.ndbs;
    if (index >= list.size()) return;
    const auto& n = list[index];
    t.label_left[row] = trimmed_entry(n.ident.view()) + (c.candidate_kind == candidate_vor ? " - (VOR) " : " - (NDB) ") +
                        trimmed_entry(n.name.view());
    t.data_left[row] = n.freq.str();
    t.data_right[row] = position_text(n.lat, n.lon);
  } else if (c.candidate_kind == candidate_intersection) {
    if (index >= db.intersections.size()) return;
    const auto& x = db.intersections[index];
    t.label_left[row] = trimmed_entry(x.ident.view());
    t.data_left[row] = "---.--";
    t.data_right[row] = position_text(x.lat, x.lon);
  }
}

void put_all(const SelectionTexts& t) {
  CduText& out = cdu_text();
  out.put_text(true, out.font_large, line_pos::title, t.title, kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, t.page_number, kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  for (int r = 1; r <= 6; ++r) out.put_text(true, out.font_small, line_pos::label_left(r), t.label_left[r - 1], kAlignLeft);
  for (int r = 1; r <= 6; ++r)
    out.put_text(true, out.font_small, line_pos::label_right(r), t.label_right[r - 1], kAlignRight);
  for (int r = 1; r <= 6; ++r) out.put_text(true, out.font_large, line_pos::data_left(r), t.data_left[r - 1], kAlignLeft);
  for (int r = 1; r <= 6; ++r)
    out.put_text(true, out.font_large, line_pos::data_right(r), t.data_right[r - 1], kAlignRight);
}

// Entry k of row r on the page shown.
std::size_t entry_of(std::size_t row) {
  const int p = std::max(0, g_frame.current_page - kFirstPage);
  return static_cast<std::size_t>(p) * kSelectionRows + row;
}

std::string ref_airport() { return g_fmc.ref_airport.str(); }

std::string gate_text(std::size_t k) { return rt::to_upper(g_gate_positions[k].icao.view()) + two_digits(k); }

// ---- the picks

void pick_waypoint(std::size_t k) {
  if (k >= candidates_listed()) return;
  g_pending_selection = {};  // picked: the entry is used
  const auto pick = static_cast<std::int16_t>(k);
  g_candidate_index = pick;
  const SelectionHooks& hooks = selection_hooks();
  const bool direct = g_flags.legs_direct_mode != 0;
  if (direct && hooks.set_intercept_course_from_candidate) hooks.set_intercept_course_from_candidate(pick);
  if (insert_waypoint(pick, g_insert_index, "DIRECT", 0, 0, "N") != EditResult::Done) {
    // A full route: back to the page that asked, with the reason.
    g_frame.current_page = g_return_page;
    show_fmc_message("INVALID ENTRY");
    return;
  }
  recompute_route();
  if (direct && hooks.mark_route_modified) hooks.mark_route_modified(g_insert_index);
}

void pick_fix(std::size_t k) {
  if (k >= candidates_listed()) return;
  const WaypointCandidate c = g_waypoint_candidates.entries[k];
  const NavDatabase& db = nav_database();
  const auto index = static_cast<std::size_t>(std::max<std::int32_t>(0, c.candidate_record));
  std::int32_t fix_type = 0;
  rt::FixedString<5> ident;
  float lat = 0, lon = 0;
  if (c.candidate_record >= 0 && (c.candidate_kind == candidate_vor || c.candidate_kind == candidate_ndb)) {
    const auto& list = c.candidate_kind == candidate_vor ? db.vors : db.ndbs;
    if (index >= list.size()) return;
    ident = list[index].ident.view();
    lat = list[index].lat, lon = list[index].lon;
    fix_type = c.candidate_kind == candidate_vor ? 1 : 2;
  } else if (c.candidate_record >= 0 && c.candidate_kind == candidate_intersection) {
    if (index >= db.intersections.size()) return;
    ident = db.intersections[index].ident.view();
    lat = db.intersections[index].lat, lon = db.intersections[index].lon;
    fix_type = 3;
  } else {
    return;
  }
  g_candidate_index = static_cast<std::int16_t>(k);
  clear_fix_info();
  g_fix_info.ident = ident;
  g_fix_info.lat = lat;
  g_fix_info.lon = lon;
  g_frame.scratchpad.clear();
  if (g_calc_fix_rad_dis) g_calc_fix_rad_dis();
  g_change_export.set(blocks::change::fix_type, fix_type);
  g_change_export.set(blocks::change::fltplan_change, 2);
  add_change("CHNG", "fix_type");
  add_change("CHNG", "fltplan_change");
  add_change("FLTP", "fix_info");
  g_frame.current_page = kFixInfoPage;
}

void pick_gate(std::size_t k) {
  if (!read_gate_positions(ref_airport())) return;
  if (k >= static_cast<std::size_t>(std::max<std::int16_t>(0, g_gate_position_count))) return;
  const GatePositionRecord& g = g_gate_positions[k];
  g_fmc.gate = gate_text(k);
  g_fmc.gate_lat = g.lat;
  g_fmc.gate_lon = g.lon;
  g_fmc.gate_heading = g.heading;
  g_flags.gate_entered = kTrue;
  g_fmc.gate_confirmed = kFalse;
  g_frame.current_page = kPosInitPage;
}

void pick_simulator_plan(std::size_t k) {
  const std::vector<ws::FolderEntry> plans = list_simulator_plans();
  if (k >= plans.size()) return;
  g_frame.current_page = kRtePage;
  if (const auto& import = selection_hooks().import_fs_plan; import && !import(plans[k].file)) {
    show_fmc_message("INVALID FLT PLAN FILE");
    return;
  }
  const std::string& name = plans[k].text;
  g_fmc.co_route = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
  g_frame.current_page = kRtePage;
}

void pick_saved_plan(std::size_t k) {
  const std::vector<SavedPlanEntry> plans = list_saved_plans();
  if (k >= plans.size()) return;
  if (const auto& load = selection_hooks().load_fmc_file) load(plans[k].file);
  g_frame.current_page = kRtePage;
}

void press_selection_row(std::size_t row) {
  const std::size_t k = entry_of(row);
  const std::string& mode = g_selection_mode;
  if (mode == "SnapIT")
    pick_gate(k);
  else if (mode == "FS2000")
    pick_simulator_plan(k);
  else if (mode == "FMCPLANS")
    pick_saved_plan(k);
  else if (mode == "Waypoint")
    pick_waypoint(k);
  else if (mode == "Fix")
    pick_fix(k);
}

}  // namespace

SelectionHooks& selection_hooks() {
  static SelectionHooks hooks;
  return hooks;
}

void draw_selection_page() {
  SelectionTexts t;
  const std::string& mode = g_selection_mode;
  const std::size_t first = entry_of(0);
  std::int16_t& pages = g_page_counts.selection_page_count;
  if (mode == "Waypoint" || mode == "Fix") {
    const std::size_t n = candidates_listed();
    pages = page_count_of(n);
    t.title = "SELECT DESIRED WAYPOINT";
    for (std::size_t r = 0; r < kSelectionRows && first + r < n; ++r)
      fill_candidate_row(t, r, g_waypoint_candidates.entries[first + r]);
  } else if (mode == "SnapIT") {
    if (!read_gate_positions(ref_airport())) {
      g_frame.current_page = kPosInitPage;
      CduText& out = cdu_text();
      out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
      return;
    }
    const auto n = static_cast<std::size_t>(std::max<std::int16_t>(0, g_gate_position_count));
    pages = page_count_of(n);
    t.title = "SELECT AIRCRAFT POSITION";
    for (std::size_t r = 0; r < kSelectionRows && first + r < n; ++r)
      t.data_left[r] = gate_text(first + r) + " - " + g_gate_positions[first + r].name.str();
  } else if (mode == "FS2000") {
    const std::vector<ws::FolderEntry> plans = list_simulator_plans();
    pages = page_count_of(plans.size());
    t.title = g_frame.fs2002_present == 1 ? "SELECT FS2002 FLIGHT PLAN" : "SELECT FS2000 FLIGHT PLAN";
    for (std::size_t r = 0; r < kSelectionRows && first + r < plans.size(); ++r) {
      const std::string& name = plans[first + r].text;
      t.data_left[r] = name.substr(0, std::min(name.size() >= 4 ? name.size() - 4 : 0, kListedNameChars));
    }
  } else if (mode == "FMCPLANS") {
    const std::vector<SavedPlanEntry> plans = list_saved_plans();
    pages = page_count_of(plans.size());
    t.title = "SELECT FMC FILE";
    for (std::size_t r = 0; r < kSelectionRows && first + r < plans.size(); ++r) {
      t.label_left[r] = plans[first + r].description;
      t.data_left[r] = "< " + plans[first + r].name;
    }
  }
  t.page_number = std::to_string(g_frame.current_page - kFirstPage + 1) + " / " + std::to_string(pages);
  put_all(t);
}

void selection_lsk_1l() { press_selection_row(0); }
void selection_lsk_2l() { press_selection_row(1); }
void selection_lsk_3l() { press_selection_row(2); }
void selection_lsk_4l() { press_selection_row(3); }
void selection_lsk_5l() { press_selection_row(4); }
void selection_lsk_6l() { press_selection_row(5); }

void register_selection_page() {
  register_page_routine("draw_selection_page", draw_selection_page);
  register_lsk_handler("selection_lsk_1l", selection_lsk_1l);
  register_lsk_handler("selection_lsk_2l", selection_lsk_2l);
  register_lsk_handler("selection_lsk_3l", selection_lsk_3l);
  register_lsk_handler("selection_lsk_4l", selection_lsk_4l);
  register_lsk_handler("selection_lsk_5l", selection_lsk_5l);
  register_lsk_handler("selection_lsk_6l", selection_lsk_6l);
}

}  // namespace nc
