// Arbitrary texts typed into the FIX INFO keys on a small route: the first
// byte picks the key, the rest is the scratchpad.  Nothing may crash and the
// row count stays 0 to 3.
#include <cstddef>
#include <cstdint>
#include <string>

#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace {

// Builds a four-point route and puts the aircraft at 50.2, 9.0, between the first two points. The
// entry point runs it once per process, so the route, and whatever the keys change, carries over
// from one input to the next.
void route() {
  nc::FlightPlan& p = nc::g_plan;
  p = nc::FlightPlan{};
  const float pts[][2] = {{50.03f, 8.57f}, {50.5f, 9.6f}, {51.0f, 9.9f}, {53.63f, 9.99f}};
  const char* ids[] = {"EDDF", "FUL", "ALPHA", "EDDH"};
  for (std::size_t i = 0; i < 4; ++i) {
    p.wpt_ident[i] = ids[i];
    p.wpt_lat[i] = pts[i][0];
    p.wpt_lon[i] = pts[i][1];
    p.wpt_kind[i] = "N";
    p.wpt_alt1[i] = static_cast<std::int32_t>(i) * 3000;
    if (i > 0) {
      p.leg_course[i] = 20.0f * static_cast<float>(i);
      p.cum_distance[i] = p.cum_distance[i - 1] + 40.0f;
    }
  }
  // The index of the last point, not the number of points: four points are filled, 0 to 3.
  p.point_count = 3;
  p.plan_current_point = 1;
  nc::g_read.fs2k.set(blocks::fs2k::sim_latitude, 50.2f);
  nc::g_read.fs2k.set(blocks::fs2k::sim_longitude, 9.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    route();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  static void (*const keys[])() = {nc::fix_info_lsk_1l, nc::fix_info_lsk_2l, nc::fix_info_lsk_3l,
                                   nc::fix_info_lsk_4l, nc::fix_info_lsk_5l, nc::fix_info_lsk_6l};
  // The empty input has already returned, so size - 1 cannot wrap; a one-byte input presses its
  // key with an empty scratchpad.
  nc::g_frame.scratchpad.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (nc::g_frame.current_page != nc::kFixInfoPageCode) nc::g_frame.current_page = nc::kFixInfoPageCode;
  // The remainder maps every byte value to a key: 8 gives 2, the third one.
  keys[data[0] % 6]();
  nc::update_fix_intersections();
  if (nc::g_fix_info.row_count < 0 || nc::g_fix_info.row_count > 3) __builtin_trap();
  return 0;
}
