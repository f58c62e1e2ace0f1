// Hands the FIX INFO page's routines, keys and cycle update to the frame.

#include "navcomputer/frame/cdu_cycle.h"
#include "navcomputer/frame/cdu_pages.h"
#include "navcomputer/frame/frame_hooks.h"
#include "navcomputer/frame/lsk_dispatch.h"
#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"

namespace nc {

void register_fix_info_page() {
  register_page_routine("draw_fix_info_page", draw_fix_info_page);
  register_lsk_handler("fix_info_lsk_1l", fix_info_lsk_1l);
  register_lsk_handler("fix_info_lsk_2l", fix_info_lsk_2l);
  register_lsk_handler("fix_info_lsk_3l", fix_info_lsk_3l);
  register_lsk_handler("fix_info_lsk_4l", fix_info_lsk_4l);
  register_lsk_handler("fix_info_lsk_5l", fix_info_lsk_5l);
  register_lsk_handler("fix_info_lsk_6l", fix_info_lsk_6l);
  register_update("update_fix_intersections", update_fix_intersections);
  g_calc_fix_rad_dis = calc_fix_rad_dis;
  static const bool chained = [] {
    // Wrapped, not replaced: other parts add their start values too.
    auto before = hooks().init_part_globals;
    hooks().init_part_globals = [before] {
      if (before) before();
      g_fix_info.ident = std::string_view{};  // five blanks: no fix
    };
    return true;
  }();
  (void)chained;
}

}  // namespace nc
