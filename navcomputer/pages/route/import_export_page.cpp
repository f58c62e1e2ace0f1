#include "navcomputer/pages/route/import_export_page.h"

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/paths.h"

namespace nc {

namespace {

constexpr std::int16_t kExportSelectionPage = 700;
constexpr std::int16_t kDividerY = 269;

}  // namespace

std::function<bool(const std::string& name)>& save_fmc_file_service() {
  static std::function<bool(const std::string&)> service;
  return service;
}

void draw_import_export_page() {
  CduText& out = cdu_text();
  out.put_text(true, out.font_large, line_pos::title, "FLT PLAN IMPORT/EXPORT", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "1/1", kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(1), "IMPORT FLT PLAN", kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(3), "IMPORT FMC DATA", kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_right(3), "EXPORT FMC DATA", kAlignRight);
  out.put_text(true, out.font_large, line_pos::data_left(1), g_frame.fs2002_present == 1 ? "< FS2002" : "< FS2000",
               kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_left(3), "< LOAD", kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_left(6), "< ROUTE", kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_right(3), "SAVE >", kAlignRight);
  out.put_text(true, out.font_large, line_pos::data_right(6), "CLEAR ROUTE >", kAlignRight);
  out.draw_divider(kDividerY);
}

void import_export_lsk_3l() {
  g_frame.current_page = kExportSelectionPage;
  g_selection_mode = "FMCPLANS";
}

void import_export_lsk_3r() {
  const std::string name(rt::trim(g_frame.scratchpad));
  if (name.empty()) {
    g_frame.scratchpad = "ENTER A FILENAME";
    return;
  }
  // The name becomes a file name in "Saved Plans": one that could leave the
  // folder or is no plain name is refused like a failed write.
  const auto& save = save_fmc_file_service();
  if (ws::is_safe_name(name) && save && save(name)) {
    g_frame.scratchpad = "SAVE COMPLETED";
    return;
  }
  g_cdu.saved_scratchpad = name;
  g_frame.scratchpad = "INVALID ENTRY";
}

void register_import_export_page() {
  register_page_routine("draw_import_export_page", draw_import_export_page);
  register_lsk_handler("import_export_lsk_3l", import_export_lsk_3l);
  register_lsk_handler("import_export_lsk_3r", import_export_lsk_3r);
}

}  // namespace nc
