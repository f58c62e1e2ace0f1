// The primary flight display and the composite, drawn unscaled on the
// recording canvas: device coordinates are reference-frame units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/displays/pfd.h"
#include "gaugepack/displays/tests/display_fixture.h"

namespace gp::test {
namespace {

// Draws the primary flight display, the composite and their single parts on a recording canvas,
// and checks the recorded shapes, colours, texts and positions. The tests of the sphere draw the
// full picture through draw() and find their shapes by geometry; most annunciation tests call one
// drawing function directly, after emptying the recording themselves. Inputs come from the unit's
// fields and from the shared state, and they carry over from one case to the next within a test.
// Tables of cases place values on both sides of each limit, so a changed comparison or rounding
// shows up as a failed case.
constexpr float cx = 87, cy = 70;

struct Pfd : DisplayRig {
  gfx::RecordingCanvas canvas;
  void draw() {
    canvas.clear_calls();
    pfd_draw(unit, canvas);
  }
  void composite() {
    canvas.clear_calls();
    pfd_draw_composite(unit, canvas);
  }
  // The horizon: the white 400-unit line of the sphere.
  std::vector<const Call*> horizons() const {
    // Matches world coordinates, which pitch and bank leave alone, so the line is found at any
    // attitude.
    std::vector<const Call*> out;
    for (const Call* l : in_colour(canvas, Op::line, kWhite))
      if (std::fabs(l->world[0].x + 200) < 0.01f && std::fabs(l->world[1].x - 200) < 0.01f) out.push_back(l);
    return out;
  }
  // The course pointer's yellow triangle.
  std::size_t course_pointers() const {
    // The number of points tells the triangle from the other yellow polygons, such as the runway
    // with its eight.
    std::size_t n = 0;
    for (const Call* p : in_colour(canvas, Op::polygon, kYellow)) n += p->device.size() == 3;
    return n;
  }
  // The rising runway: the yellow eight-point outline.
  std::vector<const Call*> runways() const {
    std::vector<const Call*> out;
    for (const Call* p : in_colour(canvas, Op::polygon, kYellow))
      if (p->device.size() == 8) out.push_back(p);
    return out;
  }
};

TEST(PfdSphere, LevelAttitudeLadderAndLabels) {
  Pfd p;
  p.draw();
  ASSERT_EQ(p.horizons().size(), 1u);
  EXPECT_TRUE(near(p.horizons()[0]->device[0], {cx - 200, cy}));
  EXPECT_TRUE(near(p.horizons()[0]->device[1], {cx + 200, cy}));
  EXPECT_TRUE(p.horizons()[0]->clipped);
  // The horizon itself carries no label.
  EXPECT_TRUE(strings(p.canvas, "0").empty());
  for (int deg = 10; deg <= 90; deg += 10) {
    const auto labels = strings(p.canvas, std::to_string(deg));
    ASSERT_EQ(labels.size(), 4u) << deg;  // both sides, above and below
    // The ladder has 1.926 units per degree, and the text starts 6 units above its rung: for 10
    // degrees that is 70 - 19.26 - 6 = 44.74 above and 83.26 below.
    const float above = cy - deg * 1.926f - 6, below = cy + deg * 1.926f - 6;
    // The indices also fix the drawing order: the pair below the horizon first, and the left label
    // before the right.
    EXPECT_TRUE(near(labels[0]->device[0], {cx - 25, below}, 0.02f)) << deg;
    EXPECT_TRUE(near(labels[1]->device[0], {cx + 10, below}, 0.02f)) << deg;
    EXPECT_TRUE(near(labels[2]->device[0], {cx - 25, above}, 0.02f)) << deg;
    EXPECT_TRUE(near(labels[3]->device[0], {cx + 10, above}, 0.02f)) << deg;
    EXPECT_EQ(labels[0]->font.size_pt, 7.5f);
  }
  // The clip: the circle of 104 and the 94-wide rectangle, then removed
  // before the bank scale and the horizon marks.
  const auto ellipse = p.canvas.of(Op::clip_ellipse);
  const auto rect = p.canvas.of(Op::clip_rect);
  ASSERT_EQ(ellipse.size(), 1u);
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(ellipse[0]->box, (gfx::RectF{cx - 52, cy - 52, 104, 104}));
  // The rectangle runs from x = 40 to 134 and so cuts 5 units off each side of the circle, which
  // runs from 35 to 139.
  EXPECT_EQ(rect[0]->box, (gfx::RectF{cx - 47, cy - 52, 94, 104}));
  // The left horizon mark starts at x = 32, outside the clip, so most of it would vanish if the
  // clip were still set.
  bool marks = false;
  for (const Call* l : in_colour(p.canvas, Op::line, kWhite))
    if (near(l->device[0], {32, cy}) && near(l->device[1], {43, cy})) marks = !l->clipped;
  EXPECT_TRUE(marks);
}

TEST(PfdSphere, PitchAndBankMoveTheHorizon) {
  Pfd p;
  p.unit.pitch = -90;
  p.draw();
  ASSERT_EQ(p.horizons().size(), 1u);
  // A negative pitch moves the horizon down: 90 * 1.926 = 173.34 units.
  EXPECT_NEAR(p.horizons()[0]->device[0].y, cy + 173.34f, 0.01f);

  p.unit.pitch = 0;
  p.unit.bank = 30;
  p.draw();
  // Turned clockwise by 30 degrees about the centre: the right end goes down.
  const gfx::PointF right = p.horizons()[0]->device[1];
  // 0.5235988 is 30 degrees in radians, which puts the right end at about (260.2, 170).
  EXPECT_NEAR(right.x, cx + 200 * std::cos(0.5235988f), 0.01f);
  EXPECT_NEAR(right.y, cy + 200 * std::sin(0.5235988f), 0.01f);
  // The bank pointer turns with the sphere; the scale does not.
  const auto pointer = in_colour(p.canvas, Op::fill_polygon, kWhite);
  ASSERT_EQ(pointer.size(), 1u);
  // The pointer's third point is its tip, 52 units from the centre: x = 87 + 26 = 113.
  EXPECT_NEAR(pointer[0]->device[2].x, cx + 52 * std::sin(0.5235988f), 0.01f);
  // The scale's zero triangle must keep its tip at (87, 18) while the sphere is banked.
  int zero_triangle = 0;
  for (const Call* t : in_colour(p.canvas, Op::polygon, kWhite))
    zero_triangle += t->device.size() == 3 && near(t->device[2], {cx, cy - 52}, 0.01f);
  EXPECT_EQ(zero_triangle, 1);
}

TEST(PfdSphere, RisingRunwayBelow200Feet) {
  struct Case {
    float height;
    bool drawn;
    float bottom;
  };
  Pfd p;
  // The runway's lower edge climbs from 45 units under the centre at 200 feet to 3 at touchdown.
  // 200 itself still draws; 200.5 checks that the height is not cut to a whole number before the
  // comparison.
  for (const Case& c : {Case{200, true, cy + 45}, Case{0, true, cy + 3}, Case{200.5f, false, 0}, Case{201, false, 0}}) {
    p.unit.radio_height = c.height;
    p.draw();
    const auto runway = p.runways();
    ASSERT_EQ(runway.size(), c.drawn ? 1u : 0u) << c.height;
    if (c.drawn) {
      EXPECT_NEAR(runway[0]->device[2].y, c.bottom, 1e-3) << c.height;
    }
  }
}

TEST(PfdAnnunciations, RadioAndDecisionHeight) {
  struct Case {
    float height;
    bool on_ground;
    const char* shown;  // null: nothing
  };
  Pfd p;
  // Heights are cut down, never rounded up: to steps of 5 below 100 (97.9 reads 95) and to steps
  // of 10 from there (1234.5 reads 1230). The text is padded to four places. 2500 is the last
  // height shown, a NaN shows nothing, and on the ground the reading is 0 whatever the height,
  // here 37.
  const Case cases[] = {{2500, false, "2500"}, {2501, false, nullptr}, {97.9f, false, "  95"},
                        {1234.5f, false, "1230"}, {100, false, " 100"}, {101, false, " 100"},
                        {37, true, "   0"}, {std::nanf(""), false, nullptr}};
  for (const Case& c : cases) {
    p.unit.radio_height = c.height;
    p.unit.on_ground = c.on_ground;
    p.canvas.clear_calls();
    pfd_radio_height(p.unit, p.canvas);
    const auto texts = p.canvas.texts();
    if (c.shown == nullptr) {
      EXPECT_TRUE(texts.empty()) << c.height;
      continue;
    }
    ASSERT_EQ(texts.size(), 2u) << c.height;
    EXPECT_EQ(texts[0], c.shown);
    // Aligned at the far edge, the digits keep their place as the number grows.
    EXPECT_EQ(p.canvas.of(Op::string)[0]->format.align, gfx::Align::far);
  }

  // The amber DH alert from 100 ft above the decision height down, in
  // flight only: parked on the ground (radio height 0) it stays out.
  state.ATR_MSYS_DH = 200;
  // With a decision height of 200 the alert begins at exactly 300; 300.5 is still outside. The
  // last case is well within the band, so only being on the ground holds the alert back.
  const struct {
    float height;
    bool on_ground;
    bool alert;
  } dh_cases[] = {{300.0f, false, true}, {300.5f, false, false}, {0.0f, false, true}, {0.0f, true, false},
                  {150.0f, true, false}};
  for (const auto& c : dh_cases) {
    p.unit.radio_height = c.height;
    p.unit.on_ground = c.on_ground;
    p.canvas.clear_calls();
    pfd_decision_height(p.unit, p.canvas);
    // The chosen height itself is shown in every case, with or without the alert.
    EXPECT_EQ(strings(p.canvas, "200").size(), 1u);
    EXPECT_EQ(in_colour(p.canvas, Op::string, kAmber).size(), c.alert ? 1u : 0u) << c.height << " " << c.on_ground;
  }
  // Back in flight at a height of 150, so the empty picture below can only come from the decision
  // height of 0.
  p.unit.on_ground = false;
  state.ATR_MSYS_DH = 0;
  p.canvas.clear_calls();
  pfd_decision_height(p.unit, p.canvas);
  EXPECT_TRUE(p.canvas.calls().empty());
}

TEST(PfdAnnunciations, ModeAnnunciatorTables) {
  struct Case {
    // A vmode of -1 is this table's own mark for VNAV; the loop turns it into mode 0 plus the
    // engaged flag.
    int hmode, vmode;
    float nav_dev, gs_dev;
    bool localizer;
    const char* lat_armed;
    const char* lat_active;
    const char* vert_armed;
    const char* vert_active;
  };
  // The size of the deviation decides, not its side. A localizer is armed beyond 120, captured
  // with a star from 120 down, and plain at 40. For a VOR, 120.9 already captures and 40.9 is
  // already plain, as if cut to 120 and 40. The glide slope is armed at 119, captured at 118 and
  // plain at 40.
  const Case cases[] = {
      {2, 0, 121, 0, true, "LOC", "", "", ""},      {2, 0, 120, 0, true, "", "LOC*", "", ""},
      {2, 0, 40, 0, true, "", "LOC ", "", ""},      {2, 0, -121, 0, false, "VOR", "", "", ""},
      {2, 0, 120.9f, 0, false, "", "VOR*", "", ""}, {2, 0, 41, 0, false, "", "VOR*", "", ""},
      {2, 0, 40.9f, 0, false, "", "VOR ", "", ""},  {3, 0, 121, 0, false, "LOC", "", "", ""},
      {1, 0, 0, 0, false, "", "HDG ", "", ""},      {4, 0, 0, 0, false, " BC", "", "", ""},
      {5, 0, 0, 0, false, "", "LNAV", "", ""},      {0, 4, 0, 119, false, "", "", " GS", ""},
      {0, 4, 0, 118, false, "", "", "", " GS*"},    {0, 4, 0, -40, false, "", "", "", " GS "},
      {0, 1, 0, 0, false, "", "", "", "IAS"},       {0, 2, 0, 0, false, "", "", "", "VS"},
      // VNAV flies the pitch where no vertical mode is (vmode -1: VNAV engaged).
      {5, -1, 0, 0, false, "", "LNAV", "", "VNAV"}, {5, 0, 0, 0, false, "", "LNAV", "", ""},
  };
  Pfd p;
  p.unit.fd_on = true;
  for (const Case& c : cases) {
    state.ATR_MSYS_APLT_HMODE = c.hmode;
    state.ATR_MSYS_APLT_VMODE = c.vmode < 0 ? 0 : c.vmode;
    // Written for every case, so the last one, the same lateral mode without VNAV, proves that the
    // text goes out again.
    state.aplt_vnav_engaged = c.vmode < 0;
    p.unit.nav1_deviation = c.nav_dev;
    p.unit.gs_deviation = c.gs_dev;
    p.unit.nav1_localizer = c.localizer;
    p.canvas.clear_calls();
    pfd_mode_annunciator(p.unit, p.canvas);
    // Finds a text by colour and place, so a right word in the wrong column fails. Where nothing
    // is drawn it returns an empty text, which is how the table writes an unlit column.
    auto at = [&](float x, std::uint32_t colour) -> std::string {
      for (const Call* s : in_colour(p.canvas, Op::string, colour))
        if (near(s->device[0], {x, 5})) return s->text;
      return "";
    };
    const std::string where = std::to_string(c.hmode) + "/" + std::to_string(c.vmode);
    EXPECT_EQ(at(5, kWhite), c.lat_armed) << where << " " << c.nav_dev;
    EXPECT_EQ(at(35, kGreen), c.lat_active) << where << " " << c.nav_dev;
    EXPECT_EQ(at(139, kWhite), c.vert_armed) << where << " " << c.gs_dev;
    EXPECT_EQ(at(169, kGreen), c.vert_active) << where << " " << c.gs_dev;
  }

  // Altitude mode by the distance to the selected altitude.
  state.ATR_MSYS_APLT_HMODE = 0;
  state.ATR_MSYS_APLT_VMODE = 3;
  struct Alt {
    float selected;
    const char* text;
  };
  // Measured from an own altitude of 3000, which this test does not set itself, the differences
  // are 251, 250, 51 and 50: armed beyond 250, captured down to 51, held from 50.
  for (const Alt& a : {Alt{3251, "ALT"}, Alt{3250, "ALT*"}, Alt{2949, "ALT*"}, Alt{3050, "ALT "}}) {
    p.unit.selected_altitude = a.selected;
    p.canvas.clear_calls();
    pfd_mode_annunciator(p.unit, p.canvas);
    EXPECT_EQ(strings(p.canvas, a.text).size(), 1u) << a.selected;
  }

  // Neither autopilot nor flight director: nothing; the autopilot adds "AP ENG".
  p.unit.fd_on = false;
  p.canvas.clear_calls();
  pfd_mode_annunciator(p.unit, p.canvas);
  EXPECT_TRUE(p.canvas.calls().empty());
  // The autopilot alone is enough to bring the annunciator up. The recording needs no clearing,
  // since the call before left it empty.
  p.unit.ap_on = true;
  pfd_mode_annunciator(p.unit, p.canvas);
  EXPECT_EQ(strings(p.canvas, "AP ENG").size(), 1u);
}

TEST(PfdAnnunciations, LocalizerAndGlideSlopePointers) {
  Pfd p;
  p.canvas.clear_calls();
  pfd_localizer_scale(p.unit, p.canvas);
  efis_glideslope_scale(p.unit, p.canvas);
  EXPECT_TRUE(p.canvas.calls().empty()) << "nothing without an ILS";

  p.unit.nav1_ils = true;
  p.unit.nav1_signal = 1;
  p.unit.nav1_localizer = true;
  struct Case {
    float deviation;
    float offset;
  };
  // 90 units of deviation give the full 20 units of travel, so 45 gives 10, and 500 stops at 20.
  // Both pointers get the same deviation: positive moves the diamond right and the glide slope
  // pointer down.
  for (const Case& c : {Case{90, 20}, Case{500, 20}, Case{-90, -20}, Case{45, 10}, Case{0, 0}}) {
    p.unit.nav1_deviation = c.deviation;
    p.unit.gs_deviation = c.deviation;
    p.canvas.clear_calls();
    pfd_localizer_scale(p.unit, p.canvas);
    efis_glideslope_scale(p.unit, p.canvas);
    const auto diamond = in_colour(p.canvas, Op::polygon, kYellow);
    ASSERT_EQ(diamond.size(), 1u);
    EXPECT_NEAR(diamond[0]->device[0].x, cx + c.offset, 1e-3) << c.deviation;
    const auto pointer = in_colour(p.canvas, Op::polygon, kGreen);
    ASSERT_EQ(pointer.size(), 1u);
    // The pointer's first point lies 2 units above its middle: at full deflection 70 + 20 - 2 =
    // 88.
    EXPECT_NEAR(pointer[0]->device[0].y, cy + c.offset - 2, 1e-3) << c.deviation;
  }
  // No signal, no glide slope: red crosses in place of the pointers.
  p.unit.nav1_signal = 0;
  p.unit.nav1_localizer = false;
  p.canvas.clear_calls();
  pfd_localizer_scale(p.unit, p.canvas);
  efis_glideslope_scale(p.unit, p.canvas);
  // Two lines for each cross. The ILS flag is still set, so the scales themselves are drawn,
  // unlike at the start of the test.
  EXPECT_EQ(in_colour(p.canvas, Op::line, kEfisPalette[6]).size(), 4u);
  EXPECT_TRUE(in_colour(p.canvas, Op::polygon, kYellow).empty());
  EXPECT_TRUE(in_colour(p.canvas, Op::polygon, kGreen).empty());
}

TEST(PfdAnnunciations, FastSlowBands) {
  // The forms the indicator can take: nothing, an open bracket of three lines, or one small box
  // held at the top, moving with the error, or held at the bottom.
  enum Shape { none, bracket, top, at_error, bottom };
  struct Case {
    float error;
    Shape shape;
  };
  // The error is the airspeed less the reference of 120. Far too fast, from 26, nothing is drawn;
  // from there down to 15.5 the bracket appears, and from 15 to 11.5 the box rests at the top.
  // Within 11 either way it follows the error, and a NaN draws neither form.
  const Case cases[] = {{26, none},    {25.9f, bracket}, {15.5f, bracket}, {15, top},      {11.5f, top},
                        {11, at_error}, {0, at_error},   {-11, at_error},  {-11.5f, bottom}, {std::nanf(""), none}};
  Pfd p;
  p.unit.speed_ref = 120;
  for (const Case& c : cases) {
    p.unit.ias = 120 + c.error;
    p.canvas.clear_calls();
    pfd_fast_slow(p.unit, p.canvas);
    const auto lines = in_colour(p.canvas, Op::line, kGreen);
    const auto rects = in_colour(p.canvas, Op::rectangle, kGreen);
    switch (c.shape) {
      case none: EXPECT_TRUE(lines.empty() && rects.empty()) << c.error; break;
      case bracket: EXPECT_TRUE(lines.size() == 3 && rects.empty()) << c.error; break;
      case top:
      case at_error:
      case bottom: {
        ASSERT_TRUE(lines.empty() && rects.size() == 1) << c.error;
        // The box moves 2 units per knot, so an error of 11 puts it at 70 - 22 = 48, the same
        // place as the top stop. It therefore meets both stops without a jump.
        const float y = c.shape == top ? cy - 22 : c.shape == bottom ? cy + 22 : cy - 2 * c.error;
        EXPECT_EQ(rects[0]->box, (gfx::RectF{12, y, 8, 4})) << c.error;
        break;
      }
    }
    // The label stays in every case, even for a NaN.
    EXPECT_EQ(strings(p.canvas, "SPD").size(), 1u);
  }
}

TEST(PfdAnnunciations, MarkerBeacon) {
  struct Case {
    int marker;
    const char* letter;
    std::uint32_t colour;
  };
  Pfd p;
  // Only 1 to 3 name a beacon; the values on either side, 4 and -1, must draw nothing, not even
  // the frame.
  for (const Case& c : {Case{1, "O", kCyan}, Case{2, "M", kAmber}, Case{3, "I", kWhite}, Case{0, nullptr, 0},
                        Case{4, nullptr, 0}, Case{-1, nullptr, 0}}) {
    p.unit.marker = c.marker;
    p.canvas.clear_calls();
    pfd_marker(p.unit, p.canvas);
    if (c.letter == nullptr) {
      EXPECT_TRUE(p.canvas.calls().empty()) << c.marker;
      continue;
    }
    EXPECT_EQ(p.canvas.of(Op::rectangle).size(), 1u);
    ASSERT_EQ(in_colour(p.canvas, Op::string, c.colour).size(), 1u);
    EXPECT_EQ(p.canvas.texts()[0], c.letter);
  }
}

TEST(PfdAnnunciations, FlightDirectorBarsByLayout) {
  Pfd p;
  p.unit.fd_on = true;
  // Lateral and vertical modes are both set because each bar needs its own; with both at 0, at the
  // end of the test, no bar is drawn although the director is still on.
  state.ATR_MSYS_APLT_HMODE = 1;
  state.ATR_MSYS_APLT_VMODE = 2;
  p.unit.fd_pitch_error = 20;  // 38.52 units down
  p.unit.fd_bank_error = 50;   // limited to 42
  const std::uint32_t magenta = kEfisPalette[5];
  p.canvas.clear_calls();
  pfd_flight_director(p.unit, p.canvas, kLayoutPrimary);
  auto bars = in_colour(p.canvas, Op::line, magenta);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NEAR(bars[0]->device[0].y, cy + 38.52f, 1e-3);
  // A positive bank error moves the bar left. The limit of 42 applies before the scale: 42 *
  // 1.04444 = 43.87, so x is 43.13, where 50 unlimited would give 34.78.
  EXPECT_NEAR(bars[1]->device[0].x, cx - 42 * 1.04444f, 1e-3);
  EXPECT_NEAR(bars[1]->device[1].y, cy + 30, 1e-3);
  p.canvas.clear_calls();
  pfd_flight_director(p.unit, p.canvas, kLayoutComposite);
  bars = in_colour(p.canvas, Op::line, magenta);
  ASSERT_EQ(bars.size(), 2u);
  // The same errors put the pitch bar at 89 here, against 108.52 on the primary layout, and the
  // bank bar reaches 15 units below the centre, not 30.
  EXPECT_NEAR(bars[0]->device[0].y, cy + 19, 1e-3) << "the composite's sphere is shorter";
  EXPECT_NEAR(bars[1]->device[1].y, cy + 15, 1e-3);
  state.ATR_MSYS_APLT_HMODE = state.ATR_MSYS_APLT_VMODE = 0;
  p.canvas.clear_calls();
  pfd_flight_director(p.unit, p.canvas, kLayoutPrimary);
  EXPECT_TRUE(p.canvas.calls().empty());
}

TEST(PfdComposite, HeadingScaleLabelsAndMarkers) {
  Pfd p;
  p.unit.heading = 0.0f;
  p.composite();
  const auto thirty_three = strings(p.canvas, "33");
  ASSERT_EQ(thirty_three.size(), 1u);
  // The scale has one unit per degree, so 330, which is 30 left of north, stands at x = 57.
  EXPECT_NEAR(thirty_three[0]->device[0].x, cx - 30, 1e-3);
  EXPECT_EQ(strings(p.canvas, "000").size(), 1u);
  EXPECT_EQ(strings(p.canvas, "00").size(), 1u);
  EXPECT_EQ(strings(p.canvas, "03").size(), 0u) << "+30 lies at the end of the scale, not on it";
  // Every fifth degree ticks once: -30 to 25, long on the tens.
  int ticks = 0, long_ticks = 0;
  // The scale's ticks are known by their pen of 1.5 and their start at y = 110, going down; other
  // white lines are passed over. A long tick ends at 116.
  for (const Call* l : in_colour(p.canvas, Op::line, kWhite))
    if (l->pen.width == 1.5f && std::fabs(l->device[0].y - (cy + 40)) < 1e-3 && l->device[1].y > cy + 40) {
      ++ticks;
      long_ticks += std::fabs(l->device[1].y - (cy + 46)) < 1e-3;
    }
  EXPECT_EQ(ticks, 12);
  EXPECT_EQ(long_ticks, 6);
  // The primary layout clips to a height of 104.
  EXPECT_EQ(p.canvas.of(Op::clip_rect)[0]->box.height, 82.0f);
  EXPECT_EQ(p.course_pointers(), 1u) << "course pointer at 0";

  // The selected heading: 20 right across north, or an arrow beyond 30.
  p.unit.heading = 350;
  p.unit.nav1_course = 200;
  struct Case {
    float selected;
    int bug_centre;  // 0: no bug
    int arrow;       // +1 right, -1 left, 0 none
  };
  // Seen from heading 350, the four settings lie 20 right, 40 right, 60 left and 30 left. The last
  // is exactly at the left end and still gets the bug, not the arrow.
  for (const Case& c : {Case{10, 20, 0}, Case{30, 0, 1}, Case{290, 0, -1}, Case{320, -30, 0}}) {
    p.unit.selected_heading = c.selected;
    p.composite();
    const auto bug = in_colour(p.canvas, Op::lines, kCyan);
    ASSERT_EQ(bug.size(), c.bug_centre != 0 ? 1u : 0u) << c.selected;
    if (!bug.empty()) {
      EXPECT_NEAR(bug[0]->device[3].x, cx + c.bug_centre, 1e-3);
    }
    const auto arrow = in_colour(p.canvas, Op::line, kCyan);
    ASSERT_EQ(arrow.size(), c.arrow != 0 ? 3u : 0u) << c.selected;
    if (!arrow.empty()) {
      EXPECT_NEAR(arrow[0]->device[0].x, cx + 30 * c.arrow, 1e-3);
    }
    // The course of 200 is 150 degrees from the heading, beyond the scale, and gets no arrow in
    // its place.
    EXPECT_EQ(p.course_pointers(), 0u) << "course 150 degrees off";
  }
}

TEST(PfdComposite, HugeOrNonFiniteHeadingsEnd) {
  // Headings where 0.1 no longer moves a single-precision sum: the scale
  // still ends after its 600 steps.
  Pfd p;
  // 2.1e6 lies just above 2^21, where neighbouring floats are 0.25 apart, so adding 0.1 rounds
  // back to the same value. A loop waiting for the sum to reach its end would never stop; counted
  // steps, 60 degrees at 0.1 each, do.
  for (float heading : {2.1e6f, 1e9f, 3e38f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    p.unit.heading = heading;
    p.composite();
    // For the finite headings it is enough that the drawing returns; only infinity and NaN must
    // leave the scale out.
    if (!std::isfinite(heading)) {
      for (const Call* l : in_colour(p.canvas, Op::line, kWhite))
        EXPECT_FALSE(l->pen.width == 1.5f && std::fabs(l->device[0].y - (cy + 40)) < 1e-3) << "no scale";
    }
  }
  SUCCEED();
}

TEST(PfdPicture, CouplingArrowAndOrderOfDrawing) {
  Pfd p;
  struct Case {
    bool dual, right;
    int heads;  // lines of the arrow
  };
  // Dual coupling takes precedence over a side: its arrow has a head at both ends, five lines
  // against three.
  for (const Case& c : {Case{true, false, 5}, Case{false, true, 3}, Case{false, false, 3}}) {
    state.aplt_dual_coupling = c.dual;
    state.ATR_MSYS_APLT_CPL = c.right;
    p.canvas.clear_calls();
    pfd_coupling_arrow(p.unit, p.canvas);
    const auto lines = in_colour(p.canvas, Op::line, kGreen);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.heads));
    if (!c.dual) {
      // The second line recorded ends at the tip, x = 25 on the right or 10 on the left.
      EXPECT_NEAR(lines[1]->device[1].x, c.right ? 25 : 10, 1e-3);
    }
  }
  // The composite has neither the arrow nor the fast/slow indicator.
  p.composite();
  EXPECT_TRUE(strings(p.canvas, "SPD").empty());
  EXPECT_TRUE(in_colour(p.canvas, Op::line, kGreen).empty());
  // The counterpart: with the same unit and state the primary picture does show the indicator, so
  // its absence above belongs to the composite.
  p.draw();
  EXPECT_EQ(strings(p.canvas, "SPD").size(), 1u);
}

}  // namespace
}  // namespace gp::test
