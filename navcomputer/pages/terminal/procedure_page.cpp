#include "navcomputer/pages/terminal/procedure_page.h"

#include <algorithm>
#include <cctype>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/pages/terminal/procedure_build.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/trap.h"

namespace nc {

namespace {

std::string upper_trim(std::string_view s) {
  std::string out(rt::trim(s));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

int pages_for(std::size_t count, int per_page) {
  return std::max(1, static_cast<int>((count + static_cast<std::size_t>(per_page) - 1) / static_cast<std::size_t>(per_page)));
}

std::string state_mark(std::int16_t state, bool before) {
  if (state != 1 && state != 2) return {};
  const char* m = state == 2 ? "<ACT>" : "<SEL>";
  return before ? std::string(m) + " " : std::string(" ") + m;
}

std::string transition_text(const ProcedureTransition& t) {
  std::string out = upper_trim(t.transition.view());
  const auto rwy = rt::trim(t.runway.view());
  if (rwy != "ALL") out += " - " + std::string(rwy);
  return out;
}

RouteEnd& route_end(ProcedureKind kind) { return kind == ProcedureKind::Sid ? g_plan.origin : g_plan.destination; }

void recompute_if_built() {
  if (g_fmc.route_built != 0) recompute_route();
}

void read_transitions(ProcedureKind kind, std::string_view name) {
  if (kind == ProcedureKind::Sid) get_transition_sid(name);
  else get_transition(name);
}

void filter_runways_by_procedure(ProcedureKind kind, std::string_view name) {
  if (kind == ProcedureKind::Sid) filter_departure_runways_by_sid(name);
  else filter_arrival_runways_by_star(name);
}

}  // namespace

std::int16_t procedure_page_base(ProcedureKind kind) { return kind == ProcedureKind::Sid ? 400 : 500; }
int procedure_page_n(ProcedureKind kind) { return g_frame.current_page - procedure_page_base(kind); }

std::int16_t procedure_page_count(ProcedureKind kind) {
  const auto sel = selection(kind);
  const int procs = sel.procedure_state != 0 ? 1 : pages_for(procedure_list(kind).size(), 5);
  const auto listed = static_cast<std::size_t>(std::max(0, route_end(kind).runways_listed));
  const int rwys = sel.runway_state != 0 ? 1 : pages_for(listed, 5);
  const int trans = sel.transition_state != 0 ? 1 : pages_for(transition_list(kind).size(), 4);
  return static_cast<std::int16_t>(std::max({procs, rwys, trans}));
}

int row_entry(std::size_t count, int n, int k, int per_page, int first_row) {
  const long long i = static_cast<long long>(n) * per_page + (k - first_row);
  return i >= 0 && static_cast<std::size_t>(i) < count ? static_cast<int>(i) : -1;
}

std::string selected_runway_ident(ProcedureKind kind) {
  const auto sel = selection(kind);
  // The ident names the pick even when the list no longer holds it.
  if (const auto ident = rt::trim(sel.runway_ident.view()); !ident.empty()) return std::string(ident);
  const auto& list = runway_list(kind);
  if (sel.runway_index < 0 || static_cast<std::size_t>(sel.runway_index) >= list.size()) return {};
  return std::string(rt::trim(list[static_cast<std::size_t>(sel.runway_index)].ident.view()));
}

std::string selected_procedure_name(ProcedureKind kind) {
  const auto sel = selection(kind);
  const auto& list = procedure_list(kind);
  if (sel.procedure_index < 0 || static_cast<std::size_t>(sel.procedure_index) >= list.size()) rt::raise_subscript();
  return std::string(rt::trim(list[static_cast<std::size_t>(sel.procedure_index)].name.view()));
}

ProcedurePageText procedure_page_text(ProcedureKind kind, int n) {
  ProcedurePageText t;
  const auto sel = selection(kind);
  const auto& procs = procedure_list(kind);
  const auto& trans = transition_list(kind);
  const auto& rwys = runway_list(kind);
  t.label_left[1] = kind == ProcedureKind::Sid ? "SIDS" : "STARS";
  if (!procs.empty() && sel.procedure_state != 0) t.label_left[2] = "TRANS";
  if (procs.empty()) {
    t.data_left[1] = "- NONE -";
  } else if (sel.procedure_state == 0) {
    for (int k = 1; k <= 5; ++k)
      if (const int i = row_entry(procs.size(), n, k, 5, 1); i >= 0)
        t.data_left[k] = upper_trim(procs[static_cast<std::size_t>(i)].name.view());
  } else {
    const auto pi = static_cast<std::size_t>(std::max<std::int16_t>(0, sel.procedure_index));
    if (pi < procs.size()) t.data_left[1] = upper_trim(procs[pi].name.view()) + state_mark(sel.procedure_state, false);
    if (sel.transition_state == 0) {
      for (int k = 2; k <= 5; ++k)
        if (const int i = row_entry(trans.size(), n, k, 4, 2); i >= 0)
          t.data_left[k] = transition_text(trans[static_cast<std::size_t>(i)]);
    } else {
      const auto ti = static_cast<std::size_t>(std::max<std::int16_t>(0, sel.transition_index));
      if (ti < trans.size()) t.data_left[2] = transition_text(trans[ti]) + state_mark(sel.transition_state, false);
    }
  }
  const bool active = sel.procedure_state == 2 || sel.transition_state == 2 || sel.runway_state == 2;
  t.data_left[6] = active ? "< ERASE" : "< INDEX";
  t.label_right[1] = "RUNWAYS";
  if (sel.runway_state == 0) {
    const auto listed = std::min(rwys.size(), static_cast<std::size_t>(std::max(0, route_end(kind).runways_listed)));
    for (int k = 1; k <= 5; ++k)
      if (const int i = row_entry(listed, n, k, 5, 1); i >= 0)
        t.data_right[k] = upper_trim(rwys[static_cast<std::size_t>(i)].ident.view());
  } else {
    t.data_right[1] = state_mark(sel.runway_state, true) + upper_trim(selected_runway_ident(kind));
  }
  t.data_right[6] = "ROUTE >";
  return t;
}

void put_procedure_page(const ProcedurePageText& t) {
  CduText& out = cdu_text();
  out.put_text(true, out.font_large, line_pos::title, t.title, kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, t.page_number, kAlignCentre);
  for (int j = 1; j <= 6; ++j) {
    out.put_text(true, out.font_small, line_pos::label_left(j), t.label_left[static_cast<std::size_t>(j)], kAlignLeft);
    out.put_text(true, out.font_small, line_pos::label_right(j), t.label_right[static_cast<std::size_t>(j)],
                 kAlignRight);
    out.put_text(true, out.font_large, line_pos::data_left(j), t.data_left[static_cast<std::size_t>(j)], kAlignLeft);
    out.put_text(true, out.font_large, line_pos::data_right(j), t.data_right[static_cast<std::size_t>(j)],
                 kAlignRight);
  }
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  out.draw_divider(out.position(line_pos::label_left(6)).y);
}

void run_procedure_key(std::int16_t page_after, const std::function<void()>& body) {
  const bool done = rt::trap_and_leave(body);
  if (!done) return show_fmc_message("INVALID ENTRY");
  if (page_after >= 0) g_frame.current_page = page_after;
}

void run_procedure_key(const std::function<void()>& body) { run_procedure_key(-1, body); }

void pick_procedure_row(ProcedureKind kind, int k) {
  const int i = row_entry(procedure_list(kind).size(), procedure_page_n(kind), k, 5, 1);
  if (i < 0) return;
  auto sel = selection(kind);
  sel.procedure_index = static_cast<std::int16_t>(i);
  const std::string name = selected_procedure_name(kind);
  filter_runways_by_procedure(kind, name);
  read_transitions(kind, name);
  sel.procedure_state = 1;
  sel.procedure_name = name;
}

void deselect_procedure(ProcedureKind kind) {
  auto sel = selection(kind);
  sel.procedure_state = 0;
  sel.transition_state = 0;
  sel.procedure_name = "";
  sel.transition_name = "";
  route_end(kind).runways_listed = route_end(kind).runway_count;
  reload_runways(kind);
  if (kind == ProcedureKind::Sid) delete_sid_points();
  else delete_star_points();
  if (sel.runway_state != 0) {
    if (kind == ProcedureKind::Sid) filter_sids_by_runway(selected_runway_ident(kind));
    else filter_stars_by_runway(selected_runway_ident(kind));
  }
  recompute_if_built();
  build_legs_list();
}

void pick_transition_row(ProcedureKind kind, int k) {
  const auto& trans = transition_list(kind);
  const int i = row_entry(trans.size(), procedure_page_n(kind), k, 4, 2);
  if (i < 0) return;
  auto sel = selection(kind);
  sel.transition_index = static_cast<std::int16_t>(i);
  const ProcedureTransition t = trans[static_cast<std::size_t>(i)];
  if (kind == ProcedureKind::Sid) get_sid_segments(record_key(t));
  else get_star_segments(record_key(t));
  if (kind == ProcedureKind::Sid) filter_departure_runways(t.runway.view());
  else filter_arrival_runways(t.runway.view());
  sel.transition_state = 1;
  sel.transition_name = t.transition.view();
}

void deselect_transition_rest(ProcedureKind kind) {
  auto sel = selection(kind);
  sel.transition_state = 0;
  sel.transition_name = "";
  if (kind == ProcedureKind::Sid) delete_sid_points();
  else delete_star_points();
  recompute_if_built();
  build_legs_list();
  const std::string name = selected_procedure_name(kind);
  if (sel.runway_state == 0) {
    route_end(kind).runways_listed = route_end(kind).runway_count;
    reload_runways(kind);
    filter_runways_by_procedure(kind, name);
  }
  read_transitions(kind, name);
}

void procedure_key_6l(ProcedureKind kind) {
  auto sel = selection(kind);
  bool any = false;
  for (std::int16_t* s : {&sel.procedure_state, &sel.transition_state, &sel.runway_state})
    if (*s == 2) *s = 1, any = true;
  if (!any) g_frame.current_page = 300;
}

void procedure_left_key(ProcedureKind kind, int k, const std::function<void()>& deselect_transition) {
  const auto sel = selection(kind);
  const bool listed = !procedure_list(kind).empty();
  if (sel.procedure_state == 0 && listed) return pick_procedure_row(kind, k);
  if (k == 1) {
    if (sel.procedure_state == 1 && listed) deselect_procedure(kind);
    return;
  }
  if (sel.transition_state == 0 && listed) return pick_transition_row(kind, k);
  if (k == 2 && sel.transition_state == 1 && listed) deselect_transition();
}

void narrow_after_runway_pick(ProcedureKind kind, const std::string& runway) {
  const auto sel = selection(kind);
  if (procedure_list(kind).empty()) return;
  if (sel.procedure_state == 1 && sel.transition_state == 0) read_transitions(kind, selected_procedure_name(kind));
  else if (sel.procedure_state == 0) {
    if (kind == ProcedureKind::Sid) filter_sids_by_runway(runway);
    else filter_stars_by_runway(runway);
  }
}

}  // namespace nc
