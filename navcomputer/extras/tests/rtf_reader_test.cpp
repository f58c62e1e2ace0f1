#include <gtest/gtest.h>

#include <string>

#include "navcomputer/extras/rtf_reader.h"

namespace nc {
namespace {

// One run as text with its style: "*" bold, "/" italic, "_" underline.
std::string styled(const RtfDocument& d) {
  std::string s;
  for (std::size_t i = 0; i < d.paragraphs.size(); ++i) {
    if (i) s += '|';
    for (const auto& r : d.paragraphs[i].runs) {
      std::string mark = std::string(r.bold ? "*" : "") + (r.italic ? "/" : "") + (r.underline ? "_" : "");
      s += mark + r.text + mark;
    }
  }
  return s;
}

struct Case {
  const char* name;
  const char* rtf;
  const char* expected;
};

TEST(RtfReader, TextAndStyles) {
  const Case cases[] = {
      {"paragraphs", R"({\rtf1\ansi one\par two\par})", "one|two"},
      {"bold on and off", R"({\rtf1 a \b bold\b0  c})", "a *bold* c"},
      {"italic, underline", R"({\rtf1 \i it\i0 \ul un\ulnone  x})", "/it/_un_ x"},
      {"nested group restores", R"({\rtf1 a{\b b{\i c}d}e})", "a*b**/c*/*d*e"},
      {"plain resets", R"({\rtf1\b\i x\plain y})", "*/x*/y"},
      {"degree sign", R"({\rtf1 12\'b0})", "12\xC2\xB0"},
      {"euro from cp1252", R"({\rtf1 \'80})", "\xE2\x82\xAC"},
      {"unicode skips fallback", R"({\rtf1 \u8364?5})", "\xE2\x82\xAC" "5"},
      {"uc2 skips two", R"({\rtf1\uc2 \u8364\'80?x})", "\xE2\x82\xAC" "x"},
      {"escaped symbols", R"({\rtf1 \{a\}\\})", "{a}\\"},
      {"unknown words leave no text", R"({\rtf1\foo12\bar x})", "x"},
      {"starred groups skipped", R"({\rtf1{\*\generator Gen 1.0;}{\*\unknown {deep} x}y})", "y"},
      {"tables skipped", R"({\rtf1{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}}{\info{\title T}}z})", "z"},
      {"picture skipped", R"({\rtf1{\pict\pngblip 89504e47}k})", "k"},
      {"line and tab", R"({\rtf1 a\line b\tab c})", "a\nb\tc"},
      {"truncated keeps text", R"({\rtf1 kept\par {\b half)", "kept|*half*"},
      {"extra closing braces", R"({\rtf1 a}} b)", "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(styled(read_rtf(c.rtf)), c.expected) << c.name;
}

TEST(RtfReader, FontFacesSizesAndColoursDropped) {
  auto d = read_rtf(
      R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1\fmodern Courier New;}}{\colortbl;\red255\green0\blue0;})"
      R"(\f0\fs20 a\f1\fs28\cf1 b})");
  ASSERT_EQ(d.paragraphs.size(), 1u);
  const auto& runs = d.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].face, "Arial");
  EXPECT_EQ(runs[0].half_points, 20);
  EXPECT_EQ(runs[1].face, "Courier New");
  EXPECT_EQ(runs[1].half_points, 28);
  EXPECT_EQ(d.plain_text(), "ab");
}

TEST(RtfReader, DeepNestingEndsWithinTheCap) {
  std::string deep = "{\\rtf1 top";
  deep += std::string(100000, '{') + "x" + std::string(100000, '}') + " end}";
  auto d = read_rtf(deep);
  EXPECT_EQ(d.plain_text(), "top end");
  // Unbalanced: the open groups simply end with the text.
  EXPECT_EQ(read_rtf("{\\rtf1 a" + std::string(100000, '{') + "b").plain_text(), "a");
}

TEST(RtfReader, SizeCapAndMissingFile) {
  std::string big = "{\\rtf1 " + std::string(kRtfMaxBytes, 'a') + "TAIL}";
  EXPECT_EQ(read_rtf(big).plain_text().find("TAIL"), std::string::npos);
  RtfDocument d = read_rtf("{\\rtf1 keep}");
  EXPECT_FALSE(read_rtf_file("/nonexistent/help.rtf", d));
  EXPECT_EQ(d.plain_text(), "keep");
  EXPECT_TRUE(read_rtf("{\\rtf1 {\\*\\x y} \\par }").empty());
}

}  // namespace
}  // namespace nc
