#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/displays/adu.h"
#include "gaugepack/displays/tests/display_fixture.h"
#include "platform/gfx/element_pictures.h"
#include "platform/gfx/gui_app.h"

namespace gp::test {
namespace {

struct Adu : DisplayRig {
  gfx::RecordingCanvas canvas;
  std::vector<std::string> draw() {
    canvas.clear_calls();
    canvas.reset_transform();  // a new canvas each draw, as the gauge has
    adu_draw_on(canvas, 120, 53);
    return canvas.texts();
  }
  // The text drawn at a frame point, or "" (device = frame x 0.99).
  std::string at(float x, float y) const {
    for (const Call* s : canvas.of(Op::string))
      if (near(s->device[0], {x * 0.99f, y * 0.99f}, 0.01f)) return s->text;
    return "";
  }
};

TEST(Adu, FrameScaleFontAndFirstLine) {
  Adu a;
  state.ATR_MSYS_ALT_SEL = 12300;
  a.draw();
  EXPECT_NEAR(a.canvas.transform().m11, 0.99, 1e-6) << "exactly 0.99 at 120 x 53";
  EXPECT_EQ(a.at(30, 0), "ALT SEL");
  EXPECT_EQ(a.at(120, 0), "12300 FT");
  const auto strings = a.canvas.of(Op::string);
  ASSERT_FALSE(strings.empty());
  EXPECT_EQ(strings[0]->font.family, "Dedoz Iziru");
  EXPECT_EQ(strings[0]->font.size_pt, 8.0f);
  EXPECT_EQ(strings[1]->format.align, gfx::Align::far);
  EXPECT_EQ(strings[1]->format.line_align, gfx::Align::near);
  EXPECT_EQ(a.canvas.of(Op::clear)[0]->argb, kAduBackground);

  // The mapped face is narrow enough that the label and the widest
  // altitude share the first line without touching.
  gfx::ensure_gui_app();
  const gfx::Font font{"Dedoz Iziru", 8, 0};
  EXPECT_LT(30 + a.canvas.measure_string("ALT SEL", font).width, 120 - a.canvas.measure_string("30000 FT", font).width);

  a.canvas.clear_calls();
  a.canvas.reset_transform();
  adu_draw_on(a.canvas, 240, 106);
  EXPECT_NEAR(a.canvas.transform().m11, 2.0, 1e-5);
}

TEST(Adu, LastTrueMessageWins) {
  struct Case {
    bool ground, nav_source, cat2;
    const char* shown;
  };
  Adu a;
  for (const Case& c : {Case{false, false, false, ""}, Case{true, false, false, "NO ENGAGEMENT ON GND"},
                        Case{true, true, false, "CHECK NAV SOURCE"}, Case{true, true, true, "CAT2 INVALID"},
                        Case{false, true, true, "CAT2 INVALID"}}) {
    state.ATR_MSYS_APLT_GROUND = c.ground;
    state.aplt_msg_check_nav_source = c.nav_source;
    state.aplt_msg_cat2_invalid = c.cat2;
    a.draw();
    EXPECT_EQ(a.at(2, 13), c.shown);
  }
}

TEST(Adu, VerticalTargetsAndAltitudeCapture) {
  Adu a;
  a.sim.vars[74] = 5000;
  state.ATR_MSYS_ALT_SEL = 9000;
  state.ATR_MSYS_APLT_HMODE = 1;
  state.ATR_MSYS_APLT_VMODE = 2;
  struct Vs {
    std::int32_t vs;
    const char* text;
  };
  for (const Vs& v : {Vs{1099, "VS +1000 FPM"}, Vs{-250, "VS  -200 FPM"}, Vs{-50, "VS    +0 FPM"}}) {
    state.ATR_MSYS_APLT_VS = v.vs;
    a.draw();
    EXPECT_EQ(a.at(120, 39), v.text);
    EXPECT_EQ(a.at(2, 39), "HDG HI");
  }
  state.ATR_MSYS_APLT_VMODE = 1;
  state.ATR_MSYS_APLT_IAS = 180;
  a.draw();
  EXPECT_EQ(a.at(120, 39), " IAS +180");

  // 249 ft from the selected altitude, the vertical speed flown: captured
  // in this draw, no VS text.
  state.ATR_MSYS_APLT_VMODE = 2;
  state.aplt_vs_sent = true;
  state.ATR_MSYS_ALT_SEL = 5249;
  const auto texts = a.draw();
  EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, 3);
  for (const std::string& t : texts) EXPECT_EQ(t.find("FPM"), std::string::npos) << t;
  EXPECT_EQ(a.at(2, 39), "HDG HI        ");
  // At 250 ft the vertical speed mode stays.
  state.ATR_MSYS_APLT_VMODE = 2;
  state.ATR_MSYS_ALT_SEL = 5250;
  a.draw();
  EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, 2);
}

