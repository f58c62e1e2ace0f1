// Control stand levers, trims and window links.
#include <cmath>
#include <vector>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/control_stand.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp::test {
namespace {

namespace v = panel::var;
namespace k = panel::key;

using ControlStand = GaugeTest;

// CSTD's lever areas in gauge pixels: power lever 1, both, 2; condition
// lever 1, both, 2 (tops of the areas).
constexpr int kTop = 101, kClTop = 93;
constexpr std::uint32_t kDrag = panel::mouse::kLeftDrag;
constexpr int kPl1 = 210, kPlBoth = 300, kPl2 = 380, kCl1 = 500, kClBoth = 570, kCl2 = 630;


// A lever taken hold of anywhere in its area stays where it stands; dragged,
// it moves by the pointer's travel from there (20479 / 540 key units a pixel
// for the power levers, 20479 / 380 for the condition levers at the design
// scale), up to the values of the area's top and bottom rows.
TEST_F(ControlStand, LeversMoveWithTheHandFromWhereTheyWereGrabbed) {
  struct Case {
    const char* what;
    int x, top;              // the area
    int var;                 // the lever's variable
    double at;               // where the lever stands
    int press, to;           // rows of the press and of the drag's end (from the area's top)
    std::vector<Key> keys;   // after the drag (nothing after the press)
  };
  const std::vector<Case> cases = {
      {"power 1 at ground idle grabbed at its handle, 60 px up", kPl1, kTop, v::kThrottle1, 0.0, 453, 393,
       {{k::kThrottle1Set, 2275}}},
      {"power 2 at ground idle grabbed 22 px above, 60 px up", kPl2, kTop, v::kThrottle2, 0.0, 431, 371,
       {{k::kThrottle2Set, 2275}}},
      {"power 1 at the notch's place dragged down 100 px", kPl1, kTop, v::kThrottle1, 0.77, 170, 270,
       {{k::kThrottle1Set, 12615 - 3792}}},
      {"power 1 to the ramp and beyond: the top row's value", kPl1, kTop, v::kThrottle1, 0.0, 500, 0,
       {{k::kThrottle1Set, 18962}}},
      {"power 1 pushed from the ramp down past the bottom: the bottom row's value", kPl1, kTop, v::kThrottle1, 1.0,
       60, 539, {{k::kThrottle1Set, -1479}}},
      {"both power levers from between them", kPlBoth, kTop, v::kThrottle1, 0.0, 300, 250,
       {{k::kThrottle1Set, 1896}, {k::kThrottle2Set, 1896}}},
      {"condition 1 from AUTO's place 100 px up", kCl1, kClTop, v::kPropeller1, 0.3, 280, 180,
       {{k::kPropeller1Set, 4915 + 5389}}},
      {"condition 2 to full travel", kCl2, kClTop, v::kPropeller2, 0.3, 280, 0, {{k::kPropeller2Set, 16383}}},
      {"condition 1 down past the bottom: short of feather", kCl1, kClTop, v::kPropeller1, 0.3, 280, 439,
       {{k::kPropeller1Set, -3190}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_.keys.clear();
    sim_.vars[v::kThrottle1] = sim_.vars[v::kThrottle2] = sim_.vars[v::kPropeller1] = sim_.vars[v::kPropeller2] = 0;
    sim_.vars[c.var] = c.at;
    if (c.var == v::kThrottle1 && c.x == kPlBoth) sim_.vars[v::kThrottle2] = c.at;
    ASSERT_TRUE(click_gauge("CSTD", c.x, c.top + c.press, kLeft));
    EXPECT_TRUE(sim_.keys.empty()) << "the press alone moved a lever";
    ASSERT_TRUE(click_gauge("CSTD", c.x, c.top + c.press, kDrag));
    ASSERT_EQ(sim_.keys.size(), c.keys.size());
    for (const Key& key : sim_.keys)
      EXPECT_EQ(key.value, std::lround(c.at * 16383)) << "a drag on the row of the press moved a lever";
    sim_.keys.clear();
    ASSERT_TRUE(click_gauge("CSTD", c.x, c.top + c.to, kDrag));
    EXPECT_EQ(sim_.keys, c.keys);
  }
}

// Where a press on the stand lands: a condition lever at feather is taken by
// the whole of its handle (its top, middle and foot; the handle spans rows
// 535 to 575 there), the fuel shut-off button only below it, on the part
// the lever leaves bare.
TEST_F(ControlStand, AHandleAtFeatherIsTakenByTheWholeOfItAndTheButtonOnlyBelowIt) {
  struct Case {
    const char* what;
    int x, y;       // gauge pixels
    bool takes;     // a drag of 10 px up moves the lever
    bool fuel_cut;  // the press cut the fuel off
  };
  const std::vector<Case> cases = {
      {"condition 1, the handle's top", kCl1, 537, true, false},
      {"condition 1, its middle", kCl1, 555, true, false},
      {"condition 1, its foot", kCl1, 574, true, false},
      {"condition 1, the bare button below", kCl1, 600, false, true},
      {"condition 2, its top", kCl2, 537, true, false},
      {"condition 2, its foot", kCl2, 574, true, false},
      {"condition 2, the bare button below", kCl2, 620, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_.keys.clear();
    const bool second = c.x == kCl2;
    sim_.vars[second ? v::kPropeller2 : v::kPropeller1] = -0.25;
    sim_.vars[second ? v::kMixture2 : v::kMixture1] = 1;
    ASSERT_TRUE(click_gauge("CSTD", c.x, c.y, kLeft));
    const auto cut = second ? k::kMixture2Lean : k::kMixture1Lean;
    EXPECT_EQ(!sim_.keys.empty() && sim_.keys[0].id == cut, c.fuel_cut);
    sim_.keys.clear();
    click_gauge("CSTD", c.x, c.y - 10, kDrag);
    const auto lever = second ? k::kPropeller2Set : k::kPropeller1Set;
    EXPECT_EQ(!sim_.keys.empty() && sim_.keys.back().id == lever, c.takes);
    EXPECT_EQ(condition_lever_offset(second ? 2 : 1), 82.0) << "a press moved the lever";
  }
}

TEST_F(ControlStand, DragsWithoutAScaleDoNothing) {
  for (double scale : {0.0, -1.0}) {
    cstd_scale = scale;
    power_lever_grab(Levers::both, 10);
    power_lever_drag(Levers::both, 0);
    condition_lever_grab(Levers::both, 10);
    condition_lever_drag(Levers::both, 0);
  }
  EXPECT_TRUE(sim_.keys.empty());
  cstd_scale = 1e-300;  // travel beyond the key range stops at the top row's value, saturated
  power_lever_grab(Levers::first, 0);
  power_lever_drag(Levers::first, -1000);
  ASSERT_EQ(sim_.keys.size(), 1u);
  EXPECT_EQ(sim_.keys[0].value, 2147483647);
}

TEST_F(ControlStand, ScaleFollowsTheRenderedBackground) {
  panel::GAUGEHDR* g = gauge_header("CSTD");
  element_at_depth(g, 0)->image_data.height = 864;
  g->gauge_callback(g, panel::kPostInstall, 0);
  EXPECT_DOUBLE_EQ(cstd_scale, 1.0);
  element_at_depth(g, 0)->image_data.height = 432;
  g->gauge_callback(g, panel::kPreUpdate, 0);
  EXPECT_DOUBLE_EQ(cstd_scale, 0.5);
}

TEST_F(ControlStand, PowerLeverNotch) {
  state.ATR_CSTD_PL_AVAIL = true;
  for (double lever : {0.6, 0.8}) {
    sim_.vars[v::kThrottle1] = lever;
    click_gauge("CSTD", kPl1, kTop + 10, kRight);
    EXPECT_FALSE(state.ATR_CSTD_PL1_NOTCH) << lever;
  }
  sim_.vars[v::kThrottle1] = 0.7;
  click_gauge("CSTD", kPl1, kTop + 10, kRight);
  EXPECT_TRUE(state.ATR_CSTD_PL1_NOTCH);
  EXPECT_DOUBLE_EQ(power_lever_offset(1), -282.00972168600003);
  // Held in the notch: drags in its own area and in the area of both leave it.
  click_gauge("CSTD", kPl1, kTop + 200, kLeft);
  click_gauge("CSTD", kPl1, kTop + 150, kDrag);
  click_gauge("CSTD", kPlBoth, kTop + 200, kLeft);
  click_gauge("CSTD", kPlBoth, kTop + 150, kDrag);
  EXPECT_EQ(sim_.keys.size(), 1u);
  EXPECT_EQ(sim_.keys[0].id, k::kThrottle2Set);
  // Released with 12750.
  sim_.keys.clear();
  click_gauge("CSTD", kPl1, kTop + 10, kRight);
  EXPECT_FALSE(state.ATR_CSTD_PL1_NOTCH);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kThrottle1Set, 12750}}));
  // Without the notches available a notch flag holds nothing.
  state.ATR_CSTD_PL_AVAIL = false;
  sim_.vars[v::kThrottle1] = 0.5;
  click_gauge("CSTD", kPl1, kTop + 10, kRight);
  click_gauge("CSTD", kPl1, kTop + 10, kRight);  // 0.5: no notch, and none to release
  sim_.vars[v::kThrottle1] = 0.7;
  click_gauge("CSTD", kPl1, kTop + 10, kRight);
  EXPECT_TRUE(state.ATR_CSTD_PL1_NOTCH);
  EXPECT_DOUBLE_EQ(power_lever_offset(1), -366.2463918 * 0.7);
  sim_.keys.clear();
  click_gauge("CSTD", kPl1, kTop + 100, kLeft);
  click_gauge("CSTD", kPl1, kTop + 0, kDrag);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kThrottle1Set, 11468 + 3792}}));
}

