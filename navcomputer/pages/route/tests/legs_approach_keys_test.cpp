// LEGS on the approach worked from the PC keyboard: key downs and ups as the
// desktop's keyboard hook hands them over (overlapping keys, Ctrl, Caps Lock,
// Scroll Lock switched by its own key), then a line key, on an active route
// whose aircraft flies to the runway point or to the missed-approach point.
// After every sequence: the scratchpad holds what was typed, a modification
// keeps a leg to fly (LEGS never shows MOD with no legs), the route is the
// one typed, and ERASE brings back the active route.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/input/pc_keyboard.h"
#include "navcomputer/pages/route/direct_to.h"
#include "navcomputer/pages/route/legs_entries.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"
#include "platform/winsys/keyboard.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"

namespace nc::test {
namespace {

using Idents = std::vector<std::string>;
using namespace line_pos;

// The key codes of a sequence's words beyond the CDU's own key names.
int code_of(const std::string& name) {
  if (name == "SHIFT") return ws::kKeyLeftShift;
  if (name == "LCTRL") return ws::kKeyLeftCtrl;
  if (name == "RCTRL") return ws::kKeyRightCtrl;
  if (name == "CAPS") return 58;
  if (name == "SCROLL") return 70;
  return pc_key_code_named(name);
}

class ApproachLegsKeys : public RoutePagesTest {
 protected:
  void SetUp() override {
    RoutePagesTest::SetUp();
    ws::setNamespace("legsapproach" + std::to_string(::getpid()));
    ws::ClearKeyboardState();
    register_route_pages();
    legs_entry_hooks() = {};
    install_direct_to_hooks();
    init_key_map();
    g_pc_keyboard = {};
    set_scroll_lock(true);
    // Frankfurt to Hamburg with runway 27 picked: CHARL is the last point
    // before the runway's three points.
    run("route EDDF FFM ALPHA BRAVO CHARL DELTA ECHOS HLZ EDDH");
    const struct {
      int index;
      const char* ident;
      float lat, lon;
    } runway_points[] = {{5, "RX-27", 53.63f, 10.33f}, {6, "RW27", 53.63f, 10.01f}, {7, "MA-27", 53.63f, 9.60f}};
    for (const auto& r : runway_points) {
      const auto u = static_cast<std::size_t>(r.index);
      g_plan.wpt_ident[u] = r.ident;
      g_plan.wpt_name[u] = r.ident;
      g_plan.wpt_type[u] = "RWY";
      g_plan.wpt_via[u - 1] = "DIRECT";
      g_plan.wpt_lat[u] = r.lat;
      g_plan.wpt_lon[u] = r.lon;
    }
    recompute_route();
    // Executed: ACT RTE LEGS.
    g_fmc.route_status = 1;
    g_flags.route_executed = kTrue;
    g_plan_active = g_plan;
    copy_working_to_active();
  }
  void TearDown() override {
    set_scroll_lock(false);
    ws::ShutdownWindows();
    std::error_code ec;
    std::filesystem::remove_all(ws::runtimeFolder(), ec);
    RoutePagesTest::TearDown();
  }

  // The aircraft flies to plan point `point`; LEGS page 1 is shown.
  void flying_to(std::int16_t point) {
    g_plan.plan_current_point = g_plan_active.plan_current_point = point;
    build_legs_list();
    g_frame.current_page = 200;
    g_frame.scratchpad.clear();
    g_cdu.saved_scratchpad.clear();
  }

  // One key event through the hook: the key's state, then the event with
  // the shift state of the keyboard of that moment.
  void event(int code, bool down) {
    ws::SetKeyState(code, down);
    take_hook_key({down, ws::ShiftStateOf(ws::GetKeyboardState()), 0});
  }
  // A sequence of words: "+NAME" a key down, "-NAME" a key up, "NAME" both.
  void keys(const std::string& words) {
    std::istringstream in(words);
    for (std::string w; in >> w;) {
      const char sign = w[0];
      const std::string name = sign == '+' || sign == '-' ? w.substr(1) : w;
      const int code = code_of(name);
      ASSERT_NE(code, 0) << name;
      if (sign != '-') event(code, true);
      if (sign != '+') event(code, false);
    }
  }

