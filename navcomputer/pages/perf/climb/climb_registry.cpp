// Hands the CLB page to the frame: its draw routine and keys, the cycle's
// dist_time_climb, the ECON climb speeds for the route's recompute, and the
// T/C latch reset of the route clear; the PROGRESS page.

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/progress/progress.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/recompute.h"

namespace nc {

void register_climb_pages() {
  register_page_routine("draw_climb_page", draw_climb_page);
  register_lsk_handler("climb_lsk_1l", climb_lsk_1l);
  register_lsk_handler("climb_lsk_2l", climb_lsk_2l);
  register_lsk_handler("climb_lsk_3l", climb_lsk_3l);
  register_lsk_handler("climb_lsk_4l", climb_lsk_4l);
  register_lsk_handler("climb_lsk_5l", climb_lsk_5l);
  register_lsk_handler("climb_lsk_6l", climb_lsk_6l);
  register_update("dist_time_climb", [] { dist_time_climb(g_fmc.clb_tgt_index); });
  route_services().calc_climb_speed = [](bool apply) { calc_climb_speed(apply); };
  clear_route_hooks().reset_toc_passed = [] { toc_passed = 0; };
  register_progress_page();
}

}  // namespace nc
