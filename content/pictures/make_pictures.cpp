// Writes the gauge pictures listed in a table as BMP files named by
// resource id.  usage: av_make_pictures TABLE OUTPUT_DIR STAMP
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_program.h"
#include "platform/gfx/element_pictures.h"
#include "platform/runtime/command_line.h"
#include "platform/gfx/gui_app.h"

namespace {

using art::Row;

// Fills row from tab-separated columns: id, width, height, kind, index, count, lit, then an
// optional label and params. A false return can leave row partly filled.
bool parse_row(const std::string& line, Row& row) {
  std::vector<std::string> cols;
  std::stringstream ss(line);
  std::string col;
  while (std::getline(ss, col, '\t')) cols.push_back(col);
  // getline yields no item after a trailing tab, so a line whose seventh column is empty and last
  // counts as six and is rejected.
  if (cols.size() < 7) return false;
  // stoi throws on text that is no number and on values too large for int; either rejects the row.
  try {
    row.id = std::stoi(cols[0]);
    row.width = std::stoi(cols[1]);
    row.height = std::stoi(cols[2]);
    row.kind = cols[3];
    row.index = std::stoi(cols[4]);
    row.count = std::stoi(cols[5]);
    row.lit = cols[6] == "1";
  } catch (const std::exception&) {
    return false;
  }
  row.label = cols.size() > 7 ? cols[7] : "";
  if (cols.size() > 8 && !art::parse_params(cols[8], row.params)) return false;
  return row.width > 0 && row.height > 0 && row.width <= 4096 && row.height <= 4096;
}

// Display glass: a near-black screen, a shade lighter towards the top as
// glass catches the cockpit's light, inside a thin dark bezel line.
void draw_glass(QImage& out) {
  QPainter p(&out);
  const int h = out.height();
  for (int y = 0; y < h; ++y) {
    // Integer steps from 10 on the top row to 2 on the bottom: with h = 58, y = 28 gives 10 - 224
    // / 57 = 7. A picture one pixel high divides by 1 instead of 0.
    const int lift = 10 - 8 * y / (h > 1 ? h - 1 : 1);
    p.setPen(QColor(4 + lift, 6 + lift, 8 + lift));
    p.drawLine(0, y, out.width() - 1, y);
  }
  p.setPen(QColor(40, 42, 46));
  // A one-pixel pen outlines one pixel beyond the given size, so the 1 taken off keeps the right
  // and bottom edges inside the picture.
  p.drawRect(0, 0, out.width() - 1, h - 1);
}

QImage draw(const Row& r) {
  using Kind = QImage (*)(const Row&);
  static const std::map<std::string, Kind> art_kinds = {
      {"dial", art::draw_dial},     {"clock", art::draw_clock},   {"horizon", art::draw_horizon},
      {"needle", art::draw_needle}, {"drum", art::draw_drum},     {"lamp", art::draw_lamp},
      {"knob", art::draw_knob},     {"switch", art::draw_switch}, {"lever", art::draw_lever},
      {"handle", art::draw_handle}, {"panel", art::draw_panel}};
  if (auto it = art_kinds.find(r.kind); it != art_kinds.end()) return it->second(r);
  // Schematic looks for pictures not drawn yet.
  static const std::map<std::string, gfx::StandIn> kinds = {{"face", gfx::StandIn::face},
                                                            {"readout", gfx::StandIn::readout}};
  QImage out(r.width, r.height, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (r.kind == "glass") {
    draw_glass(out);
    return out;
  }
  const auto kind = kinds.find(r.kind);
  if (kind != kinds.end()) {
    QPainter p(&out);
    p.drawImage(0, 0, gfx::make_stand_in({kind->second, QSize(r.width, r.height), r.index, r.count, r.lit, r.label}));
  }
  return out;
}

}  // namespace

// Returns 0 on success and 1 at the first failure; written runs on across tables and counts only
// saved pictures.
int write_table(const char* name, const std::filesystem::path& dir, int& written) {
  std::vector<Row> rows;
  if (!art::read_table(name, parse_row, rows)) return 1;
  for (const Row& row : rows) {
    if (!art::save_picture(dir, row.id, draw(row).convertToFormat(QImage::Format_RGB888))) return 1;
    ++written;
  }
  return 0;
}

int main(int argc, char** argv) {
  const char* usage = "usage: %s TABLE... OUTPUT_DIR STAMP\n"
                      "Draws every picture listed in the tables into OUTPUT_DIR/<id>.bmp and writes STAMP.\n";
  if (rt::wants_help(argc, argv)) return rt::print_usage(usage, argv[0], true);
  if (argc < 4 || argv[1][0] == '-') return rt::print_usage(usage, argv[0], false);
  // Must precede the drawing, as Qt needs a GUI application for fonts.
  gfx::ensure_gui_app();
  const std::filesystem::path dir = argv[argc - 2];
  std::filesystem::create_directories(dir);
  int written = 0;
  // With argc = 5, argv[1] and argv[2] are tables, argv[3] the directory and argv[4] the stamp. A
  // failing table ends the run before the stamp is written.
  for (int i = 1; i < argc - 2; ++i)
    if (write_table(argv[i], dir, written) != 0) return 1;
  return art::write_stamp(argv[argc - 1], written) ? 0 : 1;
}
