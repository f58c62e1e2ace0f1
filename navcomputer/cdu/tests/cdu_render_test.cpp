// Headless frames of the CDU on the in-memory picture.
#include <gtest/gtest.h>

#include <QDir>

#include "navcomputer/cdu/tests/cdu_fixture.h"

namespace nc::test {
namespace {

using gfx::Rect;

// The exact colour of an empty screen pixel. Tests compare with it for equality, so it must change
// together with the screen colour of the face art.
constexpr QRgb kBackground = qRgb(13, 13, 13);

// Accepts a range of colours, not one exact value: red and green high with blue low.
bool is_lit_amber(QRgb c) { return qRed(c) > 200 && qGreen(c) > 120 && qBlue(c) < 90; }

// A page that writes one text on data row 1 and the scratchpad.
void register_text_page(std::string text) {
  // The text is captured by value because the routine outlives this call, while the scratchpad is
  // read anew at each draw. A frame of this page records two texts, the number several tests
  // expect. The Cdu destructor removes the routine.
  register_page_routine("draw_ident_page", [text] {
    CduText& t = cdu_text();
    t.put_text(true, t.font_large, line_pos::data_left(1), text, kAlignLeft);
    t.put_text(true, t.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  });
}

// Without power the page routine still runs and its texts are recorded, but no green pixel may
// appear on the screen. Turning the power back on must show the same page again.
TEST(CduFrame, PoweredFrameDrawsFaceAndPageUnpoweredDrawsItInvisibly) {
  Cdu cdu;
  register_text_page("IDENT TEXT");
  cdu.renderer.render_cdu(true);
  ASSERT_TRUE(cdu.renderer.last_frame_complete());
  EXPECT_TRUE(cdu.has_text(60, 85, 250, 105));
  // The face is on the picture: a key's rim is darker than the bezel beside it.
  EXPECT_LT(qGray(cdu.at(60, 360)), qGray(cdu.at(58, 360)));
  ASSERT_EQ(cdu.text.texts().size(), 2u);

  set_power(false);
  cdu.renderer.render_cdu(true);
  EXPECT_FALSE(cdu.has_text(51, 31, 461, 341));
  EXPECT_EQ(cdu.text.texts().size(), 2u);  // drawn and recorded all the same
  set_power(true);
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(cdu.has_text(60, 85, 250, 105));
}

TEST(CduFrame, UnpoweredFramesLeaveTheLampsAsLastDrawn) {
  Cdu cdu;
  g_frame.scratchpad = "INVALID ENTRY";
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(is_lit_amber(cdu.at(485, 530)));
  set_power(false);
  // Clearing the scratchpad would put the MSG lamp out, but only a powered frame redraws the
  // lamps. The change therefore shows after the power returns, not in the unpowered frame.
  g_frame.scratchpad.clear();
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(is_lit_amber(cdu.at(485, 530)));  // not redrawn
  set_power(true);
  cdu.renderer.render_cdu(true);
  EXPECT_FALSE(is_lit_amber(cdu.at(485, 530)));
}

// Blanks around a message are ignored but its case matters, so the padded INVALID ENTRY lights the
// lamp and the lower-case one does not. The two STANDBY progress texts are not among the messages.
TEST(CduFrame, MsgLampFollowsTheTwentyMessages) {
  const struct {
    const char* scratchpad;
    bool lit;
  } cases[] = {
      {"  INVALID ENTRY ", true},        {"LOADING SIDS STANDBY...", false}, {"FMC AND FLT READY", true},
      {"FINDING ARPTS STANDBY", false},  {"invalid entry", false},           {"", false},
  };
  // One CDU serves all the cases, so an unlit case after a lit one also proves that the lamp is
  // put out again.
  Cdu cdu;
  for (const auto& c : cases) {
    g_frame.scratchpad = c.scratchpad;
    cdu.renderer.render_cdu(true);
    EXPECT_EQ(g_cdu.msg_lamp_on, c.lit) << c.scratchpad;
    // The flag and the pixel are checked separately, since a right flag does not prove that the
    // lamp was drawn.
    EXPECT_EQ(is_lit_amber(cdu.at(485, 530)), c.lit) << c.scratchpad;
  }
}

TEST(CduFrame, FsLampLitWhileAnyBlockIsUnlinked) {
  Cdu cdu;
  bool linked = false;
  // Captures the variable by reference, so changing it below alters what the next frame is told
  // without installing the service again.
  cdu_services().all_blocks_linked = [&linked] { return linked; };
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(g_cdu.gauge_link_down);
  EXPECT_TRUE(is_lit_amber(cdu.at(39, 584)));
  linked = true;
  cdu.renderer.render_cdu(true);
  EXPECT_FALSE(g_cdu.gauge_link_down);
  EXPECT_FALSE(is_lit_amber(cdu.at(39, 584)));
}

TEST(CduFrame, HiddenCduDrawsNothingAndRestoresNothing) {
  Cdu cdu;
  cdu.renderer.render_cdu(true);
  // Forgets the copies of the first frame, so an empty list afterwards means that the hidden frame
  // copied nothing.
  cdu.picture.copies.clear();
  g_cdu.cdu_hidden = true;
  // Losing the surfaces while hidden shows that the hidden frame returns before any restoring: the
  // back buffer is still lost after it.
  cdu.images.device().lose_all();
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(cdu.picture.copies.empty());
  EXPECT_TRUE(cdu.images.back_buffer->is_lost());
  g_cdu.cdu_hidden = false;
  // Asks for the whole face again, which an ordinary later frame does not draw.
  g_frame.face_drawn = false;
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(cdu.renderer.last_frame_complete());
  EXPECT_FALSE(cdu.images.face->is_lost());
  EXPECT_LT(qGray(cdu.at(60, 360)), qGray(cdu.at(58, 360)));  // the face is back
}

TEST(CduFrame, TextReplayErasesExactlyThePreviousTexts) {
  Cdu cdu;
  register_text_page("OLD PAGE");
  cdu.renderer.render_cdu(true);
  // A copy is taken because the next frames draw into the same picture.
  const QImage before = cdu.picture.image().copy();
  // The new page puts its text elsewhere and adds a divider, so nothing it draws can cover the old
  // text; that must be erased by the frame itself.
  register_page_routine("draw_ident_page", [] {
    CduText& t = cdu_text();
    t.put_text(true, t.font_large, line_pos::data_right(6), "NEW", kAlignRight);
    t.draw_divider(300);
  });
  cdu.renderer.render_cdu(true);
  EXPECT_FALSE(cdu.has_text(60, 85, 250, 105));
  EXPECT_TRUE(cdu.has_text(380, 276, 450, 296));
  ASSERT_EQ(cdu.text.texts().size(), 1u);
  EXPECT_EQ(cdu.text.texts()[0].text, "NEW");
  // Outside the old and the new text the screen is as before.
  EXPECT_EQ(cdu.at(300, 200), before.pixel(300, 200));
  EXPECT_EQ(cdu.at(300, 200), kBackground);

  // A repaint in a new colour moves nothing; the next frame erases it all.
  g_settings.cdu_intensity = 90;
  // The false argument asks for a repaint, not a new page. The text keeps its place and takes the
  // new intensity, so its brightest green lies above 60 but not above 90.
  cdu.renderer.render_cdu(false);
  int max_green = 0;
  for (int y = 276; y < 296; ++y)
    for (int x = 380; x < 450; ++x) max_green = std::max(max_green, qGreen(cdu.picture.image().pixel(x, y)));
  EXPECT_GT(max_green, 60);
  EXPECT_LE(max_green, 90);
  // An empty page leaves nothing to cover the old text or the divider, so any remnant shows up as
  // a pixel that differs from the background.
  register_page_routine("draw_ident_page", [] {});
  cdu.renderer.render_cdu(true);
  const double s = g_settings.window_scale;
  // Testing every second pixel both ways still takes about 32,000 checks at scale 1. ASSERT stops
  // at the first difference where EXPECT would report each one.
  for (int y = int(31 * s); y < int(341 * s); y += 2)
    for (int x = int(51 * s); x < int(461 * s); x += 2) ASSERT_EQ(cdu.picture.image().pixel(x, y), kBackground) << x << "," << y;
}

TEST(CduFrame, OnlyChangedRectanglesAreCopied) {
  Cdu cdu;
  cdu.renderer.render_cdu(true);
  ASSERT_FALSE(cdu.picture.copies.empty());
  EXPECT_EQ(cdu.picture.copies.front(), cdu.images.back_rect);  // the first frame draws the face
  cdu.picture.copies.clear();
  cdu.renderer.render_cdu(true);
  const Rect screen{51, 31, 461, 341};
  // Besides the screen, the list holds small areas of the face, among them those around the points
  // where other tests sample the EXEC lamp (400, 402), the MSG lamp (485, 530) and the FS lamp
  // (39, 584).
  const Rect allowed[] = {screen, {40, 5, 74, 23}, {393, 400, 439, 406}, {470, 525, 500, 575}, {24, 579, 54, 629}};
  for (const Rect& r : cdu.picture.copies) {
    EXPECT_NE(r, cdu.images.back_rect);
    bool inside = false;
    // A copy must fit wholly inside one allowed rectangle; one that spans two of them fails.
    for (const Rect& a : allowed)
      inside = inside || (r.left >= a.left && r.top >= a.top && r.right <= a.right && r.bottom <= a.bottom);
    EXPECT_TRUE(inside) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  }
  EXPECT_EQ(cdu.picture.copies.back(), screen);
  // The knob is copied only when it turned.
  g_frame.knob_position = 3;
  cdu.picture.copies.clear();
  cdu.renderer.render_cdu(false);
  // The turned knob's 44 by 44 square has to be the first copy, even in a frame asked for with
  // false.
  EXPECT_EQ(cdu.picture.copies.front(), (Rect{406, 349, 450, 393}));
}

TEST(CduFrame, PressedKeyIsDrawnAndTheFaceRestoredOnRelease) {
  Cdu cdu;
  cdu.renderer.render_cdu(true);
  // The reference for the release check at the end, taken while no key is down.
  const QImage face = cdu.picture.image().copy();
  const cdu_face::Box a{200, 485, 46, 36};  // the A key
  g_cdu.pressed_key = {1, a.x, a.y, "A"};
  // Loaded before the frame, because the frame draws the key from the picture already loaded under
  // this name.
  load_key_bitmaps(g_cdu.pressed_key.image_name);  // as the key input calls them
  render_cdu(true);
  EXPECT_TRUE(g_cdu.key_image_shown);
  int changed = 0;
  for (int y = a.y; y < a.bottom(); ++y)
    for (int x = a.x; x < a.right(); ++x) changed += cdu.picture.image().pixel(x, y) != face.pixel(x, y);
  // The key covers 46 x 36 = 1656 pixels; more than 100 must differ, enough to tell a drawn key
  // from a stray edge.
  EXPECT_GT(changed, 100);
  g_cdu.pressed_key.state = 0;
  cdu.renderer.render_cdu(true);
  EXPECT_FALSE(g_cdu.key_image_shown);
  // Release must bring back every pixel of the face under the key, not merely change it.
  for (int y = a.y; y < a.bottom(); ++y)
    for (int x = a.x; x < a.right(); ++x) ASSERT_EQ(cdu.picture.image().pixel(x, y), face.pixel(x, y));
}

TEST(CduFrame, AResizeRedrawsEverythingAtTheNewScale) {
  Cdu cdu;
  register_text_page("SCALED");
  render_cdu(true);
  // The new size is 1.5 times the 508 by 768 design. Picture, scale, drawn page and fonts are all
  // brought up to date before the next frame, which must then start with a copy of the whole face.
  cdu.picture.resize(762, 1152);
  g_settings.window_scale = 1.5f;
  forget_drawn_page();
  scale_fonts();
  cdu.picture.copies.clear();
  render_cdu(true);
  ASSERT_TRUE(cdu.renderer.last_frame_complete());
  EXPECT_EQ(cdu.picture.copies.front(), (Rect{0, 0, 762, 1152}));
  EXPECT_EQ(cdu.images.back_rect, (Rect{0, 0, 762, 1152}));
  EXPECT_EQ(cdu.text.font_large.size_pt, 21);
  // has_text() multiplies by window_scale, so the design coordinates used at scale 1 still find
  // the text.
  EXPECT_TRUE(cdu.has_text(60, 85, 250, 105));
  EXPECT_EQ(cdu.text.texts().size(), 2u);
}

// A height of 1536 gives scale 2, so the A key's corner at 200, 485 lies at pixel 400, 970.
TEST(CduFrame, TutorialBoxIsDrawnAroundTheExpectedKey) {
  Cdu cdu(1536);
  render_cdu(true);
  g_cdu.tutorial_active = true;
  g_cdu.tutorial_highlight = {200, 485, 246, 521};  // the A key
  cdu.picture.copies.clear();
  render_cdu(true);
  EXPECT_EQ(cdu.picture.image().pixel(400, 970), qRgb(255, 255, 0));  // top edge, x 200 * 2
  EXPECT_EQ(cdu.picture.image().pixel(492, 1000), qRgb(255, 255, 0));  // right edge, x 246 * 2
  // The copied area is the box widened by 10 design units on each side, then doubled: (200 - 10) *
  // 2 = 380 and (521 + 10) * 2 = 1062.
  const Rect margin{380, 950, 512, 1062};
  EXPECT_NE(std::find(cdu.picture.copies.begin(), cdu.picture.copies.end(), margin), cdu.picture.copies.end());
  // The back buffer is shared by all drawing, so a pen left wide would thicken whatever lines are
  // drawn next.
  EXPECT_EQ(cdu.images.back_buffer->draw_width(), 1);  // width and colour restored
}

// Each page answers to its own pending bit. Page 40 lights on bit 1 but not on 2, page 500 lights
// on 2 while 501 does not, and 9999 needs 128 and ignores the other seven bits. Page 600 stays
// dark even with all eight set.
TEST(CduFrame, ExecLampByPageAndPendingBits) {
  const struct {
    std::int16_t page;
    std::uint8_t pending;
    bool lit;
  } cases[] = {{40, 1, true},   {40, 2, false},  {150, 2, true},  {500, 2, true},    {501, 2, false}, {400, 2, true}, {401, 2, false},
               {900, 64, true}, {1050, 4, true}, {1100, 32, true}, {1400, 8, true},  {9999, 128, true},
               {9999, 127, false}, {600, 255, false}};
  Cdu cdu;
  auto lamp_lit = [&] { return qGray(cdu.at(400, 402)) > 200; };
  for (const auto& c : cases) {
    g_frame.current_page = c.page;
    g_cdu.exec_pending = c.pending;
    cdu.renderer.render_cdu(true);
    EXPECT_EQ(lamp_lit(), c.lit) << c.page << " " << int(c.pending);
  }
  // RTE HOLD with its hold executed: the lamp keeps what it showed.
  cdu_services().hold_executed = [](int) { return true; };
  // Lights the lamp on page 40 first, so that a lit lamp on page 1502 can be recognised as the one
  // left over.
  g_frame.current_page = 40;
  g_cdu.exec_pending = 1;
  cdu.renderer.render_cdu(true);
  ASSERT_TRUE(lamp_lit());
  g_frame.current_page = 1502;
  g_cdu.exec_pending = 16;
  cdu.renderer.render_cdu(true);
  // A pending bit is set here too, but with the hold reported as executed the frame neither lights
  // the lamp nor puts it out.
  EXPECT_TRUE(lamp_lit());
  // After EXEC was pressed, its own picture covers the lamp until another key.
  g_cdu.pressed_key.image_name = "exec";
  g_frame.current_page = 40;
  // With nothing pending the lamp itself would go dark, so the bright pixel can only come from the
  // picture of the pressed EXEC key.
  g_cdu.exec_pending = 0;
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(lamp_lit());
}

TEST(CduFrame, AMissingOrCutLampPictureIsSkippedNamedAndThePageStillDrawn) {
  // A copy of the pictures without the MSG lamp, or with it cut in half.
  const struct {
    const char* what;
    const char* told;
    bool cut;
  } cases[] = {{"missing", "CDU picture missing: Images.ATR\\Buttons\\MSG_lt.BMP", false},
               {"cut in half", "CDU picture unreadable: Images.ATR\\Buttons\\MSG_lt.BMP: is cut short", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = std::filesystem::temp_directory_path() / ("cdu_missing_" + std::to_string(::getpid()));
    // Works on a copy because the generated folder is shared by every test of the process and must
    // stay whole.
    std::filesystem::copy(cdu_program_folder(), folder, std::filesystem::copy_options::recursive);
    const auto lamp = folder / "Images.ATR/Buttons/MSG_lt.BMP";
    if (c.cut)
      std::filesystem::resize_file(lamp, std::filesystem::file_size(lamp) / 2);
    else
      std::filesystem::remove(lamp);
    {
      ::testing::internal::CaptureStderr();
      // Built after the capture starts, so that messages from its constructor are caught as well.
      // The enclosing block destroys it before the folder is removed.
      Cdu cdu(768, folder);
      register_text_page("STILL HERE");
      cdu.renderer.render_cdu(true);
      // A second frame checks that the picture stays a single entry in missing() and that drawing
      // still completes.
      cdu.renderer.render_cdu(true);
      const std::string told = ::testing::internal::GetCapturedStderr();
      EXPECT_TRUE(cdu.renderer.last_frame_complete());
      EXPECT_TRUE(cdu.has_text(60, 85, 250, 105));
      EXPECT_EQ(cdu.images.missing().size(), 1u);
      EXPECT_EQ(cdu.images.missing().count("Images.ATR\\Buttons\\MSG_lt.BMP"), 1u);
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
    }
    std::filesystem::remove_all(folder);
  }
}

TEST(CduFrame, LostSurfacesAreRestoredAndReloaded) {
  Cdu cdu;
  cdu.renderer.render_cdu(true);
  const QImage first = cdu.picture.image().copy();
  cdu.images.device().lose_all();
  // Losing the surfaces does not by itself ask for a new face, so the flag is cleared as well. The
  // result must equal the first frame pixel for pixel.
  g_frame.face_drawn = false;
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(cdu.renderer.last_frame_complete());
  EXPECT_EQ(cdu.picture.image(), first);
}

TEST(CduFrame, HelpAndChartViewsDrawTheirTitles) {
  Cdu cdu;
  g_cdu.help_shown = true;
  g_frame.current_page = 40;
  g_frame.face_drawn = false;
  cdu.images.load_face_bitmaps();
  cdu.renderer.render_cdu(true);
  ASSERT_EQ(cdu.text.texts().size(), 1u);
  EXPECT_EQ(cdu.text.texts()[0].text, "Performance Initialization");
  // The same view without a title must also drop the one recorded for page 40, leaving no texts.
  g_frame.current_page = 30;  // POS REF has no title
  cdu.renderer.render_cdu(true);
  EXPECT_TRUE(cdu.text.texts().empty());

  g_cdu.help_shown = false;
  g_cdu.chart_view_shown = true;
  g_cdu.chart_kind = 1;
  // The index counts from 0 and the title from 1, so index 1 of 3 reads "2 of 3".
  g_cdu.chart_index = 1;
  g_cdu.chart_count = 3;
  cdu_services().route_destination_ident = [] { return std::string("EDDF"); };
  // The names come padded with blanks, which the title must trim before joining them: "ROLIS1A "
  // and "ROLIS " become "ROLIS1A.ROLIS".
  cdu_services().chart_header = [](int, std::string& p, std::string& t, std::string& r) {
    p = "ROLIS1A ";
    t = "ROLIS ";
    r = "ALL";
    return true;
  };
  cdu.renderer.render_cdu(true);
  ASSERT_EQ(cdu.text.texts().size(), 3u);
  EXPECT_EQ(cdu.text.texts()[0].text, "EDDF ARRIVALS");
  EXPECT_EQ(cdu.text.texts()[1].text, "ROLIS1A.ROLIS ALL RWYS");
  EXPECT_EQ(cdu.text.texts()[2].text, "STR 2 of 3");
}

// The CDU drawn at the design size, at twice it, and on a screen taller
// than 16-bit twips can hold; the pictures are kept for a person to look at.
TEST(CduFrame, WholeCduAtSeveralScales) {
  // At 15 twips to the pixel a height of 2400 is 36000 twips, above the signed 16-bit limit of
  // 32767.
  for (int height : {768, 1536, 2400}) {
    SCOPED_TRACE(height);
    Cdu cdu(height);
    g_frame.scratchpad = "KLAX/KSFO";
    register_text_page("CDU AT " + std::to_string(height));
    cdu.renderer.render_cdu(true);
    ASSERT_TRUE(cdu.renderer.last_frame_complete());
    EXPECT_EQ(cdu.picture.image().height(), height);
    EXPECT_TRUE(cdu.has_text(60, 85, 300, 105));   // page text
    EXPECT_TRUE(cdu.has_text(90, 305, 300, 325));  // scratchpad line
    EXPECT_EQ(cdu.at(300, 200), kBackground);       // screen
    // Legends: bright pixels on the EXEC and A keys.
    auto bright_in = [&](const cdu_face::Box& b) {
      // The two-unit inset leaves out the key's rim, so only something bright on the key's surface
      // counts as a legend.
      for (int y = b.y + 2; y < b.bottom() - 2; ++y)
        for (int x = b.x + 2; x < b.right() - 2; ++x)
          if (qGray(cdu.at(x, y)) > 200) return true;
      return false;
    };
    EXPECT_TRUE(bright_in({200, 485, 46, 36}));
    EXPECT_TRUE(bright_in({391, 409, 50, 28}));
    // Saved in the current directory as cdu_768.png and so on, replacing the pictures of an
    // earlier run. The directory must be writable, or the check below fails.
    const QString out = QDir::current().filePath(QString("cdu_%1.png").arg(height));
    EXPECT_TRUE(cdu.picture.image().save(out));
  }
}

}  // namespace
}  // namespace nc::test
