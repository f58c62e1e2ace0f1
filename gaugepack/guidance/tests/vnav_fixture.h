#pragma once
// The VNAV tests' fixture: a connected link, fresh vertical and VNAV state,
// the log under a simulator root of its own, a cruise at 15000 ft with the
// FMC's target 11000 ft, the MCP altitude 8000 ft and the descent at 240 kt,
// and routes along the equator.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/winsys/paths.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/performance.h"

namespace gp::test {

class Vnav : public LinkTest {
 protected:
  std::filesystem::path root, old_root;
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    vertical = VerticalState{};
    vnav_data = VnavData{};
    vnav_state = -1;
    root = std::filesystem::temp_directory_path() / ("vnav" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    old_root = ws::sim_root();
    ws::set_sim_root(root);
    std::filesystem::remove(root / "PerformanceGauge.txt");
    auto p = perf();
    p.set(blocks::performance::tgt_altitude, 11000.0f);
    p.set(blocks::performance::mcp_altitude, 8000.0f);
    p.set(blocks::performance::crz_altitude, 15000.0f);
    p.set(blocks::performance::step_trigger, 0);
    p.set(blocks::performance::desspd, 240);  // no deceleration before the path's end
    view<blocks::BlockId::Change>().set(blocks::change::hold_status, 0);
    view<blocks::BlockId::Change>().set(blocks::change::spd_alt_rest, 250100);
    sim_sample.sim_height_agl = 5000;
  }
  void TearDown() override {
    ws::set_sim_root(old_root);
    std::filesystem::remove_all(root);
    LinkTest::TearDown();
  }
  blocks::View<blocks::BlockId::Performance> perf() { return view<blocks::BlockId::Performance>(); }
  std::string log() {
    std::ifstream in(root / "PerformanceGauge.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Route points along the equator, at the given distances (nm) east.
  void route(const std::vector<float>& nm, std::int32_t current) {
    auto plan = view<blocks::BlockId::FlightPlan>();
    std::int32_t i = 0;
    for (float d : nm) {
      plan.set(blocks::flight_plan::wpt(i).lat, 0.0f);
      plan.set(blocks::flight_plan::wpt(i).lon, d / 60.0f);
      ++i;
    }
    plan.set(blocks::flight_plan::num_wpt, i - 1);
    plan.set(blocks::flight_plan::current_point, current);
    view<blocks::BlockId::Change>().set(blocks::change::current_point, current);
    perf().set(blocks::performance::descent_pt, 999);
  }
};

}  // namespace gp::test
