// Draws the pictures of the alerting panels and the overhead from the table
// overhead.art: grey faces with engraved white legends and grouping lines,
// square pushbuttons whose segments light per picture, annunciator tiles,
// toggle switches and rotary selectors in each position, the fire handles,
// the guarded bus-tie buttons, valve indicators, needles and the slip ball.
// Every control row names the face it sits on and its place there, so the
// face carries the control's unlit look and its legend (an icon at -1 shows
// the face).
//
// Table rows (tab-separated): id  width  height  kind  count  params, where
// params are key=value pairs separated by ';' (a key may repeat).
//   kinds of faces: face (grey panel), cap (crew-alerting panel body),
//     plate (registration plate), slip (slip indicator body); on a face or
//     cap close=X,Y,W,H marks the window's close zone
//   kinds of controls: pb, tile, toggle, rotary, handle, guard, valve,
//     needle, ball, tube, hub
// Controls: face=ID and at=X,Y (repeated for each place) put the control's
// unlit look on that face, blank=X,Y a light's look there without its
// legend (a place the gauge lights it only in the light test); label=, lpos= (above, below, left, right),
// lsize=, lwidth= its engraved legend; pos= the legends of a toggle's or
// rotary's positions (pside= right, left or inside; poff=, psize=, pwidth=, pgap=).
// usage: av_make_overhead_pictures TABLE OUTPUT_DIR STAMP
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_program.h"
#include "content/pictures/art/pixel_font.h"
#include "platform/gfx/gui_app.h"
#include "platform/runtime/command_line.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

struct Row {
  int id = 0, width = 0, height = 0, count = 1;
  std::string kind;
  Params params;
  std::string get(const std::string& key, const std::string& fallback = "") const {
    for (const auto& [k, v] : params)
      if (k == key) return v;
    return fallback;
  }
  std::vector<std::string> all(const std::string& key) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : params)
      if (k == key) out.push_back(v);
    return out;
  }
};

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::stringstream ss(s);
  while (std::getline(ss, item, sep)) out.push_back(item);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

int to_int(const std::string& s, int fallback = 0) {
  try {
    return std::stoi(s);
  } catch (const std::exception&) {
    return fallback;
  }
}

bool parse_row(const std::string& line, Row& row) {
  const auto cols = split(line, '\t');
  if (cols.size() < 5) return false;
  row.id = to_int(cols[0], -1);
  row.width = to_int(cols[1]);
  row.height = to_int(cols[2]);
  row.kind = cols[3];
  row.count = to_int(cols[4]);
  if (cols.size() > 5) {
    for (const auto& kv : split(cols[5], ';')) {
      const auto eq = kv.find('=');
      if (eq != std::string::npos) row.params.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    }
  }
  return row.id > 0 && row.width > 0 && row.height > 0 && row.width <= 2048 && row.height <= 2048 && row.count > 0 &&
         row.count <= 16;
}

// ---------------------------------------------------------------- colours
const QColor kPanel(118, 124, 128);
const QColor kPanelDark(84, 88, 92);
const QColor kEngrave(246, 246, 240);
const QColor kBody(30, 32, 34);
const QColor kUnlitInk(78, 80, 82);

QColor lamp_colour(char c) {
  switch (c) {
    case 'a': return QColor(255, 168, 32);
    case 'r': return QColor(244, 52, 40);
    case 'g': return QColor(70, 224, 96);
    case 'b': return QColor(90, 176, 255);
    default: return QColor(250, 250, 238);
  }
}

QFont font(double px, bool bold = true, bool condensed = false) {
  QFont f("DejaVu Sans");
  f.setPixelSize(std::max(4, static_cast<int>(std::lround(px))));
  f.setBold(bold);
  if (condensed) f.setStretch(QFont::Condensed);
  return f;
}

// The font that fits text ("/" between its lines) in a box, from the size
// asked down: at each size the condensed letters are tried before a
// smaller size.
QFont fitting_font(const QRectF& box, const QStringList& lines, double px) {
  QFont chosen = font(4, true, true);
  for (double size = px; size > 4 && chosen.pixelSize() == 4; size -= 0.5)
    for (bool condensed : {false, true}) {
      const QFont f = font(size, true, condensed);
      QFontMetricsF m(f);
      double w = 0;
      for (const auto& l : lines) w = std::max(w, m.horizontalAdvance(l));
      if (w <= box.width() - 2 && m.height() * lines.size() <= box.height() + 2) {
        chosen = f;
        break;
      }
    }
  return chosen;
}

