// The DEP/ARR INDEX page and the loaders that open the SID or STAR charts.

#include <filesystem>
#include <string>

#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/terminal/chart_loader.h"
#include "navcomputer/pages/terminal/procedure_file.h"
#include "navcomputer/pages/terminal/terminal_pages.h"
#include "navcomputer/route/flight_plan.h"

namespace nc {

namespace {

// Stored idents may be padded with NUL characters, which become blanks so that the trim removes
// them. An ident of nothing but padding gives an empty string, which the index page takes as an
// airport not set.
std::string airport_text(std::string_view stored) {
  std::string s(stored);
  for (char& c : s)
    if (c == '\0') c = ' ';
  return std::string(rt::trim(s));
}

// False also when no path can be formed for the ident. The error code overload turns a failed
// query into false instead of an exception, which matters because the page asks this each time it
// is drawn.
bool file_present(ProcedureKind kind, const std::string& icao) {
  const auto path = procedure_file_path(nav_database().data_folder(), kind, icao);
  std::error_code ec;
  return path && std::filesystem::is_regular_file(*path, ec);
}

// SID charts belong to the origin and STAR charts to the destination. Without a file the key does
// nothing: the scratchpad, the screen and any charts loaded before stay as they are.
void load_charts(ProcedureKind kind) {
  const RouteEnd& end = kind == ProcedureKind::Sid ? g_plan.origin : g_plan.destination;
  const std::string icao = airport_text(end.icao.view());
  if (!file_present(kind, icao)) return;
  const std::string before = g_frame.scratchpad;
  g_cdu.saved_scratchpad = g_frame.scratchpad;
  g_frame.scratchpad = kind == ProcedureKind::Sid ? "LOADING SIDS STANDBY..." : "LOADING STARS STANDBY...";
  // Drawn at once, since the file is read in this same call and the standby message would
  // otherwise not be seen until the reading is over.
  render_cdu(true);
  const auto bytes = read_procedure_file(nav_database().data_folder(), kind, icao);
  // A file that cannot be read gives an empty list, so it takes the same way out as a file without
  // records.
  auto charts = bytes ? read_chart_procedures(*bytes) : std::vector<ChartProcedure>{};
  if (charts.empty()) {
    // Nothing to show: no view, and the scratchpad as it was.
    g_frame.scratchpad = before;
    render_cdu(true);
    return;
  }
  // Replaced only now that there is something to show. The count, kind and index are set along
  // with the list, before the view opens, so that they describe the new charts and the view starts
  // at the first one.
  g_chart_procedures = std::move(charts);
  g_cdu.chart_count = static_cast<std::int16_t>(g_chart_procedures.size());
  g_cdu.chart_kind = kind == ProcedureKind::Sid ? 0 : 1;
  g_cdu.chart_index = 0;
  // The face counts as not drawn, so the last render below draws it afresh.
  g_frame.face_drawn = false;
  g_cdu.chart_view_shown = true;
  show_chart_view();
  load_face_bitmaps();
  render_cdu(true);
}

}  // namespace

void load_sid_charts() { load_charts(ProcedureKind::Sid); }
void load_star_charts() { load_charts(ProcedureKind::Star); }

void draw_dep_arr_index_page() {
  const std::string origin = airport_text(g_plan.origin.icao.view());
  const std::string dest = airport_text(g_plan.destination.icao.view());
  // Both airports are needed. With either one missing, the page shows the message, switches to
  // page 100 and draws nothing of its own.
  if (origin.empty() || dest.empty()) {
    show_fmc_message("AIRPORTS NOT SET");
    g_frame.current_page = 100;
    return;
  }
  // The same test that load_charts makes, so a chart prompt appears only where its key would find
  // a file.
  const bool sids = file_present(ProcedureKind::Sid, origin);
  const bool stars = file_present(ProcedureKind::Star, dest);
  CduText& out = cdu_text();
  auto put = [&out](const gfx::DdFont& font, int pos, const std::string& s, std::int16_t align) {
    out.put_text(true, font, pos, s, align);
  };
  put(out.font_large, line_pos::title, "DEP/ARR INDEX", kAlignCentre);
  put(out.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  put(out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  put(out.font_large, line_pos::data_centre(1), origin, kAlignCentre);
  put(out.font_large, line_pos::data_centre(2), dest, kAlignCentre);
  put(out.font_large, line_pos::data_left(1), "< DEP", kAlignLeft);
  put(out.font_large, line_pos::data_right(1), "ARR >", kAlignRight);
  // The origin's row offers both DEP and ARR, the destination's row only ARR.
  put(out.font_large, line_pos::data_right(2), "ARR >", kAlignRight);
  // The heading and the two dividers frame the chart row, so one available side is enough for
  // them. With only SIDs at EDDF, the row shows "< EDDF" on the left and nothing on the right.
  if (sids || stars) {
    put(out.font_small, line_pos::data_centre(3), "TERMINAL PROCEDURE CHARTS", kAlignCentre);
    out.draw_divider(out.position(line_pos::label_left(3)).y);
    out.draw_divider(out.position(line_pos::label_left(5)).y);
  }
  if (sids) {
    put(out.font_small, line_pos::label_left(4), "VIEW SID CHARTS", kAlignLeft);
    put(out.font_large, line_pos::data_left(4), "< " + origin, kAlignLeft);
  }
  if (stars) {
    put(out.font_small, line_pos::label_right(4), "VIEW STAR CHARTS", kAlignRight);
    put(out.font_large, line_pos::data_right(4), dest + " >", kAlignRight);
  }
  put(out.font_small, line_pos::label_left(6), "DEP", kAlignLeft);
  put(out.font_small, line_pos::label_centre(6), "OTHER", kAlignCentre);
  put(out.font_small, line_pos::label_right(6), "ARR", kAlignRight);
  put(out.font_large, line_pos::data_left(6), "< -----", kAlignLeft);
  put(out.font_large, line_pos::data_right(6), "----- >", kAlignRight);
}

}  // namespace nc