// A climb or descent pressed near the selected altitude is captured only
// once the mode logic has flown it (sent its vertical speed): drawn before
// that tick, the press stands, whether the capture measures against the
// selected altitude or the altitude an ALT pressed before still holds.
TEST(Adu, AModeNotYetFlownIsNotCaptured) {
  struct Case {
    const char* what;
    std::int32_t vmode;
    bool vs_sent, alt_hold;
    double ap_altitude;
    std::int32_t vmode_after;
  };
  const Case cases[] = {
      {"VS pressed from the hold, 11 ft from its altitude", 2, false, true, 5011, 2},
      {"VS pressed, 50 ft over the selected altitude", 2, false, false, 5011, 2},
      {"IAS pressed from the hold, 11 ft from its altitude", 1, false, true, 5011, 1},
      {"VS flown, 11 ft from the autopilot's altitude", 2, true, true, 5011, 3},
      {"VS flown, 50 ft over the selected altitude", 2, true, false, 99999, 3},
      {"IAS flown, 50 ft over the selected altitude", 1, true, false, 99999, 3},
  };
  Adu a;
  a.sim.vars[74] = 5000;
  state.ATR_MSYS_ALT_SEL = 4950;
  state.ATR_MSYS_APLT_HMODE = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.ATR_MSYS_APLT_VMODE = c.vmode;
    state.aplt_vs_sent = c.vs_sent;
    state.ATR_MSYS_APLT_ALT_HOLD = c.alt_hold;
    a.sim.vars[109] = c.ap_altitude;
    a.draw();
    EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, c.vmode_after);
  }
  state.aplt_vs_sent = false;
  state.ATR_MSYS_APLT_ALT_HOLD = false;
}

TEST(Adu, AltitudeModeMeasuresAgainstTheHeldAltitude) {
  struct Case {
    bool hold;
    double ap_altitude;
    double sim_hold;
    const char* vertical;
  };
  Adu a;
  a.sim.vars[74] = 5000;
  state.ATR_MSYS_ALT_SEL = 9000;
  state.ATR_MSYS_APLT_VMODE = 3;
  for (const Case& c : {Case{true, 5030, 0, "ALT "}, Case{true, 5100, 0, "ALT*"}, Case{false, 5030, 0, ""},
                        Case{false, 5030, 1, "ALT "}, Case{false, 5200, 1, "ALT*"}}) {
    state.ATR_MSYS_APLT_ALT_HOLD = c.hold;
    a.sim.vars[109] = c.ap_altitude;
    a.sim.vars[108] = c.sim_hold;
    a.draw();
    EXPECT_EQ(a.at(2, 39), std::string("     ") + "    " + std::string(4 - std::string(c.vertical).size(), ' ') + c.vertical)
        << c.hold << " " << c.ap_altitude;
  }
}

TEST(Adu, LateralModesArmedLineAndCategory) {
  struct Case {
    int hmode, harm;
    std::uint32_t freq;
    double nav_dev, gs_dev, signal;
    bool cat2;
    const char* armed;
    const char* lateral;  // formatted "%5s"
    int harm_after;
    const char* category;
  };
  const Case cases[] = {
      {2, 0, 0x11300, 150, 0, 1, false, "VOR", "     ", 0, ""},      // VOR beyond 120, nothing armed: empty
      {2, 1, 0x11300, 120, 0, 1, false, "", "HDG HI", 1, ""},        // still heading while armed
      {2, 1, 0x11300, 60, 0, 1, false, "", " VOR*", 0, ""},          // capturing clears the armed mode
      {2, 1, 0x11010, 30, 0, 1, false, "", "  LOC", 1, ""},          // a localizer keeps it
      {2, 0, 0x11010, 121, 0, 1, false, "LOC", "     ", 0, ""},
      {3, 1, 0x11010, 119, 130, 1, false, "   " "     " " GS", " LOC*", 0, "CAT1"},
      {3, 1, 0x11010, 120, 10, 0, true, "LOC" "     " "   ", "HDG HI", 1, "CAT2"},
      {3, 0, 0x11300, 10, 10, 1, false, "   " "     " "   ", "  LOC", 0, ""},  // not an ILS: no category
      {4, 0, 0, 0, 0, 0, false, "", "   BC", 0, ""},
      {5, 0, 0, 0, 0, 0, false, "", " LNAV", 0, ""},
  };
  Adu a;
  for (const Case& c : cases) {
    state.ATR_MSYS_APLT_HMODE = c.hmode;
    state.ATR_MSYS_APLT_HARM = c.harm;
    state.aplt_cat2_capable = c.cat2;
    a.sim.vars = {{24, c.freq}, {40, c.nav_dev}, {41, c.gs_dev}, {49, c.signal}};
    a.draw();
    const std::string where = std::to_string(c.hmode) + " at " + std::to_string(c.nav_dev);
    EXPECT_EQ(a.at(2, 26), c.armed) << where;
    EXPECT_EQ(a.at(2, 39).substr(0, 5 + (std::string(c.lateral).size() > 5)), c.lateral) << where;
    EXPECT_EQ(state.ATR_MSYS_APLT_HARM, c.harm_after) << where;
    EXPECT_EQ(a.at(2, 0), c.category) << where;
  }
}

