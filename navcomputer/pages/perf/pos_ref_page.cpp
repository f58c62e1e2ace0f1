// POS REF: the present position and ground speed, three times over (FMC and
// both inertial references read the same simulator position).

#include <cmath>
#include <string>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/perf/preflight_pages.h"
#include "platform/runtime/number_text.h"

namespace nc {

void draw_pos_ref_page() {
  namespace fs = blocks::fs2k;
  CduText& out = cdu_text();
  const bool linked = g_fmc.link_status == kTrue;
  std::string position = "NO DATA AVAILABLE", speed = "---KT";
  if (linked) {
    position = position_text(g_read.fs2k.get(fs::sim_latitude), g_read.fs2k.get(fs::sim_longitude));
    // A ground speed that is no figure of the field (negative, past 999 kt,
    // not a number) leaves its empty field.
    const double gs = g_read.fs2k.get(fs::sim_ground_speed);
    speed = (gs >= 0 ? rt::bounded_format(gs, "##0", 3) : rt::dashes_of("##0")) + "KT";
  }
  out.put_text(true, out.font_large, line_pos::title, "POS REF", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "2 / 2", kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(1), "FMC POS", kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(2), "IRS L", kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(4), "IRS R", kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_right(1), "GS", kAlignRight);
  for (int row : {1, 2, 4}) {
    out.put_text(true, out.font_large, line_pos::data_left(row), position, kAlignLeft);
    out.put_text(true, out.font_large, line_pos::data_right(row), speed, kAlignRight);
  }
  out.draw_divider(out.position(line_pos::label_left(6)).y);
}

}  // namespace nc