// Text in a box (centred unless told), shrunk until it fits.
// The lines of a legend: "/" breaks a line, "//" stands for a slash.
QStringList legend_lines(const QString& text) {
  QStringList lines = QString(text).replace("//", QChar(0x1f)).split('/');
  for (QString& line : lines) line.replace(QChar(0x1f), '/');
  return lines;
}

void fitted_text(QPainter& p, const QRectF& box, const QString& text, const QColor& c, double px,
                 Qt::Alignment align = Qt::AlignCenter) {
  const QStringList lines = legend_lines(text);
  p.setFont(fitting_font(box, lines, px));
  p.setPen(c);
  p.drawText(box, align, lines.join('\n'));
}

// Engraved legend: a dark shadow under white letters.
void engraved(QPainter& p, const QRectF& box, const QString& text, double px, Qt::Alignment align = Qt::AlignCenter) {
  fitted_text(p, box.translated(0.8, 0.8), text, QColor(40, 42, 44), px, align);
  fitted_text(p, box, text, kEngrave, px, align);
}

// ---------------------------------------------------------------- controls
// Lines in the pixel font centred in a box; nothing drawn and false when
// they do not fit.
bool pixel_lines(QPainter& p, const std::vector<std::string>& lines, const QRect& box, const QColor& c) {
  const int n = static_cast<int>(lines.size());
  const int block = n * art::kPixelFontHeight + (n - 1);
  if (block > box.height()) return false;
  for (const auto& line : lines)
    if (art::pixel_text_width(line) > box.width()) return false;
  int y = box.top() + (box.height() - block + 1) / 2;
  for (const auto& line : lines) {
    art::draw_pixel_text(p, box.left() + (box.width() - art::pixel_text_width(line) + 1) / 2, y, line, c);
    y += art::kPixelFontHeight + 1;
  }
  return true;
}

// The legend of a miniature tile or button in the pixel font: its lines
// ("|" between them) over the whole picture.
bool pixel_legend(QPainter& p, const Row& r, const QColor& c) {
  return pixel_lines(p, split(r.get("mini"), '|'), QRect(0, 0, r.width, r.height), c);
}

// Square pushbutton: segments stacked from the top; picture k lights the
// segments its `pics` entry lists (x: all, -: none); k = -1 is unlit.
void draw_pb(QPainter& p, const Row& r, int k) {
  const QRectF outer(0, 0, r.width, r.height);
  p.fillRect(outer, QColor(16, 17, 18));
  if (!r.get("mini").empty()) {  // a miniature button: a thin rim, its legend in the pixel font
    p.fillRect(outer.adjusted(1, 1, -1, -1), kBody);
    pixel_legend(p, r, k >= 0 ? lamp_colour('w') : QColor(112, 114, 116));
    return;
  }
  const QRectF face = outer.adjusted(2, 2, -2, -2);
  p.fillRect(face, kBody);
  p.setPen(QPen(QColor(60, 62, 64), 1));
  p.drawRect(face.adjusted(0, 0, -1, -1));
  const auto segs = split(r.get("segs"), ',');
  const auto pics = split(r.get("pics"), ',');
  std::string lit = k >= 0 && k < static_cast<int>(pics.size()) ? pics[static_cast<std::size_t>(k)] : "";
  const int n = std::max<int>(1, static_cast<int>(segs.size()));
  const double h = (face.height() - 4) / n;
  for (int i = 0; i < n; ++i) {
    const auto seg = i < static_cast<int>(segs.size()) ? split(segs[static_cast<std::size_t>(i)], ':')
                                                     : std::vector<std::string>{""};
    const char colour = seg.size() > 1 && !seg[1].empty() ? seg[1][0] : 'w';
    const bool on = lit == "x" || lit.find(static_cast<char>('0' + i)) != std::string::npos;
    const QRectF box(face.left() + 3, face.top() + 2 + i * h, face.width() - 6, h);
    if (on) {
      QColor glow = lamp_colour(colour);
      glow.setAlpha(60);
      p.fillRect(box.adjusted(-1, 0, 1, 0), glow);
    }
    fitted_text(p, box, QString::fromStdString(seg[0]), on ? lamp_colour(colour) : kUnlitInk, h * 0.62);
  }
}