TEST_F(ControlStand, ConditionLeverNotch) {
  state.ATR_CSTD_CL_AVAIL = true;
  sim_.vars[v::kMixture2] = 1;
  sim_.vars[v::kPropeller2] = 0.3;
  click_gauge("CSTD", kClBoth, kClTop + 10, kRight);
  EXPECT_FALSE(state.ATR_CSTD_CL1_NOTCH);  // lever 1 at 0
  EXPECT_TRUE(state.ATR_CSTD_CL2_NOTCH);
  EXPECT_DOUBLE_EQ(condition_lever_offset(2), -98.4);
  click_gauge("CSTD", kClBoth, kClTop + 10, kLeft);
  click_gauge("CSTD", kClBoth, kClTop + 5, kDrag);
  EXPECT_EQ(sim_.keys.size(), 1u);  // only lever 1 moves
  sim_.keys.clear();
  click_gauge("CSTD", kCl2, kClTop + 10, kRight);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kPropeller2Set, 4500}}));
}

TEST_F(ControlStand, FuelShutOffAndFeather) {
  // At feather with fuel on: the click cuts the fuel off.
  sim_.vars[v::kPropeller1] = -0.25;
  sim_.vars[v::kMixture1] = 1.0;
  // The button's part below the handle of a lever at feather.
  ASSERT_TRUE(click_gauge("CSTD", 520, 600, kLeft));
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kMixture1Lean, 0}}));
  // Fuel cut off: drawn below the travel, and the lever held at feather.
  sim_.keys.clear();
  sim_.vars[v::kMixture1] = 0;
  EXPECT_DOUBLE_EQ(condition_lever_offset(1), 131.2);
  EXPECT_TRUE(sim_.keys.empty());
  sim_.vars[v::kPropeller1] = 0.0;  // moved off feather meanwhile: one event brings it back
  condition_lever_offset(1);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kPropeller1Set, -4096}}));
  // Clicked again: fuel on at feather.
  sim_.keys.clear();
  sim_.vars[v::kPropeller1] = -0.25;
  click_gauge("CSTD", 520, 600, kLeft);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kMixture1Set, 1024}, {k::kPropeller1Set, -4096}}));
  EXPECT_EQ(sound_requests[kSndClickLoud], 2u);
  sim_.vars[v::kMixture1] = 1024.0 / 16384;
  EXPECT_DOUBLE_EQ(condition_lever_offset(1), 82.0);
  // Above feather with fuel on: nothing, not even a sound.
  sim_.keys.clear();
  sim_.vars[v::kPropeller1] = 0.5;
  sim_.vars[v::kMixture1] = 1.0;
  click_gauge("CSTD", 520, 600, kLeft);
  EXPECT_TRUE(sim_.keys.empty());
  EXPECT_EQ(sound_requests[kSndClickLoud], 2u);
}

