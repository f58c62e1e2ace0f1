#include <gtest/gtest.h>

#include <vector>

#include "navcomputer/script/screen_text.h"
#include "navcomputer/script/text_overlap.h"

namespace nc::script {
namespace {

TextItem text(std::int16_t x, std::int16_t y, std::string s, std::int16_t align) {
  TextItem t;
  t.x = x;
  t.y = y;
  t.text = std::move(s);
  t.alignment = align;
  return t;
}

TEST(ScreenText, LinesColumnsAndAlignment) {
  const std::vector<TextItem> texts = {
      text(254, 40, "POS INIT", kAlignCentre),     // centred on column 12
      text(410, 46, "1/1", kAlignRight),           // page number: line 1, ends at column 22
      text(60, 95, "<INDEX", kAlignLeft),          // data row 1 = line 3
      text(450, 94, "ROUTE>", kAlignRight),        // nearest line y wins
      text(90, 315, "ABC", kAlignLeft),            // scratchpad
      text(60, 78, "REF AIRPORT", kAlignLeft),
      text(92, 78, "XX", kAlignLeft),              // would overwrite: one blank further
  };
  const Screen s = screen_lines(texts);
  EXPECT_EQ(s[0], "        POS INIT   1/1");
  EXPECT_EQ(s[1], "REF AIRPORT XX");
  EXPECT_EQ(s[2], "<INDEX            ROUTE>");
  EXPECT_EQ(s[13], "  ABC");
  for (int i = 3; i < 13; ++i) EXPECT_EQ(s[static_cast<std::size_t>(i)], "") << i;
}

TEST(ScreenText, ARightAlignedTextEndsBeforeTheOneItMeets) {
  // A LEGS constraint: the altitude drawn first, the speed right-aligned at
  // its left edge in a wider font.
  const std::vector<TextItem> texts = {
      text(450, 95, " / 3000A", kAlignRight),
      text(358, 95, "250", kAlignRight),
      text(60, 95, "DF123", kAlignLeft),
  };
  EXPECT_EQ(screen_lines(texts)[2], "DF123        250 / 3000A");
}

TEST(ScreenText, TextsThatWouldTouchStandOneBlankApart) {
  // Column c starts at x = 60 + 16.25 c.  Each case: the texts in drawing
  // order on one label line, and the line as the screen shows it.
  struct Case {
    const char* what;
    std::vector<TextItem> texts;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"a centred distance after a heading (LEGS row 1)",
       {text(60, 78, "007\xB0 HDG", kAlignLeft), text(255, 78, "3043.9 NM", kAlignCentre)},
       "007\xC2\xB0 HDG 3043.9 NM"},
      {"the same drawn the other way round",
       {text(255, 78, "3043.9 NM", kAlignCentre), text(60, 78, "007\xB0 HDG", kAlignLeft)},
       "007\xC2\xB0 HDG 3043.9 NM"},
      {"a right-aligned figure after a left one", {text(60, 78, "FL250", kAlignLeft), text(222, 78, "-----", kAlignRight)},
       "FL250 -----"},
      {"a text between two it touches",
       {text(60, 78, "AB", kAlignLeft), text(125, 78, "EF", kAlignLeft), text(92, 78, "CD", kAlignLeft)}, "AB CD EF"},
      {"texts a blank apart stay as they are", {text(60, 78, "AB", kAlignLeft), text(109, 78, "CD", kAlignLeft)},
       "AB CD"},
      {"a text's own blank at its edge is the blank between",
       {text(60, 78, "AB", kAlignLeft), text(92, 78, " CD", kAlignLeft)}, "AB CD"},
  };
  for (const Case& c : cases) EXPECT_EQ(screen_lines(c.texts)[1], c.line) << c.what;
}

TEST(ScreenText, HighBytesAsWindows1252AndNulAsSquare) {
  EXPECT_EQ(cdu_text_to_utf8(std::string("\xB0" "C", 2)), "\xC2\xB0" "C");
  EXPECT_EQ(cdu_text_to_utf8(std::string("\x80", 1)), "\xE2\x82\xAC");
  EXPECT_EQ(cdu_text_to_utf8(std::string("A\0B", 3)), "A\xE2\x96\xA1" "B");
}

// Boxes of `w` units a character and 14 high, blanks at either end left
// out; a highlighted text covers its whole field.
BoxOfText fixed_boxes(double w) {
  return [w](const TextItem& t) -> std::optional<TextBox> {
    const std::size_t first = t.text.find_first_not_of(' ');
    if (t.text.empty() || (first == std::string::npos && t.transparent)) return std::nullopt;
    const double len = w * static_cast<double>(t.text.size());
    double x = t.x;
    if (t.alignment == kAlignRight) x -= len;
    else if (t.alignment == kAlignCentre) x -= len / 2;
    if (!t.transparent) return TextBox{x, t.y - 7.0, x + len, t.y + 7.0};
    const std::size_t last = t.text.find_last_not_of(' ');
    return TextBox{x + w * static_cast<double>(first), t.y - 7.0, x + w * static_cast<double>(last + 1), t.y + 7.0};
  };
}

TEST(TextOverlap, PairsThatShareAnAreaOfThePicture) {
  struct Case {
    const char* what;
    double width;  // of a character
    std::vector<TextItem> texts;
    std::size_t overlaps;
  };
  TextItem highlighted = text(200, 95, "     ", kAlignLeft);
  highlighted.transparent = false;
  const Case cases[] = {
      {"a centred text reaching into a right-aligned one", 10,
       {text(450, 95, "- - - - - -", kAlignRight), text(254, 95, "- - - - - / - - - - -", kAlignCentre)}, 1},
      {"the same in a narrow font: apart", 5,
       {text(450, 95, "- - - - - -", kAlignRight), text(254, 95, "- - - - - / - - - - -", kAlignCentre)}, 0},
      {"a LEGS speed right against its altitude", 5,
       {text(450, 95, " / 3000A", kAlignRight), text(410, 95, "250", kAlignRight)}, 0},
      {"left and right fields that meet end to end", 10,
       {text(60, 95, "ABCDE", kAlignLeft), text(450, 95, "FGHIJ", kAlignRight)}, 0},
      {"blanks at the end of a text are no ink", 10,
       {text(60, 95, "ABC      ", kAlignLeft), text(140, 95, "XY", kAlignLeft)}, 0},
      {"a highlighted field paints its blanks", 10, {highlighted, text(240, 95, "XY", kAlignLeft)}, 1},
      {"label and data rows", 10, {text(60, 78, "CRZ ALT", kAlignLeft), text(60, 95, "FL170", kAlignLeft)}, 0},
      {"the same text drawn twice", 10, {text(60, 95, "FL170", kAlignLeft), text(60, 95, "FL170", kAlignLeft)}, 0},
      {"two texts in one slot", 10, {text(60, 95, "FL170", kAlignLeft), text(60, 95, "17000", kAlignLeft)}, 1},
      {"empty texts", 10, {text(60, 95, "", kAlignLeft), text(60, 95, "FL170", kAlignLeft)}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(overlapping_texts(c.texts, fixed_boxes(c.width)).size(), c.overlaps) << c.what;
  const std::vector<TextItem> pair = {text(254, 95, "OPT", kAlignCentre), text(260, 95, "STEP", kAlignLeft)};
  EXPECT_EQ(overlapping_texts(pair, fixed_boxes(10)), std::vector<std::string>{"\"OPT\" and \"STEP\""});
}

}  // namespace
}  // namespace nc::script
