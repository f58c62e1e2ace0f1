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


// A lever taken hold of stays where it stands; dragged, its handle moves
// with the pointer a pixel for a pixel at any scale of the window, every row
// the pointer passes sending the lever's value there (coarse motion events
// included), from each detent to each end of its travel: full reverse and
// full power for a power lever, the foot of the drag (short of feather,
// unless taken from below it) and full travel for a condition lever.  Past
// an end the lever waits there, and it is under the pointer again when the
// pointer comes back; back on the row of the press it is where it was.
TEST_F(ControlStand, HandlesMoveWithThePointerFromEachDetentToEachEnd) {
  constexpr double kFull = 16383;
  struct Kind {
    const char* name;
    bool power;
    double drawn;                  // design pixels of the handle for 16383 units
    double foot;                   // the lowest value a drag gives
    std::vector<double> detents;   // key units
  };
  const Kind kinds[] = {
      {"power", true, 366.2463918, -4096, {-4096, 0, 1638, 12615, 14745, kFull}},  // REV GI FI NOTCH RAMP full
      {"condition", false, 328.0, -3190, {-4096, -3190, 0, 4915, kFull}},          // FTR foot MIN AUTO 100 OVRD
  };
  const Levers pairs[] = {Levers::first, Levers::second, Levers::both};
  for (double scale : {0.5, 0.8, 1.0, 1.25, 2.0}) {
    cstd_scale = scale;
    const double drawn_px = scale * 864.0 / 822.0;  // window pixels of a design pixel
    for (const Kind& kind : kinds) {
      const std::uint32_t vars[2] = {kind.power ? v::kThrottle1 : v::kPropeller1, kind.power ? v::kThrottle2 : v::kPropeller2};
      const std::uint32_t keys[2] = {kind.power ? k::kThrottle1Set : k::kPropeller1Set,
                                     kind.power ? k::kThrottle2Set : k::kPropeller2Set};
      const double per_row = kFull / (kind.drawn * drawn_px);  // key units for a pixel
      const auto offset = [&](int engine, double value) {
        sim_.vars[vars[engine - 1]] = value / kFull;
        return kind.power ? power_lever_offset(engine) : condition_lever_offset(engine);
      };
      for (Levers pair : pairs)
        for (double start : kind.detents)
          for (bool up : {true, false}) {
            SCOPED_TRACE(testing::Message() << kind.name << " levers " << static_cast<int>(pair) << " at scale "
                                            << scale << " from " << start << (up ? " up" : " down"));
            const bool moves[2] = {pair != Levers::second, pair != Levers::first};
            const double low = std::min(kind.foot, start);
            const double end = up ? kFull : low;
            sim_.vars[v::kMixture1] = sim_.vars[v::kMixture2] = 1;  // the fuel on
            double at[2], before[2];
            for (int i = 0; i < 2; ++i) {
              at[i] = moves[i] ? start : 8000;
              before[i] = offset(i + 1, at[i]);
            }
            sim_.keys.clear();
            const int press = 300;
            (kind.power ? power_lever_grab : condition_lever_grab)(pair, press);
            EXPECT_TRUE(sim_.keys.empty()) << "the press alone moved a lever";
            // The hand's way: to the end and 30 rows past it in motion events
            // of 7 rows, then back to the row of the press in events of 11.
            const int beyond = static_cast<int>(std::ceil(std::abs(end - start) / per_row)) + 30;
            std::vector<int> rows;
            for (int r = 7; r < beyond; r += 7) rows.push_back(press + (up ? -r : r));
            rows.push_back(press + (up ? -beyond : beyond));
            for (int r = beyond - 11; r > 0; r -= 11) rows.push_back(press + (up ? -r : r));
            rows.push_back(press);
            int row = press;
            for (int to : rows) {
              sim_.keys.clear();
              (kind.power ? power_lever_drag : condition_lever_drag)(pair, to);
              for (const Key& key : sim_.keys) {
                const int i = key.id == keys[0] ? 0 : 1;
                ASSERT_TRUE(key.id == keys[i]) << key.id;
                ASSERT_TRUE(moves[i]) << "the lever not in the hand moved, to " << key.value << " on row " << to;
                // Every value passed: no step beyond a row's travel, none
                // against the hand.
                EXPECT_LE(std::abs(key.value - at[i]), std::ceil(per_row)) << "a value skipped on row " << to;
                EXPECT_GT((key.value - at[i]) * (row - to), 0) << "a step against the hand on row " << to;
                at[i] = key.value;
              }
              row = to;
              for (int i = 0; i < 2; ++i) {
                if (!moves[i]) continue;
                // The handle's travel since the press, in window pixels, is
                // the pointer's while the lever is within its range.
                const double handle = (before[i] - offset(i + 1, at[i])) * drawn_px;
                const double hand = press - to;
                const double reach_up = (kFull - start) / per_row, reach_down = (start - low) / per_row;
                if (hand <= reach_up && -hand <= reach_down) {
                  EXPECT_NEAR(handle, hand, 0.05) << "the handle at " << at[i] << " left the pointer on row " << to;
                } else {
                  EXPECT_EQ(at[i], hand > 0 ? kFull : low) << "past the end on row " << to;
                }
              }
            }
            for (int i = 0; i < 2; ++i)
              if (moves[i]) {
                EXPECT_EQ(at[i], start) << "back on the row of the press";
              }
          }
    }
  }
}