  // LEGS page 1 as drawn: its title (the page stays shown).
  std::string title_drawn() {
    draw(200);
    return text(title);
  }
};

struct Sequence {
  const char* what;
  std::int16_t flying_to;  // 6 RW27, 7 MA-27
  const char* keys;        // before the line key
  const char* typed;       // the scratchpad then
  const char* line_key;
  bool modifies;           // MOD after the line key, else ACT as before
  Idents route;            // after the line key
  const char* active;      // the active point after the line key
};
void PrintTo(const Sequence& s, std::ostream* out) { *out << s.what; }

const Idents kActive = {"EDDF", "FFM", "ALPHA", "BRAVO", "CHARL", "RX-27", "RW27", "MA-27", "EDDH"};
const Idents kCharlBeforeMissedApproach = {"EDDF", "FFM",  "ALPHA", "BRAVO", "CHARL", "RX-27",
                                           "RW27", "CHARL", "MA-27", "EDDH"};

class ApproachSequences : public ApproachLegsKeys, public ::testing::WithParamInterface<Sequence> {};

// After the line key: the scratchpad held what was typed; the route is the
// one typed, and a modification keeps the aircraft a leg to fly (the active
// point before the destination, shown on 1L of MOD RTE LEGS); ERASE (6L)
// brings back the route the aircraft flies.
TEST_P(ApproachSequences, KeepTheTypedRouteWithALegToFlyAndEraseBringsBackTheActive) {
  const Sequence& c = GetParam();
  ASSERT_EQ(idents(), kActive);
  flying_to(c.flying_to);
  keys(c.keys);
  EXPECT_EQ(g_frame.scratchpad, c.typed);
  keys(c.line_key);
  EXPECT_EQ(idents(), c.route);
  EXPECT_EQ(title_drawn(), c.modifies ? "MOD RTE LEGS" : "ACT RTE LEGS");
  ASSERT_LT(g_plan.plan_current_point, g_plan.point_count) << "the active point lies past the route's legs";
  EXPECT_EQ(text(data_left(1)), c.active);
  EXPECT_EQ(idents()[static_cast<std::size_t>(g_plan.plan_current_point)], c.active);
  if (!c.modifies) return;
  keys("F6");
  EXPECT_EQ(idents(), kActive);
  EXPECT_EQ(title_drawn(), "ACT RTE LEGS");
  EXPECT_EQ(g_plan.plan_current_point, c.flying_to);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ApproachSequences,
    ::testing::Values(
        // The crew's way back after a go-around: the last fix before the
        // runway typed on the missed-approach row.
        Sequence{"three CLR, CHARL key by key, 2L", 6, "BACKSPACE BACKSPACE BACKSPACE C H A R L", "CHARL", "F2", true,
                 kCharlBeforeMissedApproach, "RW27"},
        Sequence{"CHARL typed fast, each key down before the last is up", 6, "+C +H -C +A -H +R -A +L -R -L", "CHARL",
                 "F2", true, kCharlBeforeMissedApproach, "RW27"},
        Sequence{"CHARL with the right Ctrl held", 6, "+RCTRL C H A R L -RCTRL", "CHARL", "F2", true,
                 kCharlBeforeMissedApproach, "RW27"},
        Sequence{"Caps Lock still down as C goes down", 6, "+CAPS +C -CAPS -C H A R L", "CHARL", "F2", true,
                 kCharlBeforeMissedApproach, "RW27"},
        Sequence{"Scroll Lock off and on by its key, still down at C", 6, "SCROLL +SCROLL +C -SCROLL -C H A R L",
                 "CHARL", "F2", true, kCharlBeforeMissedApproach, "RW27"},
        Sequence{"HAM typed fast onto the runway row: in front of the runway", 6, "+H +A -H +M -A -M", "HAM", "F1",
                 true, {"EDDF", "FFM", "ALPHA", "BRAVO", "CHARL", "RX-27", "HAM", "RW27", "MA-27", "EDDH"}, "HAM"},
        Sequence{"BRAVO, three fixes back, on the row after the missed approach", 7, "B R A V O", "BRAVO", "F2", true,
                 {"EDDF", "FFM", "ALPHA", "BRAVO", "CHARL", "RX-27", "RW27", "MA-27", "BRAVO", "EDDH"}, "MA-27"},
        // A fix of the route on 1L is a direct-to, also one passed before.
        Sequence{"CHARL on the row of the missed approach flown to: direct to CHARL", 7, "C H A R L", "CHARL", "F1",
                 true, kActive, "CHARL"},
        // The airports are no legs: not a direct-to the origin that flies to
        // the destination, nor one to the destination that leaves no leg.
        Sequence{"the origin on 1L", 6, "E D D F", "EDDF", "F1", false, kActive, "RW27"},
        Sequence{"the destination on 1L", 7, "E D D H", "EDDH", "F1", false, kActive, "MA-27"},
        Sequence{"a part of a fix: not in the database", 6, "C H", "CH", "F2", false, kActive, "RW27"},
        Sequence{"CLR held (Shift+Backspace) on an entry, then 2L copies the row", 6, "C H +SHIFT BACKSPACE -SHIFT",
                 "", "F2", false, kActive, "RW27"}));

}  // namespace
}  // namespace nc::test
