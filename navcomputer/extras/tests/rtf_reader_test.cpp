/*
 * Checks an RTF reader that turns text into paragraphs of styled runs, first on strings in memory
 * and then on files. The string tests flatten the result into marked text or read the runs
 * directly, covering styles, skipped groups, fonts and the limits on depth and size. The file
 * tests start from a document that already holds text, because a refused file must leave that
 * document as it was. A refusal must also return false and name the file and the reason on stderr,
 * while a file that is read replaces the text and prints nothing.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <functional>
#include <fstream>
#include <filesystem>

#include <string>

#include "navcomputer/extras/rtf_reader.h"

namespace nc {
namespace {

// One run as text with its style: "*" bold, "/" italic, "_" underline.
std::string styled(const RtfDocument& d) {
  std::string s;
  // The bar goes between paragraphs only, so "one\par two\par" giving "one|two" also shows that a
  // final \par adds no empty paragraph.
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
  // Two runs and the plain text "ab" show that the font table, the colour table and \cf1 leave
  // neither text nor a run of their own.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].face, "Arial");
  EXPECT_EQ(runs[0].half_points, 20);
  EXPECT_EQ(runs[1].face, "Courier New");
  EXPECT_EQ(runs[1].half_points, 28);
  EXPECT_EQ(d.plain_text(), "ab");
}

TEST(RtfReader, DeepNestingEndsWithinTheCap) {
  std::string deep = "{\\rtf1 top";
  // The "x" lies below the depth cap and is dropped, yet " end" is kept. Groups past the cap must
  // therefore still be counted, or the closing braces would not lead back to the outer group.
  deep += std::string(100000, '{') + "x" + std::string(100000, '}') + " end}";
  auto d = read_rtf(deep);
  EXPECT_EQ(d.plain_text(), "top end");
  // Unbalanced: the open groups simply end with the text.
  EXPECT_EQ(read_rtf("{\\rtf1 a" + std::string(100000, '{') + "b").plain_text(), "a");
}

TEST(RtfReader, SizeCapAndMissingFile) {
  // The filler alone uses up the byte limit, so TAIL lies beyond it. Text passed as a string is
  // cut there, whereas a file over the limit is refused, as the last test shows.
  std::string big = "{\\rtf1 " + std::string(kRtfMaxBytes, 'a') + "TAIL}";
  EXPECT_EQ(read_rtf(big).plain_text().find("TAIL"), std::string::npos);
  RtfDocument d = read_rtf("{\\rtf1 keep}");
  EXPECT_FALSE(read_rtf_file("/nonexistent/help.rtf", d));
  EXPECT_EQ(d.plain_text(), "keep");
  // A skipped group, blanks and a \par together still count as an empty document.
  EXPECT_TRUE(read_rtf("{\\rtf1 {\\*\\x y} \\par }").empty());
}

// What may lie where a help file should: each is refused by name with the
// reason, keeping the text shown before, or read soundly.
TEST(RtfReader, HostileHelpFilesAreRefusedByName) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("nc-help-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Returns a maker that holds its own copy of the bytes, since it runs later in the loop, after
  // the argument is gone.
  const auto write = [](std::string bytes) {
    return [bytes](const fs::path& f) { std::ofstream(f, std::ios::binary) << bytes; };
  };
  std::string noise(4000, '\0');
  // Scrambled but the same in each run. The first byte is 0, so the data can't start like RTF.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 11);
  // Opening a FIFO for reading can block until a writer comes, and /dev/zero has no end, so a
  // reader that didn't check the kind of file could hang on these cases.
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* why;   // "" read
    const char* text;  // the document after
  } cases[] = {
      {"folder", [](const fs::path& f) { fs::create_directories(f); }, "is a folder", "keep"},
      {"FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file", "keep"},
      {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "is not a regular file", "keep"},
      {"empty", write(""), "is no RTF text", "keep"},
      {"random", write(noise), "is no RTF text", "keep"},
      {"oversized", write("{\\rtf1 " + std::string(kRtfMaxBytes, 'a') + "}"), "is too large (", "keep"},
      {"truncated", write("{\\rtf1 cut {\\b of"), "", "cut of"},
      {"sound", write("{\\rtf1 HOLD AT\\par}"), "", "HOLD AT"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new name for each case keeps a folder, FIFO or link made earlier out of the way of the
    // next one, and gives the stderr check a name to look for.
    const fs::path file = dir / ("help" + std::to_string(++n) + ".rtf");
    c.make(file);
    RtfDocument d = read_rtf("{\\rtf1 keep}");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_rtf_file(file.string(), d), *c.why == '\0');
    const std::string told = ::testing::internal::GetCapturedStderr();
    // Only the start is compared, so anything plain_text() may add after the expected words
    // doesn't matter.
    EXPECT_EQ(d.plain_text().substr(0, std::string(c.text).size()), c.text);
    if (*c.why == '\0') {
      EXPECT_EQ(told, "");
    } else {
      EXPECT_NE(told.find(file.filename().string()), std::string::npos) << told;
      EXPECT_NE(told.find(c.why), std::string::npos) << told;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace nc
