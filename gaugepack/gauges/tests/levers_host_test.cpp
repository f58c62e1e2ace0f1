// The control stand's levers under the hand in the built module: the stand
// window of the 72-500's panel drawn offscreen, its stand placed at the
// shipped size and smaller and larger, the levers pressed and dragged a row
// at a time in window pixels as the window passes the pointer on.  Each
// lever is taken at the top, middle or foot of its grip wherever the grip
// stands, and carried to each end of its travel (full reverse, full power;
// the foot of the condition levers' drag and 100 OVRD) and back to its rest:
// at every row the grip's centre stays where the pointer took it, and the
// picture shows the grip's band there.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "gaugepack/gauges/tests/panels_in_host.h"
#include "platform/panel/panel.h"
#include "platform/panel/variables.h"
#include "simhost/panel_view.h"

namespace {

namespace v = panel::var;
constexpr std::uint32_t kStand = 21;
constexpr double kFull = 16383;

// A lever of the stand (CSTD design pixels): the grip's middle across, its
// centre's row at 0, its travel for 16383 key units, its half height, the
// row of its white band above the centre and the band's half width.
struct Lever {
  const char* name;
  double x;
  std::uint32_t token;
  double centre0, drawn, half, band_above, band_half;
  std::vector<double> legs;  // key units: the ends of its travel and its rest
};
const Lever kLevers[] = {
    {"power lever 1", 241, v::kThrottle1, 461 + 93, 366.2463918, 25, 5, 15, {-4096, kFull, 0}},
    {"power lever 2", 401.5, v::kThrottle2, 461 + 93, 366.2463918, 25, 5, 15, {kFull, -4096, 0}},
    {"condition lever 1", 524, v::kPropeller1, 428 + 45, 328.0, 20, 4, 12, {-3190, kFull, 4915}},
    {"condition lever 2", 649, v::kPropeller2, 428 + 45, 328.0, 20, 4, 12, {kFull, -3190, 4915}},
};

class LeversInHost : public gp_test::PanelsInHost, public ::testing::WithParamInterface<int> {
 protected:
  LeversInHost() : PanelsInHost("gplevers") {}

  // The stand placed GetParam() pixels wide.
  void adjust(simhost::HostOptions& o) override {
    for (auto& w : o.panel.windows)
      for (auto& g : w.gauges)
        if (g.gauge == "CSTD") {
          g.w = GetParam();
          x0_ = g.x;
          y0_ = g.y;
        }
  }

  void SetUp() override {
    PanelsInHost::SetUp();
    if (HasFatalFailure()) return;
    panel::GAUGEHDR* g = host_->module().find("CSTD");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(host_->open_window(kStand));
    host_->run_frames(2);
    scale_ = g->y_adjust;
    ASSERT_NEAR(scale_, GetParam() / 867.0, 0.01);
    // Fuel on, and every lever out of its notch: a right click at 0.5
    // takes a lever out of its notch and puts none in.
    auto& vars = host_->variables();
    vars.set(v::kMixture1, 1);
    vars.set(v::kMixture2, 1);
    for (const Lever& l : kLevers) {
      vars.set(l.token, 0.5);
      ASSERT_TRUE(view().press(kStand, window_x(l.x), static_cast<int>(row_of(l, 0.5 * kFull)),
                               panel::mouse::kRightSingle));
      view().release();
      vars.set(l.token, 0.5);
    }
    host_->run_frames(2);
  }

  simhost::PanelView& view() { return *panels_->view(); }
  int window_x(double x) const { return static_cast<int>(std::lround(x0_ + x * scale_)); }
  // The window row of a lever's grip centre at a value.
  // (The simulator holds a lever's key value over 16384 as its position.)
  double row_of(const Lever& l, double value) const { return y0_ + scale_ * (l.centre0 - l.drawn * value / 16384); }
  double value(const Lever& l) { return std::round(host_->variables().number(l.token) * 16384); }

  // The window row of the lever's grip centre as the picture shows it: the
  // first row down the lever's travel whose white band runs across the grip.
  std::optional<double> shown_row(const Lever& l) {
    host_->run_frames(1);
    const QImage img = view().render(kStand);
    const int half = static_cast<int>(l.band_half * scale_);
    const int x = window_x(l.x);
    for (int y = static_cast<int>(y0_ + 100 * scale_); y < static_cast<int>(y0_ + 700 * scale_); ++y) {
      bool band = true;
      for (int xx = x - half; band && xx <= x + half; ++xx)
        band = img.valid(xx, y) && img.pixelColor(xx, y).lightness() > 190;
      if (band) return y + 0.5 + l.band_above * scale_;
    }
    return std::nullopt;
  }