TEST_F(ControlStand, ParkingBrakeAndFlapLever) {
  click_gauge("CSTD", 50, 200, kLeft);
  sim_.vars[v::kParkingBrake] = 32767;
  click_gauge("CSTD", 50, 200, kLeft);
  click_gauge("CSTD", 760, 200, kLeft);
  click_gauge("CSTD", 760, 400, kLeft);
  click_gauge("CSTD", 700, 720, kLeft);  // FSUIPC area: no key event
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kParkingBrakeSet, 32767}, {k::kParkingBrakeSet, 0},
                                          {k::kFlapsDecr, 0}, {k::kFlapsIncr, 0}}));
  EXPECT_EQ(sound_requests[kSndClickLoud], 4u);
}

TEST_F(ControlStand, TrimSwitches) {
  // Aileron: a click when leaving the centre and on release, none while held.
  click_gauge("TRMS", 100, 80, kLeft);
  click_gauge("TRMS", 100, 80, kRepeat | kLeft);
  EXPECT_EQ(trim_switch_position[0], 0u);
  EXPECT_EQ(sound_requests[kSndClickQuiet], 1u);
  click_gauge("TRMS", 100, 80, kRelease);
  EXPECT_EQ(trim_switch_position[0], 1u);
  EXPECT_EQ(sound_requests[kSndClickQuiet], 2u);
  click_gauge("TRMS", 150, 200, kLeft);  // rudder knob, right half
  EXPECT_EQ(trim_switch_position[1], 2u);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kAileronTrimLeft, 0}, {k::kAileronTrimLeft, 0}, {k::kRudderTrimRight, 0}}));
  // Pitch: a click on every press and repeat, the value kept in range.
  sim_.keys.clear();
  sound_requests.fill(0);
  sim_.vars[v::kElevatorTrim] = 0.1;  // t = -6705
  click_gauge("TRMS", 80, 345, kLeft);
  click_gauge("TRMS", 80, 345, kRepeat | kLeft);
  sim_.vars[v::kElevatorTrim] = -0.3;  // t = 20115
  click_gauge("TRMS", 80, 345, kLeft);
  sim_.vars[v::kElevatorTrim] = 0.3;
  click_gauge("TRMS", 80, 370, kLeft);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kElevatorTrimSet, 6295},
                                          {k::kElevatorTrimSet, 6295},
                                          {k::kElevatorTrimSet, -16383},
                                          {k::kElevatorTrimSet, 16383}}));
  EXPECT_EQ(sound_requests[kSndClickQuiet], 4u);
  EXPECT_EQ(trim_switch_position[2], 2u);
}

