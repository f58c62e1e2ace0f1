// Hands TAKEOFF REF, N1 LIMIT and APPROACH REF to the frame: draw routines,
// line-select handlers, the cycle's Vref and V2 + 20 updates, and the same
// two after a resync of the gauge link.

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/perf/ref/ref_pages.h"

namespace nc {

void register_ref_pages() {
  register_page_routine("draw_takeoff_ref_page", draw_takeoff_ref_page);
  register_page_routine("draw_n1_limit_page", draw_n1_limit_page);
  register_page_routine("draw_approach_ref_page", draw_approach_ref_page);

  register_lsk_handler("takeoff_ref_lsk_1l", takeoff_ref_lsk_1l);
  register_lsk_handler("takeoff_ref_lsk_2l", takeoff_ref_lsk_2l);
  register_lsk_handler("takeoff_ref_lsk_1r", takeoff_ref_lsk_1r);
  register_lsk_handler("takeoff_ref_lsk_2r", takeoff_ref_lsk_2r);
  register_lsk_handler("takeoff_ref_lsk_3r", takeoff_ref_lsk_3r);

  register_lsk_handler("n1_limit_lsk_1l", n1_limit_lsk_1l);
  register_lsk_handler("n1_limit_lsk_2l", n1_limit_lsk_2l);
  register_lsk_handler("n1_limit_lsk_3l", n1_limit_lsk_3l);
  register_lsk_handler("n1_limit_lsk_4l", n1_limit_lsk_4l);
  register_lsk_handler("n1_limit_lsk_6l", n1_limit_lsk_6l);
  register_lsk_handler("n1_limit_lsk_1r", n1_limit_lsk_1r);
  register_lsk_handler("n1_limit_lsk_2r", n1_limit_lsk_2r);
  register_lsk_handler("n1_limit_lsk_3r", n1_limit_lsk_3r);
  register_lsk_handler("n1_limit_lsk_4r", n1_limit_lsk_4r);
  register_lsk_handler("n1_limit_lsk_6r", n1_limit_lsk_6r);

  register_lsk_handler("approach_ref_lsk_1r", approach_ref_lsk_1r);
  register_lsk_handler("approach_ref_lsk_2r", approach_ref_lsk_2r);
  register_lsk_handler("approach_ref_lsk_3r", approach_ref_lsk_3r);
  register_lsk_handler("approach_ref_lsk_4r", approach_ref_lsk_4r);

  register_update("update_Vref", update_Vref);
  register_update("get_v2_plus_20", get_v2_plus_20);

  // The resync recomputes what the gauges derive from the entries.
  static bool chained = false;
  if (!chained) {
    chained = true;
    FrameHooks& h = hooks();
    h.recompute_derived = [inner = std::move(h.recompute_derived)] {
      if (inner) inner();
      update_Vref();
      get_v2_plus_20();
    };
  }
}

}  // namespace nc
