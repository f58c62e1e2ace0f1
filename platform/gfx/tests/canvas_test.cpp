#include <gtest/gtest.h>

#include <QImage>

#include "platform/gfx/font_map.h"
#include "platform/gfx/gui_app.h"
#include "platform/gfx/qt_canvas.h"
#include "platform/gfx/recording_canvas.h"

namespace gfx {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF, kGreen = 0xFF32CD32, kRed = 0xFFFF0000, kYellow = 0xFFFFFF00;

// A needle turned by 90 degrees about (50, 50), a fill clipped to the upper
// half of a circle, a quarter arc and a bottom-aligned text.
void draw_scene(Canvas& c) {
  c.clear(0xFF000000);
  c.set_smoothing(smoothing_high_quality);
  c.set_text_rendering(text_anti_alias);
  c.translate(50, 50);
  c.rotate(90);
  c.draw_line(Pen{kWhite, 3}, {0, 0}, {0, -40});
  c.reset_transform();
  c.set_clip_ellipse({10, 10, 40, 40});
  c.intersect_clip_rect({10, 10, 40, 20});
  c.fill_rectangle(Brush{kGreen}, {0, 0, 100, 100});
  c.reset_clip();
  c.draw_arc(Pen{kRed, 2}, {60, 60, 30, 30}, 0, 90);
  c.draw_string("88", Font{"Arial", 12, 0}, {5, 95}, StringFormat{Align::near, Align::far}, Brush{kYellow});
}

void expect_near(PointF got, PointF want) {
  EXPECT_NEAR(got.x, want.x, 1e-3);
  EXPECT_NEAR(got.y, want.y, 1e-3);
}

TEST(Canvas, TransformsApplyBeforeThoseAlreadySet) {
  RecordingCanvas c;
  c.scale(2, 2);
  c.translate(10, 5);
  c.rotate(90);
  c.draw_line(Pen{}, {1, 0}, {0, 1});
  // (1,0) turned clockwise is (0,1), moved to (10,6), scaled to (20,12).
  const auto& call = c.calls().back();
  expect_near(call.device[0], {20, 12});
  expect_near(call.device[1], {18, 10});
  c.reset_transform();
  EXPECT_EQ(c.transform(), Matrix{});
  c.set_transform(Matrix{1, 0, 0, 1, 3, 4});
  expect_near(c.transform().map({1, 1}), {4, 5});
}

TEST(Canvas, RecordingSeesDeviceCoordinatesClipAndTexts) {
  RecordingCanvas c;
  draw_scene(c);
  const auto lines = c.of(CanvasCall::Op::line);
  ASSERT_EQ(lines.size(), 1u);
  expect_near(lines[0]->device[0], {50, 50});
  expect_near(lines[0]->device[1], {90, 50});
  EXPECT_FALSE(lines[0]->clipped);

  const auto fills = c.of(CanvasCall::Op::fill_rectangle);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_TRUE(fills[0]->clipped);
  ASSERT_EQ(c.of(CanvasCall::Op::clip_ellipse).size(), 1u);
  EXPECT_EQ(c.of(CanvasCall::Op::clip_rect)[0]->box, (RectF{10, 10, 40, 20}));

  const auto arcs = c.of(CanvasCall::Op::arc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_FALSE(arcs[0]->clipped);
  expect_near(arcs[0]->device[0], {90, 75});  // 0 degrees: the +x side
  expect_near(arcs[0]->device[1], {75, 90});  // 90 degrees clockwise: the bottom

  EXPECT_EQ(c.texts(), std::vector<std::string>{"88"});
  const auto text = c.of(CanvasCall::Op::string)[0];
  EXPECT_EQ(text->font.family, "Arial");
  EXPECT_EQ(text->format.line_align, Align::far);
  expect_near(text->device[0], {5, 95});
  EXPECT_EQ(c.of(CanvasCall::Op::smoothing)[0]->hint, smoothing_high_quality);
}

class QtCanvasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_gui_app(); }
  QImage image{100, 100, QImage::Format_ARGB32_Premultiplied};
  QRgb at(int x, int y) const { return image.pixel(x, y); }
};