TEST_F(ControlStand, WindowLinks) {
  click_gauge("CST3", 10, 10, kLeft);
  click_gauge("APDT", 10, 10, kLeft);
  click_gauge("APDC", 10, 10, kLeft);
  click_gauge("CSTC", 10, 10, kLeft);
  click_gauge("OVHC", 10, 10, kLeft);
  click_gauge("OHNL", 700, 840, kLeft);
  EXPECT_EQ(sim_.windows, (std::vector<std::string>{"open 21", "close 22", "open 22", "close 22", "close 21",
                                                    "close 20", "open 21"}));
}

TEST_F(ControlStand, StandPictureByModelAndLighting) {
  panel::GAUGEHDR* g = gauge_header("CSNL");
  auto shown = [&] {
    std::vector<int> ids;
    for (int d = 0; d < 8; ++d) {
      const panel::ElementHeader* e = element_at_depth(g, d);
      if (!(e->image_flags & panel::image::kHideSelf)) ids.push_back(e->resource_id);
    }
    return ids;
  };
  const std::pair<int, int> models[] = {{42300, 1050}, {42500, 1052}, {72200, 1054}, {72201, 1054},
                                        {72202, 1054}, {72212, 1054}, {72500, 1056}};
  for (auto [model, picture] : models) {
    state.ATR_MSYS_MODEL = model;
    state.ATR_MSYS_LIGHTING = false;
    g->gauge_callback(g, panel::kPreUpdate, 0);
    EXPECT_EQ(shown(), std::vector<int>{picture}) << model;
    state.ATR_MSYS_LIGHTING = true;
    g->gauge_callback(g, panel::kPreUpdate, 0);
    EXPECT_EQ(shown(), std::vector<int>{picture + 1}) << model;
  }
  state.ATR_MSYS_MODEL = 12345;
  g->gauge_callback(g, panel::kPreUpdate, 0);
  EXPECT_EQ(shown(), std::vector<int>{1057});
}

}  // namespace
}  // namespace gp::test