// Annunciator tile: one legend in its colour, lit or dark.  A miniature
// tile (with a `mini` legend) fills its whole picture.
void draw_tile(QPainter& p, const Row& r, int k) {
  const QRectF outer(0, 0, r.width, r.height);
  const char colour = r.get("c", "a")[0];
  p.fillRect(outer, QColor(14, 15, 16));
  if (!r.get("mini").empty()) {
    const QColor on = lamp_colour(colour);
    p.fillRect(outer, k >= 0 ? QColor(on.red() * 3 / 10, on.green() * 3 / 10, on.blue() * 3 / 10) : QColor(28, 29, 30));
    pixel_legend(p, r, k >= 0 ? on : QColor(112, 114, 116));
    return;
  }
  const QRectF face = outer.adjusted(1, 1, -1, -1);
  const QColor on = lamp_colour(colour);
  const QColor fill = k >= 0 ? QColor(on.red() * 3 / 10, on.green() * 3 / 10, on.blue() * 3 / 10) : QColor(28, 29, 30);
  p.fillRect(face, fill);
  // A legend the outline font would shrink below six pixels stands in the
  // pixel font where that fits.
  const QString text = QString::fromStdString(r.get("text"));
  const double px = std::min(face.height() * 0.7, 11.0);
  if (fitting_font(face, text.split('/'), px).pixelSize() < 6 &&
      pixel_lines(p, split(r.get("text"), '/'), face.toRect(), k >= 0 ? on : QColor(112, 114, 116)))
    return;
  fitted_text(p, face, text, k >= 0 ? on : kUnlitInk, px);
}

// Toggle switch seen from the front: a round base and a lever pointing
// toward its position (first position down, last up; one position each
// step between).  The face carries the base alone (k < 0): the switch's
// icon always shows one of its pictures, and a lever baked into the face
// would show through beside it.
void draw_toggle(QPainter& p, const Row& r, int k) {
  const double w = r.width, h = r.height;
  const int positions = std::max(2, r.count);
  const int pos = k;
  const QPointF c(w / 2, h / 2);
  const double base = std::min(w, h) * 0.22;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 20), 1));
  p.setBrush(QColor(150, 154, 158));
  p.drawEllipse(c, base + 3, base + 3);
  p.setBrush(QColor(60, 62, 64));
  p.drawEllipse(c, base, base);
  if (k < 0) return;
  const double t = positions == 1 ? 0 : -1.0 + 2.0 * pos / (positions - 1);  // -1 down .. +1 up
  const double knob = std::max(2.5, w * 0.13);
  const double reach = (h / 2 - knob - 1.5) * t;  // the knob stays whole in the picture
  const QPointF tip(c.x(), c.y() - reach);
  p.setPen(QPen(QColor(200, 204, 208), std::max(3.0, w * 0.16), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, tip);
  p.setPen(QPen(QColor(20, 20, 20), 1));
  p.setBrush(QColor(230, 232, 234));
  p.drawEllipse(tip, knob, knob);
}

// Rotary selector: a pointer knob turned to one of its positions, spread
// over `span` degrees about straight up.
double rotary_angle(const Row& r, int pos) {
  const int positions = std::max(2, r.count);
  const double span = to_int(r.get("span", "120"));
  return -span / 2 + span * pos / (positions - 1);
}

