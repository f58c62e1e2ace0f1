// Hands the preflight pages' routines and keys to the frame.

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/perf/preflight_pages.h"

namespace nc {

void register_preflight_pages() {
  register_page_routine("draw_init_ref_page", draw_init_ref_page);
  register_page_routine("draw_ident_page", draw_ident_page);
  register_page_routine("draw_pos_init_page", draw_pos_init_page);
  register_page_routine("draw_pos_ref_page", draw_pos_ref_page);
  register_page_routine("draw_perf_init_page", draw_perf_init_page);
  register_lsk_handler("ident_lsk_5r", ident_lsk_5r);
  register_lsk_handler("pos_init_lsk_2l", pos_init_lsk_2l);
  register_lsk_handler("perf_init_lsk_1l", perf_init_lsk_1l);
  register_lsk_handler("perf_init_lsk_3l", perf_init_lsk_3l);
  register_lsk_handler("perf_init_lsk_4l", perf_init_lsk_4l);
  register_lsk_handler("perf_init_lsk_5l", perf_init_lsk_5l);
  register_lsk_handler("perf_init_lsk_1r", perf_init_lsk_1r);
  register_lsk_handler("perf_init_lsk_2r", perf_init_lsk_2r);
  register_lsk_handler("perf_init_lsk_4r", perf_init_lsk_4r);
  register_lsk_handler("perf_init_lsk_5r", perf_init_lsk_5r);
}

}  // namespace nc
