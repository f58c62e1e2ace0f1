// A reader for the subset of RTF that the help texts use: paragraphs of runs
// with bold, italic, underline, font face and size. Colours are parsed but
// not kept (the help box draws every text in the CDU's own colour).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

struct RtfRun {
  std::string text;  // UTF-8
  bool bold = false, italic = false, underline = false;
  std::string face;      // from the font table; empty when unknown
  int half_points = 24;  // \fs: size in half points
  bool operator==(const RtfRun&) const = default;
};

struct RtfParagraph {
  std::vector<RtfRun> runs;
  std::string plain_text() const;
};

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;
  std::string plain_text() const;  // paragraphs joined by '\n'
  bool empty() const;              // no visible character
};

inline constexpr std::size_t kRtfMaxBytes = 1 << 20;
inline constexpr int kRtfMaxDepth = 64;

// Reads the text; never fails. Bytes past kRtfMaxBytes are not read, groups
// deeper than kRtfMaxDepth are skipped, and a text that stops inside a group
// keeps what was read up to there.
RtfDocument read_rtf(std::string_view rtf);

// Reads a file; false when it is missing, not a regular file, unreadable,
// larger than the cap or no RTF text ("{\\rtf" first), each but the missing
// file named with the reason on standard error, once.
bool read_rtf_file(const std::string& path, RtfDocument& out);

}  // namespace nc
