// Text placement, the record limits, the replay, the page table and the
// picture names by lighting mode.
#include <gtest/gtest.h>

#include "navcomputer/cdu/tests/cdu_fixture.h"

namespace nc::test {
namespace {

// The horizontal extent of green text pixels on a back-buffer row band.
std::pair<int, int> text_columns(const gfx::Surface& s, int y1, int y2) {
  int lo = s.width(), hi = -1;
  for (int y = y1; y < y2; ++y)
    for (int x = 0; x < s.width(); ++x)
      if (((s.pixel(x, y) >> 8) & 0xFF) > 60) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  return {lo, hi};
}

TEST(CduText, AlignmentPlacesTextAtItsEdgeOrCentre) {
  for (float height : {768.0f, 1152.0f}) {
    Cdu cdu(static_cast<int>(height));
    const double s = g_settings.window_scale;
    gfx::Surface& b = *cdu.images.back_buffer;
    b.fill(b.rect(), kCduBackground);
    b.set_fore_color(cdu_text_colour(255));
    cdu.text.put_text(true, cdu.text.font_large, line_pos::data_right(1), "RIGHT EDGE", kAlignRight);
    auto [lo, hi] = text_columns(b, int(85 * s), int(105 * s));
    EXPECT_NEAR(hi, 450 * s, 3 * s);
    cdu.text.put_text(true, cdu.text.font_large, line_pos::data_centre(3), "MIDDLE", kAlignCentre);
    std::tie(lo, hi) = text_columns(b, int(161 * s), int(181 * s));
    EXPECT_NEAR((lo + hi) / 2.0, 254 * s, 3 * s);
  }
}

TEST(CduText, FontsScaleAndUnknownSizesMeasureWithTheSmallBox) {
  Cdu cdu(1152);  // scale 1.5
  EXPECT_EQ(cdu.text.font_small.size_pt, 15);
  EXPECT_EQ(cdu.text.font_large.size_pt, 21);
  EXPECT_EQ(cdu.text.font_medium.size_pt, 18);
  EXPECT_EQ(cdu.text.measuring_font(18).size_pt, 18);
  EXPECT_EQ(cdu.text.measuring_font(21).size_pt, 21);
  EXPECT_EQ(cdu.text.measuring_font(14).size_pt, 15);  // unscaled size: the small box
}

TEST(CduText, WidthsAreInDesignUnitsAndCodeZeroDrawsBoxes) {
  Cdu cdu(1152);  // scale 1.5
  gfx::Surface& b = *cdu.images.back_buffer;
  b.fill(b.rect(), kCduBackground);
  b.set_fore_color(cdu_text_colour(255));
  const std::string boxes(5, '\0');
  for (const std::string& text : {std::string("ROUTE DISCONTINUITY"), boxes}) {
    SCOPED_TRACE(text.size());
    b.fill(b.rect(), kCduBackground);
    cdu.text.put_text(true, cdu.text.font_large, line_pos::data_left(1), text, kAlignLeft);
    const auto [lo, hi] = text_columns(b, int(85 * 1.5), int(105 * 1.5));
    ASSERT_GE(hi, lo) << "nothing drawn";
    EXPECT_NEAR((hi - lo) / 1.5, cdu.text.text_width(cdu.text.font_large, text), 3);
  }
  // Five boxes: across their middle, ten lit sides.
  int sides = 0;
  bool before = false;
  for (int x = 0; x < b.width(); ++x) {
    const bool lit = ((b.pixel(x, int(95 * 1.5)) >> 8) & 0xFF) > 60;
    sides += lit && !before;
    before = lit;
  }
  EXPECT_EQ(sides, 10);
}

TEST(CduText, RecordsStopAtTheirLimits) {
  Cdu cdu;
  for (int i = 0; i < 1005; ++i) cdu.text.put_text(true, cdu.text.font_small, line_pos::label_left(1), "X", kAlignLeft);
  for (int i = 0; i < 105; ++i) cdu.text.draw_divider(static_cast<std::int16_t>(40 + i));
  EXPECT_EQ(cdu.text.texts().size(), 1000u);
  EXPECT_EQ(cdu.text.lines().size(), 100u);
}

TEST(CduText, DividersAreDottedAndRecordedInPixels) {
  Cdu cdu(1536);
  gfx::Surface& b = *cdu.images.back_buffer;
  b.fill(b.rect(), kCduBackground);
  b.set_fore_color(cdu_text_colour(255));
  cdu.text.draw_divider(100);
  ASSERT_EQ(cdu.text.lines().size(), 1u);
  const LineItem l = cdu.text.lines()[0];
  EXPECT_EQ(l.x1, 110);
  EXPECT_EQ(l.y1, 200);
  EXPECT_EQ(l.x2, 900);
  EXPECT_NE(b.pixel(110, 200), b.pixel(111, 200));  // every other pixel
  // An erase draws it again in the background colour.
  cdu.text.replay_lines(true);
  for (int x = 110; x < 900; ++x) ASSERT_EQ(b.pixel(x, 200), kCduBackground);
  EXPECT_TRUE(cdu.text.lines().empty());
}

TEST(CduPages, TableAndApproachRefRule) {
  const struct {
    std::int16_t page;
    std::string_view routine;
  } cases[] = {{0, "draw_init_ref_page"}, {5, ""},   {7, ""},  {10, "draw_ident_page"},
               {80, "draw_approach_ref_page"}, {199, "draw_route_page"}, {299, "draw_legs_page"},
               {610, ""}, {799, "draw_selection_page"}, {1504, "draw_rte_hold_page"},
               {1606, "draw_alternate_page"}, {1300, ""}, {9999, "draw_fmc_settings_page"}};
  for (const auto& c : cases) EXPECT_EQ(page_routine_name(c.page), c.routine) << c.page;

  Cdu cdu;
  int drawn = 0;
  register_page_routine("draw_approach_ref_page", [&drawn] { ++drawn; });
  g_frame.current_page = 80;
  cdu.renderer.render_cdu(true);  // no destination: INIT/REF INDEX, nothing drawn now
  EXPECT_EQ(g_frame.current_page, 0);
  EXPECT_EQ(drawn, 0);
  cdu_services().route_destination_ident = [] { return std::string("EGLL"); };
  g_frame.current_page = 80;
  cdu.renderer.render_cdu(true);
  EXPECT_EQ(drawn, 1);
  register_page_routine("draw_approach_ref_page", {});
}

TEST(CduPages, BlankPagesShowNothingAndUnbuiltPagesTheScratchpad) {
  Cdu cdu;
  g_frame.scratchpad = "ABC";
  for (std::int16_t page : {5, 6, 7, 610, 1300}) {
    g_frame.current_page = page;
    cdu.renderer.render_cdu(true);
    EXPECT_TRUE(cdu.text.texts().empty()) << page;
  }
  g_frame.current_page = 600;  // PROGRESS, not built here
  cdu.renderer.render_cdu(true);
  ASSERT_EQ(cdu.text.texts().size(), 1u);
  EXPECT_EQ(cdu.text.texts()[0].text, "ABC");
}

TEST(CduPages, AFailingPageKeepsWhatItDrewAndRescales) {
  Cdu cdu;
  register_page_routine("draw_ident_page", [] {
    cdu_text().put_text(true, cdu_text().font_large, line_pos::title, "IDENT", kAlignCentre);
    throw std::out_of_range("index");
  });
  g_settings.window_scale = 3.0f;  // stale: the failure takes it again from the picture
  cdu.renderer.render_cdu(true);
  EXPECT_EQ(cdu.text.texts().size(), 1u);
  EXPECT_FLOAT_EQ(g_settings.window_scale, 1.0f);
  EXPECT_EQ(cdu.text.font_large.size_pt, 14);
}

TEST(CduPages, HelpTitles) {
  Cdu cdu;
  EXPECT_EQ(help_title(10), "Indentification");
  EXPECT_EQ(help_title(900), "Climb");
  EXPECT_EQ(help_title(901), "");
  EXPECT_EQ(help_title(1601), "");
  EXPECT_EQ(help_title(250), "Route Legs");
  g_fmc.legs_rte_data = 1;
  EXPECT_EQ(help_title(250), "Route Data");
  g_flags.legs_hold_at_mode = kTrue;
  EXPECT_EQ(help_title(250), "(Route Legs) Hold At");
}

TEST(CduImageNames, ByLightingModeAndView) {
  EXPECT_EQ(cdu_files::face(1, false), "\\fmc_nt.BMP");
  EXPECT_EQ(cdu_files::face(2, false), "\\fmc_lt.BMP");
  EXPECT_EQ(cdu_files::face(7, false), "\\fmc_off.BMP");
  EXPECT_EQ(cdu_files::face(0, true), "\\help_bg.BMP");
  EXPECT_EQ(cdu_files::keyboard_lamp(true, 1), "\\Buttons\\key_on_lt.BMP");
  EXPECT_EQ(cdu_files::keyboard_lamp(false, 2), "\\Buttons\\key_off_nt.BMP");
  EXPECT_EQ(cdu_files::keyboard_lamp(true, 4), "\\Buttons\\key_on_nt.BMP");
  EXPECT_EQ(cdu_files::key(" A ", 3, false), "\\Buttons\\A_off.BMP");
  EXPECT_EQ(cdu_files::key("A", 2, true), "\\Buttons\\A.BMP");
  EXPECT_EQ(cdu_files::key("exec", 1, false), "\\Buttons\\nt_exec.BMP");
  EXPECT_EQ(cdu_files::key("exec_lt_dn", 5, false), "\\Buttons\\off_exec_lt_dn.BMP");
  EXPECT_EQ(cdu_files::key("exec", 2, true), "\\Buttons\\exec.BMP");
  EXPECT_EQ(cdu_files::knob(7, 3), "\\Buttons\\knob_7_nt.BMP");
  EXPECT_EQ(cdu_files::knob(0, 2), "\\Buttons\\knob_0_lt.BMP");
  EXPECT_EQ(cdu_files::exec_lamp(4), "\\Buttons\\off_exec_lt.BMP");
  EXPECT_EQ(exec_key_name(40, 1), "exec_lt_dn");
  EXPECT_EQ(exec_key_name(40, 2), "exec");
  EXPECT_EQ(exec_key_name(250, 2), "exec_lt_dn");
  EXPECT_EQ(exec_key_name(500, 255), "exec");
  EXPECT_EQ(exec_key_name(900, 255), "exec");
  EXPECT_EQ(exec_key_name(1599, 16), "exec_lt_dn");

  Cdu cdu;
  g_frame.current_page = 40;
  g_cdu.exec_pending = 1;
  std::string name = "exec";
  EXPECT_EQ(cdu.images.load_key_bitmaps(name), gfx::DdResult::ok);
  EXPECT_EQ(name, "exec_lt_dn");
}

TEST(CduImages, UnchangedPicturesAreNotReadAgain) {
  Cdu cdu;
  const std::size_t after_init = cdu.images.files_read();
  for (int i = 0; i < 5; ++i) cdu.renderer.render_cdu(true);
  EXPECT_EQ(cdu.images.files_read(), after_init);
  g_settings.current_lighting_mode = 1;
  cdu.images.reload_bitmaps();
  EXPECT_GT(cdu.images.files_read(), after_init);
}

// The lamps are asked for in every frame, but the disk only when the look
// changes (a face load: lighting, help, chart view, menu): a lamp file taken
// away meanwhile is noticed at the next lighting change, not before.
TEST(CduImages, FilesAreLookedAtAgainOnlyWhenTheLookChanges) {
  const auto folder = std::filesystem::temp_directory_path() / ("cdu_recheck_" + std::to_string(::getpid()));
  std::filesystem::copy(cdu_program_folder(), folder, std::filesystem::copy_options::recursive);
  {
    Cdu cdu(768, folder);
    cdu.renderer.render_cdu(true);
    ASSERT_NE(cdu.images.msg_lamp, nullptr);
    std::filesystem::remove(folder / "Images.ATR/Buttons/MSG_lt.BMP");
    for (int i = 0; i < 3; ++i) cdu.renderer.render_cdu(true);
    EXPECT_NE(cdu.images.msg_lamp, nullptr);
    EXPECT_TRUE(cdu.images.missing().empty());
    cdu.images.reload_bitmaps();  // a lighting change
    cdu.renderer.render_cdu(true);
    EXPECT_EQ(cdu.images.msg_lamp, nullptr);
    EXPECT_EQ(cdu.images.missing().count("Images.ATR\\Buttons\\MSG_lt.BMP"), 1u);
    EXPECT_TRUE(cdu.renderer.last_frame_complete());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nc::test