TEST(Adu, GlideSlopeCaptureClearsTheArmedVerticalMode) {
  Adu a;
  state.ATR_MSYS_APLT_VMODE = 4;
  state.ATR_MSYS_APLT_VARM = 1;
  a.sim.vars = {{74, 3000}, {41, 130}};
  a.draw();
  EXPECT_EQ(a.at(2, 39), "          ALT");
  EXPECT_EQ(state.ATR_MSYS_APLT_VARM, 1);
  a.sim.vars[41] = -60;
  a.draw();
  EXPECT_EQ(a.at(2, 39), "          GS*");
  EXPECT_EQ(state.ATR_MSYS_APLT_VARM, 0);
}

// VNAV engaged shows in the vertical mode's place while the panel has no
// vertical mode of its own; a panel mode shows instead of it.
TEST(Adu, VnavShowsWhereNoVerticalModeIs) {
  Adu a;
  state.ATR_MSYS_APLT_HMODE = 5;
  state.aplt_vnav_engaged = true;
  state.ATR_MSYS_APLT_VMODE = 0;
  a.draw();
  EXPECT_EQ(a.at(2, 39), " LNAV    VNAV");
  state.aplt_vnav_engaged = false;
  a.draw();
  EXPECT_EQ(a.at(2, 39), " LNAV        ");
  state.aplt_vnav_engaged = true;
  state.ATR_MSYS_APLT_VMODE = 3;
  state.ATR_MSYS_ALT_SEL = 5000;
  a.sim.vars = {{74, 5020}};
  a.draw();
  EXPECT_EQ(a.at(2, 39), " LNAV    ALT ");
}

TEST(Adu, UnpoweredIsUniformlyDarkAndCapturesNothing) {
  Adu a;
  state.ATR_MSYS_ELEC_DC_ESS_BUS = false;
  state.ATR_MSYS_APLT_VMODE = 2;
  state.ATR_MSYS_ALT_SEL = 5000;
  a.sim.vars[74] = 5000;
  EXPECT_TRUE(a.draw().empty());
  EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, 2);

  // On a real surface: every pixel the background.
  gfx::ensure_gui_app();
  gfx::ElementSurface surface(QSize(120, 53));
  surface.image.fill(Qt::white);
  panel::ElementHeader e{};
  e.image_data = {120, 53, &surface};
  e.image_flags = 0x26 | panel::image::kSurfaceTaken;
  aplt_draw_display(&e);
  EXPECT_EQ(e.image_flags, 0x26u);
  for (int y = 0; y < 53; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(surface.image.pixel(x, y), kAduBackground) << x << "," << y;

  // Powered: text pixels appear.
  state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  aplt_draw_display(&e);
  int lit = 0;
  for (int y = 0; y < 53; ++y)
    for (int x = 0; x < 120; ++x) lit += surface.image.pixel(x, y) != kAduBackground;
  EXPECT_GT(lit, 50);
}

TEST(Adu, CallbackKeepsTheNavTooltip) {
  DisplayRig rig;
  aplt_callback(nullptr, panel::kPreUpdate, 0);
  EXPECT_STREQ(aplt_nav_tooltip, "NAV Hold Switch. Current Source: VOR/LOC");
  state.ATR_DSPP_RNAV = true;
  aplt_callback(nullptr, panel::kPreUpdate, 0);
  EXPECT_STREQ(aplt_nav_tooltip, "NAV Hold Switch. Current Source: LNAV");
  aplt_callback(nullptr, panel::kPreDraw, 0);  // no gauge, no element: nothing happens
}

}  // namespace
}  // namespace gp::test
