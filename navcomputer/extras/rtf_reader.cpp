/*
 * Turns RTF bytes into paragraphs of formatted runs in one forward pass. The reader takes one
 * token at a time: a brace saves or restores the formatting state, a backslash starts a control
 * word or symbol, and any other byte but a line break is text. Control words change the state or
 * add characters. Document text passes one gate that drops it while the state points elsewhere and
 * starts a new run when the formatting differs. The file loader checks the signature before
 * parsing and reports a refusal once per path.
 */
#include "navcomputer/extras/rtf_reader.h"
#include "platform/winsys/file_read.h"

#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <filesystem>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

namespace nc {

std::string RtfParagraph::plain_text() const {
  std::string s;
  for (const auto& r : runs) s += r.text;
  return s;
}

std::string RtfDocument::plain_text() const {
  std::string s;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i) s += '\n';
    s += paragraphs[i].plain_text();
  }
  return s;
}

// A document without paragraphs counts as empty. The test goes by byte, so in the C locale a
// no-break space, stored as C2 A0, counts as visible.
bool RtfDocument::empty() const {
  for (const auto& p : paragraphs)
    for (const auto& r : p.runs)
      for (char c : r.text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void append_utf8(std::string& s, std::uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Surrogate values are not characters and have no valid UTF-8 form, so U+FFFD stands in. As an
    // example of the three-byte form, U+2014 gives E2 80 94.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::uint32_t cp1252(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) {
    auto c = kCp1252High[b - 0x80];
    return c ? c : 0xFFFD;
  }
  return b;  // the rest matches Latin-1
}

enum class Dest { Text, FontTable, Skip };

// The part of the reader that a group saves and restores. A font of -1 matches no entry of the
// font table, so the face stays empty until \f picks one.
struct State {
  bool bold = false, italic = false, underline = false;
  int font = -1, half_points = 24, uc = 1;
  Dest dest = Dest::Text;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in.substr(0, std::min(in.size(), kRtfMaxBytes))) {
    doc_.paragraphs.emplace_back();
  }

  RtfDocument run() {
    while (pos_ < in_.size()) step();
    // An empty last paragraph left by a final \par is not a line of its own.
    if (doc_.paragraphs.size() > 1 && doc_.paragraphs.back().runs.empty()) doc_.paragraphs.pop_back();
    return std::move(doc_);
  }

 private:
  void step() {
    char c = in_[pos_];
    if (c == '{') {
      ++pos_;
      // With 64 groups saved, a 65th brace sets the skip depth to 1 and a 66th makes it 2. Two
      // closing braces bring it back to 0, and only the next one pops the stack, so the braces
      // stay matched.
      if (skip_depth_ > 0 || stack_.size() >= static_cast<std::size_t>(kRtfMaxDepth)) {
        ++skip_depth_;
        return;
      }
      stack_.push_back(st_);
      group_start_ = true;
      return;
    }
    if (c == '}') {
      ++pos_;
      if (skip_depth_ > 0) {
        --skip_depth_;
        return;
      }
      if (!stack_.empty()) {
        // Must come before the state is restored, since it stores a name only while the
        // destination is still the font table. It catches an entry with no semicolon, as in {\f0
        // Arial}.
        finish_font_name();
        st_ = stack_.back();
        stack_.pop_back();
      }
      group_start_ = false;
      return;
    }
    if (skip_depth_ > 0) {
      // Inside a group past the depth cap: only braces count.
      if (c == '\\' && pos_ + 1 < in_.size()) ++pos_;
      ++pos_;
      return;
    }
    bool at_start = group_start_;
    group_start_ = false;
    if (c == '\\') {
      control(at_start);
      return;
    }
    ++pos_;
    if (c == '\r' || c == '\n') return;
    put(static_cast<unsigned char>(c));
  }

  void control(bool at_group_start) {
    ++pos_;
    if (pos_ >= in_.size()) return;
    char c = in_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      switch (c) {
        case '\'': {
          int v = 0, n = 0;
          while (n < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
            char h = static_cast<char>(std::tolower(static_cast<unsigned char>(in_[pos_++])));
            v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
            ++n;
          }
          // \'e9 gives 14 x 16 + 9 = 233, which is U+00E9. A single digit is accepted; with none,
          // nothing is written.
          if (n) put_code(cp1252(static_cast<unsigned char>(v)));
          return;
        }
        case '*':
          if (at_group_start) st_.dest = Dest::Skip;
          return;
        case '~': put_code(0xA0); return;
        case '-': return;  // optional hyphen
        case '_': put_code(0x2011); return;
        // A backslash before CR LF makes one paragraph: the LF is left for step(), which drops it.
        case '\n': case '\r': new_paragraph(); return;
        default: put(static_cast<unsigned char>(c)); return;  // \\ \{ \}
      }
    }
    std::size_t start = pos_;
    while (pos_ < in_.size() && pos_ - start < 32 && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    std::string_view word = in_.substr(start, pos_ - start);
    bool has_param = false, neg = false;
    long param = 0;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      neg = true;
      ++pos_;
    }
    std::size_t digits = 0;
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      // At most nine digits enter the value, so it stays below 1,000,000,000 and fits a 32-bit
      // int; further digits are read past without being used.
      if (digits < 9) param = param * 10 + (in_[pos_] - '0');
      ++digits;
      ++pos_;
      has_param = true;
    }
    if (neg) param = -param;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting space
    apply(word, has_param, static_cast<int>(param));
  }

  void apply(std::string_view w, bool has, int p) {
    // \b and \b1 switch on, \b0 switches off.
    bool on = !has || p != 0;
    // Skip wins over a font table nested in it, and holds until the closing brace of its group
    // restores the older state.
    if (w == "fonttbl") { st_.dest = st_.dest == Dest::Skip ? Dest::Skip : Dest::FontTable; return; }
    if (w == "colortbl" || w == "stylesheet" || w == "info" || w == "pict" || w == "header" ||
        w == "footer" || w == "listtable" || w == "listoverridetable" || w == "generator") {
      st_.dest = Dest::Skip;
      return;
    }
    if (st_.dest == Dest::FontTable) {
      if (w == "f" && has) {
        // Stores the previous entry under its own number before table_font_ changes, for tables
        // whose entries lack a semicolon.
        finish_font_name();
        table_font_ = p;
        font_name_.clear();
      }
      return;
    }
    if (st_.dest == Dest::Skip) return;
    if (w == "par") { new_paragraph(); return; }
    if (w == "line") { put_code('\n'); return; }
    if (w == "tab") { put_code('\t'); return; }
    if (w == "pard") return;  // paragraph formatting is not kept
    if (w == "plain") {
      st_.bold = st_.italic = st_.underline = false;
      st_.half_points = 24;
      return;
    }
    if (w == "b") { st_.bold = on; return; }
    if (w == "i") { st_.italic = on; return; }
    if (w == "ul") { st_.underline = on; return; }
    if (w == "ulnone") { st_.underline = false; return; }
    // \fs0 or a size above 3200 leaves the size in force unchanged.
    if (w == "fs" && has) { if (p > 0 && p <= 3200) st_.half_points = p; return; }
    if (w == "f" && has) { st_.font = p; return; }
    if (w == "uc" && has) { st_.uc = std::max(0, std::min(p, 8)); return; }
    if (w == "u" && has) {
      put_code(static_cast<std::uint32_t>(p < 0 ? p + 65536 : p));
      skip_fallback(st_.uc);
      return;
    }
    if (w == "emdash") { put_code(0x2014); return; }
    if (w == "endash") { put_code(0x2013); return; }
    if (w == "bullet") { put_code(0x2022); return; }
    if (w == "lquote") { put_code(0x2018); return; }
    if (w == "rquote") { put_code(0x2019); return; }
    if (w == "ldblquote") { put_code(0x201C); return; }
    if (w == "rdblquote") { put_code(0x201D); return; }
    // Anything else changes nothing here.
  }

  // Skips the n characters that stand for a \u character in readers that do
  // not know it; a control word or \'hh counts as one, a brace ends the skip.
  void skip_fallback(int n) {
    while (n > 0 && pos_ < in_.size()) {
      char c = in_[pos_];
      if (c == '{' || c == '}') return;
      if (c == '\\') {
        if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
          pos_ += 2;
          for (int k = 0; k < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_])); ++k) ++pos_;
        } else {
          ++pos_;
          while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
          if (pos_ < in_.size() && in_[pos_] == '-') ++pos_;
          while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) ++pos_;
          if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        }
      } else {
        ++pos_;
      }
      --n;
    }
  }

  void finish_font_name() {
    if (st_.dest != Dest::FontTable || table_font_ < 0) return;
    std::string name = font_name_;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    if (!name.empty()) fonts_[table_font_] = name;
  }

  void put(unsigned char b) {
    if (st_.dest == Dest::FontTable) {
      if (font_name_.size() < 64) font_name_ += static_cast<char>(b);
      if (b == ';') {
        finish_font_name();
        font_name_.clear();
        table_font_ = -1;
      }
      return;
    }
    put_code(cp1252(b));
  }

  // The face is looked up as each character arrives, so the font table has to come before the text
  // that uses it. Runs compare faces, not font numbers, so two numbers with one name can share a
  // run. A run is made only for a character, so switching formatting with no text in between
  // leaves no empty run.
  void put_code(std::uint32_t cp) {
    if (st_.dest != Dest::Text) return;
    auto& runs = doc_.paragraphs.back().runs;
    std::string face;
    if (auto it = fonts_.find(st_.font); it != fonts_.end()) face = it->second;
    if (runs.empty() || runs.back().bold != st_.bold || runs.back().italic != st_.italic ||
        runs.back().underline != st_.underline || runs.back().half_points != st_.half_points ||
        runs.back().face != face) {
      RtfRun r;
      r.bold = st_.bold;
      r.italic = st_.italic;
      r.underline = st_.underline;
      r.half_points = st_.half_points;
      r.face = std::move(face);
      runs.push_back(std::move(r));
    }
    append_utf8(runs.back().text, cp);
  }

  // Formatting carries over into the new paragraph, as the state is left alone.
  void new_paragraph() {
    if (st_.dest != Dest::Text) return;
    doc_.paragraphs.emplace_back();
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  State st_;
  std::vector<State> stack_;
  int skip_depth_ = 0;
  bool group_start_ = false;
  std::map<int, std::string> fonts_;
  int table_font_ = -1;
  std::string font_name_;
  RtfDocument doc_;
};

}  // namespace

RtfDocument read_rtf(std::string_view rtf) { return Reader(rtf).run(); }

bool read_rtf_file(const std::string& path, RtfDocument& out) {
  std::string why;
  const std::optional<std::string> data = ws::read_regular_file(path, &why, kRtfMaxBytes);
  if (data && !data->starts_with("{\\rtf")) why = "is no RTF text";
  if (!why.empty()) {
    if (why != "no such file") {
      // Kept for the life of the program and keyed by path alone, so a second refusal of the same
      // file is silent even for another reason.
      static std::set<std::string> told;
      if (told.insert(path).second)
        std::fprintf(stderr, "Navcomputer: %s\n", ws::file_failure(path, "refused: " + why).c_str());
    }
    return false;
  }
  // Reached only after the checks, so a refused file leaves the caller's document as it was.
  out = read_rtf(*data);
  return true;
}

}  // namespace nc