// A drag that passes the whole of a lever's travel in one motion event
// sends each value on the way, in order, ending at the end of the travel.
TEST_F(ControlStand, OneLongMotionEventSendsEveryValueOnTheWay) {
  sim_.vars[v::kThrottle1] = 1.0;
  power_lever_grab(Levers::first, 0);
  power_lever_drag(Levers::first, 100000);
  ASSERT_GT(sim_.keys.size(), 400u);  // a value for each of the travel's ~490 rows
  std::int32_t last = 16383;
  for (const Key& key : sim_.keys) {
    EXPECT_LT(key.value, last);
    EXPECT_GE(key.value, last - 43);  // 16383 / (366.25 * 864 / 822) key units a row
    last = key.value;
  }
  EXPECT_EQ(last, -4096);
}

// Where a press on the stand lands: each lever is taken by the whole of its
// grip (its top, middle and foot) wherever the grip stands on its travel, a
// power lever from full reverse to full power, a condition lever from
// feather to full travel; the fuel shut-off button only below a handle at
// feather, on the part the lever leaves bare.
TEST_F(ControlStand, EachHandleIsTakenByTheWholeOfItsGripOverItsTravel) {
  struct Lever {
    const char* name;
    int x;                      // the grip's middle across (gauge pixels)
    bool power;
    int engine;
    double centre0, half, drawn;  // the grip's centre row at 0, its half height, its travel
  };
  const Lever levers[] = {
      {"power 1", 241, true, 1, 461 + 93, 25, 366.2463918},
      {"power 2", 401, true, 2, 461 + 93, 25, 366.2463918},
      {"condition 1", 524, false, 1, 428 + 45, 20, 328.0},
      {"condition 2", 649, false, 2, 428 + 45, 20, 328.0},
  };
  for (const Lever& l : levers)
    for (double value : l.power ? std::vector<double>{-0.25, 0, 0.77, 1} : std::vector<double>{-0.25, -3190.0 / 16383, 0.3, 1})
      for (double along : {-1.0, 0.0, 1.0}) {
        const double centre = l.centre0 - l.drawn * value;
        const int y = static_cast<int>(std::lround(centre + along * (l.half - 2)));
        SCOPED_TRACE(testing::Message() << l.name << " at " << value << ", pressed on row " << y);
        sim_.keys.clear();
        for (std::uint32_t t : {v::kThrottle1, v::kThrottle2, v::kPropeller1, v::kPropeller2}) sim_.vars[t] = 0.5;
        sim_.vars[v::kMixture1] = sim_.vars[v::kMixture2] = 1;
        const std::uint32_t var = l.power ? (l.engine == 1 ? v::kThrottle1 : v::kThrottle2)
                                : (l.engine == 1 ? v::kPropeller1 : v::kPropeller2);
        sim_.vars[var] = value;
        ASSERT_TRUE(click_gauge("CSTD", l.x, y, kLeft));
        EXPECT_TRUE(sim_.keys.empty()) << "the press was not the lever's";
        // Toward the middle of the travel: the lever, and it alone, follows.
        click_gauge("CSTD", l.x, value > 0.5 ? y + 10 : y - 10, kDrag);
        const auto key = l.power ? (l.engine == 1 ? k::kThrottle1Set : k::kThrottle2Set)
                                 : (l.engine == 1 ? k::kPropeller1Set : k::kPropeller2Set);
        ASSERT_FALSE(sim_.keys.empty()) << "the drag did not move the lever";
        for (const Key& k : sim_.keys) EXPECT_EQ(k.id, key);
      }
  // The fuel shut-off buttons' bare part below a condition lever at feather.
  for (int x : {520, 670}) {
    SCOPED_TRACE(x);
    sim_.keys.clear();
    const bool second = x == 670;
    sim_.vars[second ? v::kPropeller2 : v::kPropeller1] = -0.25;
    sim_.vars[second ? v::kMixture2 : v::kMixture1] = 1;
    ASSERT_TRUE(click_gauge("CSTD", x, 600, kLeft));
    EXPECT_EQ(sim_.keys, (std::vector<Key>{{second ? k::kMixture2Lean : k::kMixture1Lean, 0}}));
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
  // At a scale too small to draw, a pixel is more than the whole travel:
  // the lever goes to an end at once (through where it was taken on the way
  // back).  At one too large to walk the rows of the travel, a drag across
  // the key range sends the end alone; at a larger one it is no travel.
  const std::pair<double, std::vector<Key>> scales[] = {
      {1e-300, {{k::kThrottle1Set, 16383}, {k::kThrottle1Set, 0}, {k::kThrottle1Set, -4096}}},
      {1e6, {{k::kThrottle1Set, 16383}, {k::kThrottle1Set, -4096}}},
      {1e300, {}},
  };
  for (const auto& [scale, keys] : scales) {
    SCOPED_TRACE(scale);
    cstd_scale = scale;
    sim_.keys.clear();
    sim_.vars[v::kThrottle1] = 0;
    power_lever_grab(Levers::first, 0);
    power_lever_drag(Levers::first, -2147483647);
    power_lever_drag(Levers::first, 2147483647);
    EXPECT_EQ(sim_.keys, keys);
  }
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
  ASSERT_FALSE(sim_.keys.empty());
  for (const Key& key : sim_.keys) EXPECT_EQ(key.id, k::kThrottle2Set);  // only lever 2 moves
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
  ASSERT_FALSE(sim_.keys.empty());
  for (const Key& key : sim_.keys) EXPECT_EQ(key.id, k::kThrottle1Set);
  EXPECT_EQ(sim_.keys.back().value, 11468 + 4255);  // 100 px up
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
  ASSERT_FALSE(sim_.keys.empty());
  for (const Key& key : sim_.keys) EXPECT_EQ(key.id, k::kPropeller1Set);  // only lever 1 moves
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
  EXPECT_EQ(sim_.windows, (std::vector<std::string>{"open 21", "close 22", "toggle 22", "close 22", "close 21",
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
