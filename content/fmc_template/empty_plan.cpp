#include "content/fmc_template/empty_plan.h"

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/route/packed_io.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/saved_plan_file.h"
#include "sharedblocks/block_defaults.h"

namespace content {

namespace {

// A page record of the empty plan into its slot.
template <class R>
nc::SavedPlanSlotOwner written(const R& record) {
  return {[record](std::span<std::byte> slot) {
            nc::packed::Writer w(slot);
            w(record);
          },
          {}};
}

}  // namespace

std::string empty_plan_image() {
  nc::init_globals();
  // The cruise and descent ECON targets of the start-up's cost index.
  nc::calc_econ_speeds();
  using blocks::BlockId;
  nc::g_read.change = blocks::default_image<BlockId::Change>();
  nc::g_read.panel = blocks::default_image<BlockId::Panel>();
  nc::g_read.performance = blocks::default_image<BlockId::Performance>();
  nc::g_read.flight_plan = blocks::default_image<BlockId::FlightPlan>();
  // The CRZ and DES pages start at those ECON targets, never at 0 kt.
  nc::CruisePageRecord cruise = nc::kEmptyPlanCruisePage;
  nc::DescentPageRecord descent = nc::kEmptyPlanDescentPage;
  nc::take_econ_page_speeds(nc::econ_speeds(), cruise, descent);
  nc::own_saved_plan_slot("climb_page_state", written(nc::kEmptyPlanClimbPage));
  nc::own_saved_plan_slot("cruise_page_state", written(cruise));
  nc::own_saved_plan_slot("descent_page_state", written(descent));
  return nc::pack_saved_plan(false);
}

}  // namespace content