TEST_F(QtCanvasTest, DrawsTheSameSceneInPixels) {
  {
    QtCanvas c(image);
    draw_scene(c);
  }
  EXPECT_EQ(at(80, 50), qRgb(255, 255, 255));  // the needle now points right
  EXPECT_EQ(at(50, 20), qRgb(0, 0, 0));        // not up
  EXPECT_EQ(at(30, 15), qRgb(50, 205, 50));    // inside the clipped half circle
  EXPECT_EQ(at(30, 45), qRgb(0, 0, 0));        // below the clip rectangle
  EXPECT_EQ(at(11, 11), qRgb(0, 0, 0));        // outside the ellipse
  EXPECT_EQ(at(95, 5), qRgb(0, 0, 0));
  EXPECT_GT(qRed(at(85, 85)), 120);            // the arc at 45 degrees
  EXPECT_EQ(at(64, 64), qRgb(0, 0, 0));
  int yellow = 0;
  for (int y = 70; y < 96; ++y)
    for (int x = 5; x < 35; ++x) yellow += qRed(at(x, y)) > 200 && qGreen(at(x, y)) > 200 && qBlue(at(x, y)) < 80;
  EXPECT_GT(yellow, 20);
  int yellow_below = 0;
  for (int x = 0; x < 100; ++x)
    for (int y = 96; y < 100; ++y) yellow_below += qRed(at(x, y)) > 200 && qBlue(at(x, y)) < 80;
  EXPECT_EQ(yellow_below, 0);
}

TEST_F(QtCanvasTest, ScaledTextGrowsWithTheTransformAndArrowCapsReachTheTip) {
  QtCanvas c(image);
  const SizeF plain = c.measure_string("000", Font{"Arial", 10, 0});
  EXPECT_NEAR(plain.width, 3 * 0.556 * 40 / 3, 1.0);  // Arial digits are 0.556 em wide
  RecordingCanvas r;
  EXPECT_NEAR(r.measure_string("000", Font{"Arial", 10, 0}).width, plain.width, 0.5);

  c.clear(0xFF000000);
  Pen pen{kWhite, 4};
  pen.end_cap = LineCap::arrow_anchor;
  c.draw_line(pen, {10, 50}, {60, 50});
  EXPECT_EQ(qRed(at(30, 50)), 255);
  EXPECT_EQ(qRed(at(53, 47)), 255);  // the head is wider than the shaft
  EXPECT_EQ(qRed(at(30, 47)), 0);
  EXPECT_EQ(qRed(at(61, 50)), 0);  // and ends at the line's end

  c.clear(0xFF000000);
  c.scale(2, 2);
  c.draw_string("M", Font{"Arial", 10, style_bold}, {10, 10}, StringFormat{}, Brush{kWhite});
  int lit_right = 0;
  for (int y = 20; y < 50; ++y)
    for (int x = 35; x < 50; ++x) lit_right += qRed(at(x, y)) > 128;
  EXPECT_GT(lit_right, 0);  // an "M" of 10 points at scale 2 reaches past x = 35
}

TEST(Canvas, ArcsOnEllipsesUseTrueAngles) {
  RecordingCanvas c;
  c.draw_arc(Pen{}, {0, 0, 40, 20}, 45, 45);  // a 40 x 20 ellipse around (20, 10)
  const auto& arc = c.calls().back();
  // The point at a true 45 degrees lies on the diagonal from the centre.
  EXPECT_NEAR(arc.device[0].x - 20, arc.device[0].y - 10, 1e-3);
  expect_near(arc.device[1], {20, 20});
  EXPECT_DOUBLE_EQ(ellipse_parameter_deg(-270, 5, 5), -270);
  EXPECT_NEAR(ellipse_parameter_deg(450, 20, 10), 450, 1e-9);
}

TEST(FormatText, FormatsLikePrintf) {
  EXPECT_EQ(format_text("%03d", 7), "007");
  EXPECT_EQ(format_text("VS %+5d FPM", -200), "VS  -200 FPM");
  EXPECT_EQ(format_text("%s", ""), "");
}

}  // namespace
}  // namespace gfx
