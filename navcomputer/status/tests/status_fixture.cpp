/*
 * Gives each status test a clean set of the program's global state and connects it to the
 * fixture's own cycle and recording message boxes. Tests write block values into the read copies,
 * call an update procedure and then inspect the global change queue through the helpers here.
 * Because that state is shared by the whole process, SetUp must run before a test sets its own
 * values, and TearDown must detach the fixture's members before they are destroyed.
 */
#include "navcomputer/status/tests/status_fixture.h"

#include <unistd.h>

#include <algorithm>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/recompute.h"
#include "platform/winsys/namespace.h"

namespace nc::test {

void StatusTest::SetUp() {
  // No simulator of another run answers this one's FSUIPC requests.
  ws::setNamespace("ncstatus" + std::to_string(::getpid()));
  reset_frame_globals();
  hooks() = {};
  key_services() = {};
  g_frame = {};
  g_cdu = {};
  g_settings = {};
  g_clb_page = {};
  g_crz_page = {};
  g_des_page = {};
  g_plan = {};
  g_holds = {};
  g_hold_count = 0;
  g_progress = {};
  g_route_exported = kFalse;
  status_memory() = {};
  reset_flight_latches();
  set_plan_current_point(0);
  use_status_cycle(&cycle);
  // The earlier services are kept so that TearDown can put them back; boxes dies with the fixture.
  before = ws::install_services(&boxes);
}

void StatusTest::TearDown() {
  ws::install_services(before);
  use_status_cycle(nullptr);
  hooks() = {};
  key_services() = {};
}

std::vector<std::string> StatusTest::queued() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < g_changes.size(); ++i) out.push_back(g_changes.at(i).section + " " + g_changes.at(i).field);
  return out;
}

bool StatusTest::has_queued(const std::string& item) const {
  const auto q = queued();
  return std::find(q.begin(), q.end(), item) != q.end();
}

void StatusTest::clear_queue() { g_changes.clear(); }

// Records are appended, so the first call in a test creates hold 0. The caller must stay within
// the size of g_holds.
void StatusTest::add_hold(const char* fix, std::int16_t plan_index) {
  HoldRecord& h = g_holds[static_cast<std::size_t>(g_hold_count)];
  h.hold_fix = fix;
  h.plan_index = plan_index;
  ++g_hold_count;
}

}  // namespace nc::test