void draw_rotary(QPainter& p, const Row& r, int k) {
  const double w = r.width, h = r.height;
  const int pos = k < 0 ? to_int(r.get("rest", "0")) : k;
  const QPointF c(w / 2, h / 2);
  const double rad = std::min(w, h) * 0.36;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(14, 14, 14), 1));
  p.setBrush(QColor(44, 46, 48));
  p.drawEllipse(c, rad, rad);
  p.save();
  p.translate(c);
  p.rotate(rotary_angle(r, pos));
  QPainterPath bar;
  bar.addRoundedRect(QRectF(-rad * 0.32, -rad * 1.05, rad * 0.64, rad * 2.1), 3, 3);
  p.fillPath(bar, QColor(70, 72, 75));
  p.setPen(QPen(kEngrave, std::max(1.5, rad * 0.12), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, -rad * 0.2), QPointF(0, -rad * 0.95));
  p.restore();
}

// Fire handle: a red T-handle with its lamp; pictures 0 in, 1 pulled, 2 in
// and lit, 3 pulled and lit.
void draw_handle(QPainter& p, const Row& r, int k) {
  const double w = r.width, h = r.height;
  const bool pulled = k == 1 || k == 3;
  const bool lit = k >= 2;
  p.setRenderHint(QPainter::Antialiasing);
  const double dy = pulled ? 0 : 6;
  const QRectF grip(w * 0.08, h * 0.12 + dy, w * 0.84, h * 0.5);
  if (pulled) {
    p.fillRect(QRectF(w * 0.42, grip.bottom(), w * 0.16, h - grip.bottom() - 2), QColor(150, 152, 156));
  }
  QPainterPath body;
  body.addRoundedRect(grip, 8, 8);
  p.fillPath(body, lit ? QColor(255, 60, 40) : QColor(168, 28, 24));
  p.setPen(QPen(QColor(40, 8, 8), 1.5));
  p.drawPath(body);
  fitted_text(p, grip.adjusted(6, 3, -6, -3), QString::fromStdString(r.get("text", "FIRE")),
              lit ? QColor(255, 246, 220) : QColor(250, 220, 210), grip.height() * 0.42);
}

// Guarded pushbutton: bit 0 of the picture lifts the striped guard; 0 and
// 1 light the tie's flow bar, 2 and 3 show the button pressed in (ISOL),
// 4 and 5 the test (all lit), 6 and 7 dark.
void draw_guard(QPainter& p, const Row& r, int k) {
  const double w = r.width, h = r.height;
  const int pic = k < 0 ? 6 : k;
  const bool lifted = (pic & 1) != 0;
  const QRectF button(w * 0.12, h * 0.22, w * 0.76, h * 0.7);
  const bool pressed = pic == 2 || pic == 3;
  p.fillRect(button, QColor(16, 17, 18));
  const QRectF face = button.adjusted(2, 2 + (pressed ? 2 : 0), -2, -2);
  p.fillRect(face, pressed ? QColor(22, 23, 24) : kBody);
  const bool test = pic == 4 || pic == 5;
  const bool bar = pic <= 1 || test;
  const QRectF top(face.left(), face.top() + 2, face.width(), face.height() / 2 - 2);
  const QRectF bottom(face.left(), face.center().y(), face.width(), face.height() / 2 - 2);
  fitted_text(p, top, bar ? "\u2014\u2014" : "", lamp_colour('w'), top.height() * 0.8);
  fitted_text(p, bottom, QString::fromStdString(r.get("text", "ISOL")), test ? lamp_colour('a') : kUnlitInk,
              bottom.height() * 0.6);
  p.setRenderHint(QPainter::Antialiasing);
  // The guard's hinge across the top, its two knuckles on the rod.
  const QColor red(176, 34, 30), rim(110, 18, 16);
  p.fillRect(QRectF(w * 0.1, h * 0.06, w * 0.8, h * 0.07), QColor(96, 98, 102));
  for (double x : {w * 0.14, w * 0.72}) {
    p.setPen(QPen(QColor(40, 40, 42), 1));
    p.setBrush(QColor(150, 152, 156));
    p.drawRoundedRect(QRectF(x, h * 0.03, w * 0.14, h * 0.13), 2, 2);
  }
  if (lifted) {
    // Swung up on its hinge: the cover seen edge-on above the button.
    QPainterPath up;
    up.moveTo(w * 0.08, h * 0.16);
    up.lineTo(w * 0.14, 0);
    up.lineTo(w * 0.86, 0);
    up.lineTo(w * 0.92, h * 0.16);
    up.closeSubpath();
    p.setPen(QPen(rim, 1.5));
    p.setBrush(red);
    p.drawPath(up);
  } else {
    // Down over the button: a clear red shell with a solid rim and a grip
    // lip at the bottom; the button's legends show through.
    const QRectF cover(w * 0.06, h * 0.14, w * 0.88, h * 0.82);
    QColor shell = red;
    shell.setAlpha(90);
    p.setPen(QPen(red, std::max(2.0, w * 0.07)));
    p.setBrush(shell);
    p.drawRoundedRect(cover, 5, 5);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.5));
    p.drawLine(QPointF(cover.left() + 5, cover.top() + 6), QPointF(cover.left() + 5, cover.bottom() - 8));
    p.setPen(QPen(rim, 1));
    p.setBrush(red.darker(115));
    p.drawRoundedRect(QRectF(w * 0.3, cover.bottom() - h * 0.1, w * 0.4, h * 0.12), 3, 3);
  }
}