  // Takes the lever `along` of its half grip below its centre (-1 the top,
  // 1 the foot) and drags it a row at a time until its grip's centre is at
  // `to`'s row: the grip under the pointer at every row, in the picture half
  // way and at the end, and the lever at `to` (to a row's travel).
  void drag(const Lever& l, double along, double to, double x_in_design) {
    const double from = value(l);
    const double centre = row_of(l, from);
    const int press = static_cast<int>(std::lround(centre + along * (l.half - 3) * scale_));
    const double grab = press - centre;  // where the pointer holds the grip
    SCOPED_TRACE(testing::Message() << l.name << " from " << from << " to " << to << ", taken " << grab
                                    << " px from the grip's centre");
    const int x = window_x(x_in_design);
    ASSERT_TRUE(view().press(kStand, x, press, panel::mouse::kLeftSingle)) << "no hot spot at " << x << "," << press;
    EXPECT_EQ(value(l), from) << "the press moved the lever";
    // An end of the travel is reached with the pointer a few rows past
    // its row, where the lever waits.
    const bool at_end = to == kFull || to == -4096 || to == -3190;
    const double to_row = row_of(l, to) + grab;
    const int step = to_row < press ? -1 : 1;
    const int end = static_cast<int>(std::lround(to_row)) + (at_end ? 3 * step : 0);
    for (int row = press + step; row != end + step; row += step) {
      view().move(x, row);
      const double at = value(l);
      const double past = (row - to_row) * step;  // rows past the end's
      if (at_end && past >= 1) {
        ASSERT_EQ(at, to) << "the lever is not at the end with the pointer past it, at row " << row;
      } else if (!(at_end && at == to && past > -1)) {
        ASSERT_NEAR(row_of(l, at) + grab, row, 0.6) << "the grip left the pointer at row " << row << " (lever at " << at << ")";
      }
      if (row == (press + end) / 2 || row == end) {
        const auto shown = shown_row(l);
        ASSERT_TRUE(shown.has_value()) << "no grip in the picture";
        EXPECT_NEAR(*shown + grab, std::min<double>(row * step, to_row * step) * step, 2.0)
            << "the picture's grip is not under the pointer at row " << row;
      }
    }
    view().release();
    if (!at_end) {
      EXPECT_NEAR(value(l), to, kFull / (l.drawn * scale_));
    }
  }

  double x0_ = 0, y0_ = 0, scale_ = 1;
};

TEST_P(LeversInHost, GripsStayUnderThePointerToEachEndOfTheTravel) {
  int turn = 0;
  for (const Lever& l : kLevers) {
    // From its rest (0.5 of the travel) to each end and back to its rest,
    // taken at the top, middle and foot of the grip in turn.
    for (double to : l.legs) {
      drag(l, (turn++ % 3) - 1.0, to, l.x);
      if (HasFatalFailure()) return;
    }
  }
  // Both levers of a pair from between them, from full reverse (the foot of
  // the condition levers' drag) to full power and back.
  for (int pair = 0; pair < 2; ++pair) {
    const Lever& one = kLevers[pair * 2];
    const Lever& two = kLevers[pair * 2 + 1];
    const double between = pair == 0 ? 321 : 592;
    const double low = pair == 0 ? -4096 : -3190;
    for (double to : {low, kFull}) {
      drag(one, 0, to, between);
      if (HasFatalFailure()) return;
      EXPECT_EQ(value(two), value(one)) << two.name << " did not go with " << one.name;
    }
  }
}

// Where the drag stops short of a position, the pilot is told why where he
// looks: the condition levers' tooltip names FTR and the FUEL SO button, and
// the button's what it does.
TEST_P(LeversInHost, TooltipsTellWhereTheDragStops) {
  const Lever& l = kLevers[2];
  const std::string lever = view().at(kStand, window_x(l.x), static_cast<int>(row_of(l, -3190))).tooltip;
  EXPECT_NE(lever.find("a drag stops above FTR"), std::string::npos) << lever;
  EXPECT_NE(lever.find("FUEL SO button"), std::string::npos) << lever;
  const std::string button = view().at(kStand, window_x(536), static_cast<int>(y0_ + 620 * scale_)).tooltip;
  EXPECT_NE(button.find("a lever at FTR: fuel off; fuel off: FTR, fuel on"), std::string::npos) << button;
}

// The shipped size, and the stand drawn smaller and larger in its window.
INSTANTIATE_TEST_SUITE_P(StandSizes, LeversInHost, ::testing::Values(911, 700, 1000));

}  // namespace
