#include "navcomputer/script/screen_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

namespace nc::script {

namespace {

// The design y of each screen line (title, label and data rows, scratchpad).
constexpr int kLineY[kScreenLines] = {40, 78, 95, 116, 133, 154, 171, 193, 210, 231, 248, 269, 286, 315};
constexpr double kColumnX0 = 60, kColumnWidth = 16.25;

int nearest_line(int y) {
  int best = 0;
  for (int i = 1; i < kScreenLines; ++i)
    if (std::abs(kLineY[i] - y) < std::abs(kLineY[best] - y)) best = i;
  return best;
}

// Code points of 0x80 to 0x9F in Windows-1252 (0 where undefined).
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void put_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// No word "nan" or "inf" and no exponent ("1e+20") in a text.
bool figures_only(std::string_view text) {
  const auto letter = [&](std::size_t i) {
    return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0;
  };
  const auto digit = [&](std::size_t i) {
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && letter(i - 1)) continue;
    for (std::string_view w : {std::string_view("nan"), std::string_view("inf")}) {
      if (text.size() - i < w.size()) continue;
      bool same = true;
      for (std::size_t k = 0; k < w.size(); ++k)
        same = same && std::tolower(static_cast<unsigned char>(text[i + k])) == w[k];
      if (same && !letter(i + w.size())) return false;
    }
  }
  for (std::size_t i = 1; i + 1 < text.size(); ++i)
    if ((text[i] == 'e' || text[i] == 'E') && digit(i - 1) && (text[i + 1] == '+' || text[i + 1] == '-' || digit(i + 1)))
      return false;
  return true;
}

}  // namespace

std::string cdu_text_to_utf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) put_utf8(out, 0x25A1);
    else if (b >= 0x80 && b < 0xA0) put_utf8(out, kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD);
    else put_utf8(out, b);
  }
  return out;
}

TextCells text_cells(const TextItem& t) {
  const int len = static_cast<int>(t.text.size());
  const int col = static_cast<int>(std::lround((t.x - kColumnX0) / kColumnWidth));
  int start = col;
  if (t.alignment == kAlignRight) start = col - len;
  else if (t.alignment == kAlignCentre) start = col - len / 2;
  return {nearest_line(t.y), start, len};
}

std::vector<std::string> unbounded_texts(std::span<const TextItem> texts) {
  constexpr int kColumns = 24;
  std::vector<std::string> out;
  for (const TextItem& t : texts) {
    const TextCells c = text_cells(t);
    if (c.start < 0 || c.start + c.length > kColumns + 1 || !figures_only(t.text))
      out.push_back(cdu_text_to_utf8(t.text));
  }
  return out;
}

Screen screen_lines(std::span<const TextItem> texts) {
  // Cells of single-byte characters; blanks where nothing is drawn.  Each
  // row also keeps the first and last drawn cell of every text on it.
  std::array<std::string, kScreenLines> cells;
  std::array<std::vector<std::pair<int, int>>, kScreenLines> drawn;
  for (const TextItem& t : texts) {
    const TextCells c = text_cells(t);
    const auto line = static_cast<std::size_t>(c.line);
    std::string& row = cells[line];
    const int len = c.length;
    int start = std::max(c.start, 0);
    const auto blank = [&row](int from, int to) {
      for (int i = std::max(from, 0); i < to && i < static_cast<int>(row.size()); ++i)
        if (row[static_cast<std::size_t>(i)] != ' ') return false;
      return true;
    };
    // A text that would overwrite another moves aside by one blank.  A
    // right-aligned one that ends inside the text it meets is drawn before
    // it (a LEGS speed against its altitude), one blank after whatever
    // stands to its left;
    // where the cells are too few for both, the text it meets and all after
    // it move right.  Any other text starts after the row's last text.
    if (!blank(start, start + len)) {
      const auto met = std::find_if(drawn[line].begin(), drawn[line].end(), [&](const std::pair<int, int>& d) {
        return d.first < start + len && d.second >= start;
      });
      if (t.alignment == kAlignRight && met != drawn[line].end() && start + len <= met->second) {
        const int first = met->first;
        const std::size_t left_end = row.find_last_not_of(' ', static_cast<std::size_t>(std::max(first - 1, 0)));
        const int free_from = first == 0 || left_end == std::string::npos ? 0 : static_cast<int>(left_end) + 2;
        start = first - 1 - len;
        if (start < free_from) {
          const int shift = free_from - start;
          row.insert(static_cast<std::size_t>(first), static_cast<std::size_t>(shift), ' ');
          for (auto& d : drawn[line])
            if (d.first >= first) d.first += shift, d.second += shift;
          start = free_from;
        }
      } else {
        start = static_cast<int>(row.find_last_not_of(' ')) + 2;
      }
    }
    // Two texts never touch: the picture draws them apart (a small label's
    // glyphs are narrower than a column: "007° HDG" and a centred
    // "3043.9 NM"), so the row shows a blank between them.  The texts from
    // the touching cell on move one column right.
    const auto drawn_at = [&row](int at) {
      return at >= 0 && at < static_cast<int>(row.size()) && row[static_cast<std::size_t>(at)] != ' ';
    };
    const auto insert_blank = [&](int at) {
      row.insert(static_cast<std::size_t>(at), 1, ' ');
      for (auto& d : drawn[line])
        if (d.first >= at) ++d.first, ++d.second;
    };
    if (len > 0 && t.text.front() != ' ' && drawn_at(start - 1)) {
      if (static_cast<int>(row.size()) < start) row.resize(static_cast<std::size_t>(start), ' ');
      insert_blank(start);
      ++start;
    }
    if (len > 0 && t.text.back() != ' ' && drawn_at(start + len)) insert_blank(start + len);
    if (static_cast<int>(row.size()) < start + len) row.resize(static_cast<std::size_t>(start + len), ' ');
    row.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(len), t.text);
    const std::size_t first = t.text.find_first_not_of(' ');
    if (first != std::string::npos)
      drawn[line].emplace_back(start + static_cast<int>(first),
                               start + static_cast<int>(t.text.find_last_not_of(' ')));
  }
  Screen out;
  for (int i = 0; i < kScreenLines; ++i) {
    std::string& row = cells[static_cast<std::size_t>(i)];
    const std::size_t end = row.find_last_not_of(' ');
    row.resize(end == std::string::npos ? 0 : end + 1);
    out[static_cast<std::size_t>(i)] = cdu_text_to_utf8(row);
  }
  return out;
}

}  // namespace nc::script
