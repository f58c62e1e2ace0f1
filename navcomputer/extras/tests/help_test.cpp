// The help texts: the file of each page, the box's placement, colour and
// paging, and what a missing file or a page without one leaves shown.
#include "navcomputer/extras/help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "navcomputer/extras/help_box.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"

namespace nc {
namespace {

// Maps page numbers to help files, with the two flags choosing between files on the legs pages.
// When both flags are set the hold wins, as page 200 shows; with neither, 299 gives the plain legs
// text. Some files serve a range, such as 1500 to 1599, others a single page: 1000 has a text and
// 1001 none. A page without a file gives an empty name.
TEST(HelpFiles, FileOfEachPage) {
  struct Case {
    std::int16_t page;
    bool hold_at, rte_data;
    std::string_view file;
  };
  const Case cases[] = {
      {0, false, false, "InitRefIndex.rtf"}, {200, true, true, "LegsHold.rtf"}, {250, false, true, "RteData.rtf"},
      {299, false, false, "Legs.rtf"},       {150, false, false, "Rte.rtf"},    {1500, false, false, "RteHold.rtf"},
      {1599, false, false, "RteHold.rtf"},   {9999, false, false, "Settings.rtf"}, {50, false, false, "PerfLimit.rtf"},
      {901, false, false, ""},               {1600, false, false, ""},          {30, false, false, ""},
      {-1, false, false, ""},                {1000, false, false, "Crz.rtf"},   {1001, false, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(help_file_name(c.page, c.hold_at, c.rte_data), c.file) << c.page;
}

// Gives each test its own face, help box and folder of RTF files. A test writes the files it
// needs, sets the current page and calls one of the show functions, which read from that folder.
class HelpBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, because QApplication keeps referring to argc and argv for as long as it lives, and
    // it is left alive for the whole process. A process can hold only one, hence the check for an
    // existing instance.
    static int argc = 1;
    static char name[] = "help_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("helptest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    set_help_folder(folder);
    // The size of the face at scale 1. The box, 478 wide at x 15, leaves a margin of 15 on the
    // right as well.
    face.resize(508, 768);
    face.show();
    // Drops a box from an earlier test before one is set up on this face. Later calls of
    // help_box() without an argument return that one.
    forget_help_box();
    help_box(&face);
    install_help();
    g_settings.window_scale = 1;
    g_settings.cdu_intensity = 255;
    g_cdu = {};
    g_frame.current_page = 0;
  }
  void TearDown() override {
    // Must come before the fixture's members go, since the box sits on face.
    forget_help_box();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk when the help
  // is loaded.
  void write(const std::string& file, const std::string& text) { std::ofstream(folder / file) << text; }
  std::string shown() const { return help_box()->document_model().plain_text(); }

  std::filesystem::path folder;
  QWidget face;
};

TEST_F(HelpBoxTest, PlacedAtTheScaleAndShownFromTheTop) {
  write("General.rtf", "{\\rtf1 General\\par text}");
  g_settings.window_scale = 0.5f;
  show_general_help();
  HelpBox* box = help_box();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->geometry(), QRect(8, 48, 239, 265));  // 7.5, 47.5 to whole pixels
  EXPECT_EQ(shown(), "General\ntext");
  // The font shrinks with the box, so about the same text fits at either scale.
  EXPECT_DOUBLE_EQ(box->currentCharFormat().fontPointSize(), kHelpBasePoints * 0.5);
  g_settings.window_scale = 1;
  show_general_help();
  EXPECT_EQ(box->geometry(), QRect(15, 95, 478, 530));
  // A resize of the face while the help is shown places and styles it again.
  g_cdu.help_shown = true;
  // Half of 508 by 768. window_scale was last set to 1, yet the box is expected at half size, so
  // the scale has to follow from the new size of the face.
  face.resize(254, 384);
  EXPECT_EQ(box->geometry(), QRect(8, 48, 239, 265));
  EXPECT_EQ(shown(), "General\ntext");
}

TEST_F(HelpBoxTest, RedAndBlueTextIsShownInTheCduGreen) {
  // The RTF asks for red and blue at 30 points, large enough to leave plenty of solid pixels if
  // either colour came through.
  write("Ident.rtf",
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\cf1\\fs60 RED RED RED\\par\\cf2 BLUE BLUE BLUE}");
  g_frame.current_page = 10;
  g_settings.cdu_intensity = 200;
  show_page_help();
  QApplication::processEvents();
  const QImage img = help_box()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int lit = 0, other = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // Red and blue must stay at the background's 13 in every pixel, the softened edges of
      // letters included; only green may rise above it.
      if (c.red() != 13 || c.blue() != 13) ++other;
      else if (c.green() > 13) ++lit;
    }
  // Without this a blank box would pass, having no pixel of another colour.
  EXPECT_GT(lit, 100);
  EXPECT_EQ(other, 0);
  img.save(QString::fromStdString((folder / "help.png").string()));
}

TEST_F(HelpBoxTest, PagingAnswersWhetherItMoved) {
  std::string long_text = "{\\rtf1 ";
  // 200 lines are far more than the box can hold, so there are several pages to move through.
  for (int i = 0; i < 200; ++i) long_text += "Line " + std::to_string(i) + "\\par ";
  write("Settings.rtf", long_text + "}");
  g_frame.current_page = 9999;
  show_page_help();
  // Lets the layout settle first, since the scrolling range depends on it.
  QApplication::processEvents();
  const auto& scroll = mouse_services().help_scroll;
  EXPECT_FALSE(scroll(2));  // up at the top
  // The cap ends the loop if scrolling never reports the end; downs then reaches 100 and the check
  // below fails.
  int downs = 0;
  while (scroll(3) && downs < 100) ++downs;
  EXPECT_GT(downs, 2);
  EXPECT_LT(downs, 100);
  EXPECT_FALSE(scroll(3));  // at the end
  // Also leaves room to scroll down again, so the last check can fail only because the box is
  // hidden, not because it is at the end.
  EXPECT_TRUE(scroll(2));
  mouse_services().hide_help_box();
  EXPECT_FALSE(help_box()->isVisible());
  EXPECT_FALSE(scroll(3));
}

// Each later page has no text to load, and the one shown first has to stay. The last case also
// sets help_shown, to see that a missing file neither hides the box nor clears the flag.
TEST_F(HelpBoxTest, PageWithoutFileOrMissingFileKeepsTheText) {
  write("RteHold.rtf", "{\\rtf1 Holds}");
  g_frame.current_page = 1500;
  show_page_help();
  EXPECT_EQ(shown(), "Holds");
  g_frame.current_page = 901;  // no file
  g_settings.cdu_intensity = 13;
  show_page_help();
  EXPECT_EQ(shown(), "Holds");
  g_frame.current_page = 1600;  // no file
  show_page_help();
  EXPECT_EQ(shown(), "Holds");
  g_frame.current_page = 600;  // its file is missing
  g_cdu.help_shown = true;
  show_page_help();
  EXPECT_EQ(shown(), "Holds");
  EXPECT_TRUE(help_box()->isVisible());
  EXPECT_TRUE(g_cdu.help_shown);
}

}  // namespace
}  // namespace nc
