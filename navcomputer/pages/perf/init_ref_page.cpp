// INIT/REF INDEX: the menu of the initialisation and reference pages; its
// keys open the pages through the line-select dispatcher.

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/pages/perf/preflight_pages.h"

namespace nc {

void draw_init_ref_page() {
  CduText& out = cdu_text();
  out.put_text(true, out.font_large, line_pos::title, "INIT / REF INDEX", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  static constexpr const char* kPrompts[] = {"< IDENT", "< POS", "< PERF", "< TAKEOFF", "< APPROACH"};
  for (int row = 1; row <= 5; ++row)
    out.put_text(true, out.font_large, line_pos::data_left(row), kPrompts[row - 1], kAlignLeft);
}

}  // namespace nc