// Valve position: a disc with its flow bar (1 across, 2 in line), 0 dark,
// 3 the test with the fault legend lit.
void draw_valve(QPainter& p, const Row& r, int k) {
  const double w = r.width, h = r.height;
  p.fillRect(QRectF(0, 0, w, h), QColor(16, 17, 18));
  p.fillRect(QRectF(1, 1, w - 2, h - 2), kBody);
  const QPointF c(w / 2, h * 0.42);
  const double rad = std::min(w, h) * 0.3;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 92, 94), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, rad, rad);
  if (k == 1 || k == 3) {
    p.setPen(QPen(lamp_colour('w'), 3));
    p.drawLine(c - QPointF(rad, 0), c + QPointF(rad, 0));
  }
  if (k == 2 || k == 3) {
    p.setPen(QPen(lamp_colour('w'), 3));
    p.drawLine(c - QPointF(0, rad), c + QPointF(0, rad));
  }
  fitted_text(p, QRectF(1, h * 0.74, w - 2, h * 0.24), "FAULT", k == 3 ? lamp_colour('a') : kUnlitInk, h * 0.2);
}

// Needle pointing right from its rotation centre (ref).
void draw_needle(QPainter& p, const Row& r) {
  const auto ref = split(r.get("ref", "0,0"), ',');
  const double rx = to_int(ref[0]), ry = ref.size() > 1 ? to_int(ref[1]) : 0;
  const QColor c = r.get("c", "w") == "y" ? QColor(250, 220, 60) : QColor(244, 244, 236);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.moveTo(rx - 2, ry - 1.6);
  path.lineTo(r.width - 1, ry);
  path.lineTo(rx - 2, ry + 1.6);
  path.closeSubpath();
  p.fillPath(path, c);
  p.setBrush(QColor(60, 60, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(rx, ry), std::min(rx, ry) + 0.5, std::min(rx, ry) + 0.5);
}

// ---------------------------------------------------------------- faces
void draw_screws(QPainter& p, double w, double h) {
  p.setRenderHint(QPainter::Antialiasing);
  for (QPointF s : {QPointF(6, 6), QPointF(w - 6, 6), QPointF(6, h - 6), QPointF(w - 6, h - 6)}) {
    p.setPen(QPen(QColor(60, 62, 64), 1));
    p.setBrush(QColor(150, 154, 158));
    p.drawEllipse(s, 2.6, 2.6);
    p.drawLine(s - QPointF(1.8, 0), s + QPointF(1.8, 0));
  }
}

void draw_panel_body(QPainter& p, double w, double h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, kPanel.lighter(106));
  g.setColorAt(1, kPanel.darker(106));
  p.fillRect(QRectF(0, 0, w, h), g);
  p.setPen(QPen(kPanel.lighter(135), 1));
  p.drawLine(QPointF(0.5, 0.5), QPointF(w - 0.5, 0.5));
  p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, h - 0.5));
  p.setPen(QPen(kPanelDark.darker(130), 1));
  p.drawLine(QPointF(0.5, h - 0.5), QPointF(w - 0.5, h - 0.5));
  p.drawLine(QPointF(w - 0.5, 0.5), QPointF(w - 0.5, h - 0.5));
  draw_screws(p, w, h);
}

