#include <gtest/gtest.h>

#include <vector>

#include "navcomputer/script/screen_text.h"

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

TEST(ScreenText, HighBytesAsWindows1252AndNulAsSquare) {
  EXPECT_EQ(cdu_text_to_utf8(std::string("\xB0" "C", 2)), "\xC2\xB0" "C");
  EXPECT_EQ(cdu_text_to_utf8(std::string("\x80", 1)), "\xE2\x82\xAC");
  EXPECT_EQ(cdu_text_to_utf8(std::string("A\0B", 3)), "A\xE2\x96\xA1" "B");
}

}  // namespace
}  // namespace nc::script
