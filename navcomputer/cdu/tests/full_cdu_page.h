#pragma once
// A page that fills the whole screen, for timing the CDU's drawing: title,
// page number, twelve lines, the divider and the scratchpad.
#include <string>

#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/frame_globals.h"

namespace nc::test {

inline void draw_full_cdu_page(const char* page_number) {
  CduText& t = cdu_text();
  t.put_text(true, t.font_large, line_pos::title, "ACT RTE 1 LEGS", kAlignCentre);
  t.put_text(true, t.font_small, line_pos::page_number, page_number, kAlignCentre);
  for (int r = 1; r <= 6; ++r) {
    t.put_text(true, t.font_small, line_pos::label_left(r), "123' 12NM", kAlignLeft);
    t.put_text(true, t.font_large, line_pos::data_left(r), "WPT0" + std::to_string(r), kAlignLeft);
    t.put_text(true, t.font_large, line_pos::data_right(r), "250/FL120", kAlignRight);
  }
  t.draw_divider(300);
  t.put_text(true, t.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
}

}  // namespace nc::test