void draw_control(QPainter& p, const Row& r, int k);

// A face with what sits on it: the unlit look and legend of every control
// that names it, the group lines, the extra legends and the dial marks.
void draw_face(QPainter& p, const Row& face, const std::vector<Row>& rows) {
  const double w = face.width, h = face.height;
  if (face.kind == "cap") {
    p.fillRect(QRectF(0, 0, w, h), QColor(40, 42, 45));
    p.setPen(QPen(QColor(70, 72, 76), 2));
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
  } else if (face.kind == "plate") {
    QLinearGradient metal(0, 0, 0, h);
    metal.setColorAt(0, QColor(74, 76, 80));
    metal.setColorAt(1, QColor(48, 50, 53));
    p.fillRect(QRectF(0, 0, w, h), metal);
    p.setPen(QPen(QColor(130, 132, 136), 1));
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return;
  } else if (face.kind == "slip") {
    p.fillRect(QRectF(0, 0, w, h), QColor(24, 25, 27));
    p.fillRect(QRectF(3, 2, w - 6, h - 4), QColor(226, 222, 200));
    return;
  } else {
    draw_panel_body(p, w, h);
  }
  p.setRenderHint(QPainter::Antialiasing);
  // The window's close zone: its mark in the middle (the stand window's look).
  for (const auto& zone : face.all("close")) {
    const auto v = split(zone, ',');
    if (v.size() < 4) continue;
    const QRectF z(to_int(v[0]), to_int(v[1]), to_int(v[2]), to_int(v[3]));
    art::draw_close_mark(p, QRectF(z.center().x() - 19, z.center().y() - 13, 38, 26),
                         {QColor(24, 26, 30), 1.5, QColor(58, 66, 74), art::kMarking, 2.5, QPointF(12, 7)});
  }
  for (const auto& box : face.all("box")) {
    const auto v = split(box, ',');
    if (v.size() < 4) continue;
    p.setPen(QPen(kEngrave, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(to_int(v[0]) + 0.5, to_int(v[1]) + 0.5, to_int(v[2]), to_int(v[3])), 4, 4);
  }
  // Push buttons that the face carries itself: a dark cap, its legend on it.
  for (const auto& button : face.all("button")) {
    const auto v = split(button, ',');
    if (v.size() < 5) continue;
    const QRectF outer(to_int(v[0]), to_int(v[1]), to_int(v[2]), to_int(v[3]));
    p.fillRect(outer, QColor(16, 17, 18));
    const QRectF cap = outer.adjusted(2, 2, -2, -2);
    p.fillRect(cap, kBody);
    p.setPen(QPen(QColor(60, 62, 64), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cap.adjusted(0, 0, -1, -1));
    fitted_text(p, cap.adjusted(3, 2, -3, -2), QString::fromStdString(v[4]), kEngrave, cap.height() * 0.36);
  }
  for (const auto& line : face.all("line")) {
    const auto v = split(line, ',');
    if (v.size() < 4) continue;
    p.setPen(QPen(kEngrave, 1.2));
    p.drawLine(QPointF(to_int(v[0]), to_int(v[1])), QPointF(to_int(v[2]), to_int(v[3])));
  }
  for (const auto& text : face.all("text")) {
    const auto v = split(text, ',');
    if (v.size() < 5) continue;
    engraved(p, QRectF(to_int(v[0]), to_int(v[1]), to_int(v[2]), to_int(v[3])),
             QString::fromStdString(v[4]), to_int(v[3]) * 0.8);
  }
  // Dial marks: centre, then x:y:label points the needle tip passes.
  for (const auto& dial : face.all("dial")) {
    const auto v = split(dial, ',');
    if (v.size() < 3) continue;
    const QPointF c(to_int(v[0]), to_int(v[1]));
    p.setBrush(QColor(20, 20, 22));
    p.setPen(QPen(QColor(30, 30, 30), 1));
    const double rad = to_int(v[2]);
    p.drawEllipse(c, rad, rad);
    for (std::size_t i = 3; i < v.size(); ++i) {
      const auto m = split(v[i], ':');
      if (m.size() < 3) continue;
      const QPointF pt(to_int(m[0]), to_int(m[1]));
      const QPointF d = pt - c;
      const double len = std::hypot(d.x(), d.y());
      if (len < 1) continue;
      const QPointF u = d / len;
      p.setPen(QPen(kEngrave, 1.4));
      p.drawLine(pt - u * 3.0, pt + u * 2.0);
      const QPointF at = pt + u * 8.0;
      fitted_text(p, QRectF(at.x() - 9, at.y() - 5, 18, 10), QString::fromStdString(m[2]), kEngrave, 7);
    }
  }
  // The controls that sit on this face.
  for (const Row& r : rows) {
    if (to_int(r.get("face")) != face.id) continue;
    Row legendless = r;
    for (auto& [key, value] : legendless.params)
      if (key == "text" || key == "mini" || key == "label") value.clear();
    std::vector<std::pair<std::string, const Row*>> places;
    for (const auto& at : r.all("at")) places.emplace_back(at, &r);
    for (const auto& at : r.all("blank")) places.emplace_back(at, &legendless);
    for (const auto& [at, shown] : places) {
      const auto v = split(at, ',');
      if (v.size() < 2) continue;
      const double x = to_int(v[0]), y = to_int(v[1]);
      if (shown != &r) {
        QImage look(r.width, r.height, QImage::Format_RGB32);
        look.fill(Qt::black);
        QPainter lp(&look);
        draw_control(lp, *shown, -1);
        lp.end();
        p.drawImage(QPointF(x, y), look);
        continue;
      }
      if (r.kind != "needle" && r.kind != "ball") {
        QImage look(r.width, r.height, QImage::Format_RGB32);
        look.fill(Qt::black);
        QPainter lp(&look);
        draw_control(lp, r, -1);
        lp.end();
        QImage masked = look.convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < masked.height(); ++yy) {
          auto* line = reinterpret_cast<QRgb*>(masked.scanLine(yy));
          for (int xx = 0; xx < masked.width(); ++xx)
            if ((line[xx] & 0xFFFFFF) == 0) line[xx] = 0;
        }
        p.drawImage(QPointF(x, y), masked);
      }
      const std::string label = r.get("label");
      if (!label.empty()) {
        const std::string where = r.get("lpos", "above");
        const double lh = to_int(r.get("lsize", "10"));
        const double lw = std::max<double>(r.width + 24, to_int(r.get("lwidth", "0")));
        QRectF box(x + r.width / 2.0 - lw / 2, y - lh - 2, lw, lh);
        if (where == "below") box.moveTop(y + r.height + 2);
        if (where == "left") box = QRectF(x - lw - 2, y + r.height / 2.0 - lh / 2, lw, lh);
        if (where == "right") box = QRectF(x + r.width + 2, y + r.height / 2.0 - lh / 2, lw, lh);
        engraved(p, box, QString::fromStdString(label), lh * 0.8);
      }
      // Position legends around toggles and rotaries.
      const auto positions = split(r.get("pos"), ',');
      if ((r.kind == "toggle" || r.kind == "rotary") && !positions.empty()) {
        const int n = static_cast<int>(positions.size());
        const double ps = to_int(r.get("psize", "8"));
        for (int i = 0; i < n; ++i) {
          QPointF at;
          Qt::Alignment align = Qt::AlignCenter;
          if (r.kind == "toggle") {
            const double t = n == 1 ? 0 : -1.0 + 2.0 * i / (n - 1);
            // Legends centred `poff` from the switch's side (26 unless given).
            at = QPointF(x + r.width + to_int(r.get("poff", "26")), y + r.height / 2.0 - t * (r.height / 2.0 - ps / 2));
            if (r.get("pside") == "left") at.setX(x - to_int(r.get("poff", "26")));
            if (r.get("pside") == "inside") at.setX(x + r.width / 2.0);
          }
          const double tw = to_int(r.get("pwidth", "44"));
          const QString legend = QString::fromStdString(positions[static_cast<std::size_t>(i)]);
          const double th = ps * static_cast<double>(legend.count('/') + 1);
          QRectF box(at.x() - tw / 2, at.y() - th / 2, tw, th);
          if (r.kind == "rotary") {
            // The knob's pointer, carried on, meets its position's legend.
            const double rad = std::max(r.width, r.height) * 0.5 + to_int(r.get("pgap", "8"));
            const art::LegendPlace place = art::selector_legend(QPointF(x + r.width / 2.0, y + r.height / 2.0), rad,
                                                                rotary_angle(r, i), QSizeF(tw, th));
            box = place.box;
            align = place.align;
          }
          engraved(p, box, legend, ps * 0.85, align);
        }
      }
    }
  }
  if (!face.get("title").empty()) {
    const double th = 11;
    engraved(p, QRectF(0, face.get("tpos") == "top" ? 3 : h - th - 3, w, th),
             QString::fromStdString(face.get("title")), th * 0.85);
  }
}

void draw_control(QPainter& p, const Row& r, int k) {
  if (r.kind == "pb") draw_pb(p, r, k);
  else if (r.kind == "tile") draw_tile(p, r, k);
  else if (r.kind == "toggle") draw_toggle(p, r, k);
  else if (r.kind == "rotary") draw_rotary(p, r, k);
  else if (r.kind == "handle") draw_handle(p, r, k < 0 ? 0 : k);
  else if (r.kind == "guard") draw_guard(p, r, k);
  else if (r.kind == "valve") draw_valve(p, r, k < 0 ? 0 : k);
  else if (r.kind == "needle") draw_needle(p, r);
  else if (r.kind == "ball") {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 24, 26));
    p.drawEllipse(QRectF(0.5, 0.5, r.width - 1, r.height - 1));
  } else if (r.kind == "tube") {
    p.setPen(QPen(QColor(24, 25, 27), 2));
    const double cx = r.width / 2.0;
    p.drawLine(QPointF(cx - 9, 0), QPointF(cx - 9, r.height));
    p.drawLine(QPointF(cx + 9, 0), QPointF(cx + 9, r.height));
    p.fillRect(QRectF(0, 0, r.width, 2), QColor(60, 62, 64));
    p.fillRect(QRectF(0, r.height - 2, r.width, 2), QColor(60, 62, 64));
  } else if (r.kind == "hub") {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(70, 72, 74));
    p.drawEllipse(QRectF(1, 1, r.width - 2, r.height - 2));
  }
}

