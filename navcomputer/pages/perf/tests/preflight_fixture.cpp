#include "navcomputer/pages/perf/tests/preflight_fixture.h"

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/perf/preflight_pages.h"

namespace nc::test {

void PreflightTest::SetUp() {
  cdu_ = std::make_unique<Cdu>();
  RouteTest::SetUp();
  saved_services_ = key_services();
  key_services() = {};
  g_settings.Units = 0;
  g_settings.weight_limits = {25.0f, 50.7f, 11.3f, 23.0f, 22.0f, 45.4f, 10.0f, 20.6f, 0.0f, 11.0f, 0.0f, 5.0f};
  g_fmc.trans_alt = 18000;
  g_flags.cost_index_entered = kTrue;  // as at start-up
  g_read.fs2k.set(blocks::fs2k::sim_fuel_weight, 5.0f);
  g_changes.clear();
}

void PreflightTest::TearDown() {
  key_services() = saved_services_;
  RouteTest::TearDown();
  cdu_.reset();
}

void PreflightTest::press(void (*handler)(), const std::string& text) {
  g_frame.scratchpad = text;
  g_cdu.saved_scratchpad.clear();
  handler();
}

void PreflightTest::draw(std::int16_t page) {
  g_frame.current_page = page;
  cdu_->text.clear_records();
  switch (page) {
    case 0: return draw_init_ref_page();
    case 10: return draw_ident_page();
    case 20: return draw_pos_init_page();
    case 30: return draw_pos_ref_page();
    default: return draw_perf_init_page();
  }
}

const TextItem* PreflightTest::item(int position) const { return cdu_->item_at(position); }

std::string PreflightTest::text(int position) const { return cdu_->text_at(position); }

}  // namespace nc::test