bool is_face(const Row& r) { return r.kind == "face" || r.kind == "cap" || r.kind == "plate" || r.kind == "slip"; }

}  // namespace

int main(int argc, char** argv) {
  const char* usage =
      "usage: %s TABLE OUTPUT_DIR STAMP\n"
      "Draws the alerting and overhead panels' pictures listed in TABLE into OUTPUT_DIR/<id>.bmp.\n";
  if (rt::wants_help(argc, argv)) return rt::print_usage(usage, argv[0], true);
  if (argc != 4 || argv[1][0] == '-') return rt::print_usage(usage, argv[0], false);
  gfx::ensure_gui_app();
  std::vector<Row> rows;
  if (!art::read_table(argv[1], parse_row, rows)) return 1;
  const std::filesystem::path dir = argv[2];
  std::filesystem::create_directories(dir);
  int written = 0;
  for (const Row& r : rows) {
    for (int k = 0; k < r.count; ++k) {
      QImage out(r.width, r.height, QImage::Format_RGB32);
      out.fill(Qt::black);
      QPainter p(&out);
      if (is_face(r)) {
        draw_face(p, r, rows);
      } else {
        draw_control(p, r, k);
      }
      p.end();
      if ((r.kind == "tile" || r.kind == "pb") && !r.get("mini").empty()) {
        QImage probe(r.width, r.height, QImage::Format_RGB32);
        QPainter pp(&probe);
        if (!pixel_legend(pp, r, Qt::white)) {
          std::fprintf(stderr, "%d: the legend \"%s\" does not fit its %d x %d picture\n", r.id, r.get("mini").c_str(),
                       r.width, r.height);
          return 1;
        }
      }
      if (!art::save_picture(dir, r.id + k, out.convertToFormat(QImage::Format_RGB888))) return 1;
      ++written;
    }
  }
  return art::write_stamp(argv[3], written) ? 0 : 1;
}
