/*
 * Paints the CDU face and the small pictures laid over it, and writes them to disk together with
 * the cursors and the key table. Positions come from the layout's boxes, colours from the palette
 * of the lighting mode. The full face and the pressed keys share one key painter, run at the key's
 * place or at the origin of a picture of the box's size, so a pressed picture covers its key
 * exactly. cdu_content builds the whole file list in memory before write_cdu_content saves any of
 * it.
 */
#include "content/cdu/cdu_face_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <fstream>
#include <numbers>

#include "content/cdu/overlay_panel_art.h"
#include "platform/gfx/font_map.h"
#include "platform/gfx/gui_app.h"

namespace cdu_face {

namespace {

struct Palette {
  QColor bezel, bezel_edge, key, key_edge, legend, lsk_mark, label;
};

// night and lit share their bezel and key colours and differ only in legend, mark and label
// colours. off breaks out to the return below the switch, which would also serve a value outside
// the enum.
Palette palette(Lighting mode) {
  switch (mode) {
    case Lighting::day:
      return {{72, 75, 80}, {40, 42, 45}, {44, 46, 50}, {20, 21, 23}, {238, 238, 232}, {200, 200, 196}, {210, 210, 205}};
    case Lighting::night:
      return {{34, 35, 38}, {18, 19, 21}, {24, 25, 28}, {10, 10, 12}, {128, 128, 122}, {100, 100, 96}, {110, 110, 104}};
    case Lighting::lit:
      return {{34, 35, 38}, {18, 19, 21}, {24, 25, 28}, {10, 10, 12}, {255, 238, 176}, {240, 220, 160}, {235, 215, 160}};
    case Lighting::off:
      break;
  }
  return {{16, 16, 18}, {8, 8, 9}, {11, 11, 13}, {5, 5, 6}, {44, 44, 42}, {36, 36, 34}, {40, 40, 38}};
}

const QColor kScreenColour(13, 13, 13);
const QColor kExecLit(235, 250, 235);
const QColor kExecDark(84, 92, 80);
const QColor kAmberLit(255, 178, 28);
const QColor kAmberDark(70, 50, 18);

QImage blank(int w, int h, QColor fill) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

// Qt needs a GUI application before fonts are used; ensuring it here lets a drawing function be
// called on its own. A size of 12 reaches make_font as 9.
QFont font(double size_px, bool bold) {
  gfx::ensure_gui_app();
  QFont f = gfx::make_font("Arial", size_px * 0.75, bold ? gfx::style_bold : gfx::style_regular);
  return f;
}

QRect qrect(const Box& b) { return {b.x, b.y, b.w, b.h}; }

// Passes pointer and length because a string_view need not end in a zero. A line break in the
// legend starts a second centred line.
void draw_legend(QPainter& p, const QRectF& r, std::string_view legend, QColor colour, double size_px) {
  if (legend.empty()) return;
  p.setFont(font(size_px, true));
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, QString::fromLatin1(legend.data(), static_cast<qsizetype>(legend.size())));
}

// One key in its box (relative to the painter's origin).
void draw_key_at(QPainter& p, const FaceKey& key, const QRect& r, const Palette& c, bool pressed, bool exec_lit) {
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor body = pressed ? c.key.darker(140) : c.key;
  // The key fills its whole box: the edge first, then the cap inset by one.
  p.fillRect(r, c.key_edge);
  // The shading turns over when pressed: a raised key runs from light to dark, a pressed one from
  // the darkened body to a lighter foot, so it looks sunken.
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, pressed ? body : body.lighter(125));
  g.setColorAt(1, pressed ? body.lighter(115) : body.darker(120));
  // The inset of 1.5 leaves the outermost ring of pixels in key_edge, the dark rim that the face
  // test compares with the bezel.
  const QRectF cap = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
  QPainterPath path;
  path.addRoundedRect(cap, 3, 3);
  p.fillPath(path, g);
  const QPointF shift = pressed ? QPointF(1, 1) : QPointF(0, 0);
  QRectF face = cap.translated(shift);
  // kExecLamp is in face units, so the key's own corner is taken off and r's added. The lamp at
  // 393, 400 on the key at 391, 399 lands at 2, 1 in a picture drawn at the origin, or at 3, 2
  // with the pressed shift.
  if (key.kind == KeyKind::exec) {
    // The lamp bar sits on the key, at the lamp's fixed place.
    const QRectF bar(kExecLamp.x - key.box.x + r.x() + shift.x(), kExecLamp.y - key.box.y + r.y() + shift.y(),
                     kExecLamp.w, kExecLamp.h);
    p.fillRect(bar, exec_lit ? kExecLit : kExecDark);
    face.setTop(bar.bottom());
  }
  if (key.kind == KeyKind::line_select) {
    p.setPen(QPen(c.lsk_mark, 2));
    const double y = face.center().y();
    p.drawLine(QPointF(face.left() + 9, y), QPointF(face.right() - 9, y));
    return;
  }
  const bool two_lines = key.legend.find('\n') != std::string_view::npos;
  // Page and EXEC keys get 12, or 10.5 when the legend has two lines; the rest get 17, words such
  // as DEL and CLR included.
  const double size = key.kind == KeyKind::page || key.kind == KeyKind::exec ? (two_lines ? 10.5 : 12) : 17;
  draw_legend(p, face, key.legend, c.legend, size);
}

void draw_lamp_box(QPainter& p, const Box& b, QColor fill, std::string_view text, QColor text_colour, bool vertical) {
  const QRect r = qrect(b);
  p.fillRect(r, QColor(8, 8, 8));
  p.fillRect(r.adjusted(2, 2, -2, -2), fill);
  if (text.empty()) return;
  p.setFont(font(vertical ? 10 : 9, true));
  p.setPen(text_colour);
  QString s;
  for (char ch : text) {
    // The break goes before each character but the first, so "MSG" stacks as three lines with no
    // empty line to push it off centre.
    if (!s.isEmpty() && vertical) s += '\n';
    s += QChar(ch);
  }
  p.drawText(r, Qt::AlignCenter, s);
}

void draw_knob_at(QPainter& p, const QRectF& r, int position, const Palette& c) {
  p.setRenderHint(QPainter::Antialiasing, true);
  QRadialGradient g(r.center() - QPointF(5, 5), r.width() / 2);
  g.setColorAt(0, c.key.lighter(170));
  g.setColorAt(1, c.key.darker(130));
  p.setPen(QPen(c.key_edge, 2));
  p.setBrush(g);
  p.drawEllipse(r.adjusted(2, 2, -2, -2));
  // Each step is an eighth of a turn clockwise from straight up. Screen y grows downward, hence
  // the minus before the cosine: position 2 gives sine 1 and cosine 0, and the pointer lies to the
  // right.
  const double a = position * std::numbers::pi / 4.0;
  const QPointF centre = r.center();
  const double len = r.width() / 2 - 6;
  p.setPen(QPen(c.legend, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(std::sin(a) * len, -std::cos(a) * len));
}

void draw_bezel(QPainter& p, const Palette& c) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(0, 0, kDesignWidth, kDesignHeight, c.bezel_edge);
  QLinearGradient g(0, 0, 0, kDesignHeight);
  g.setColorAt(0, c.bezel.lighter(112));
  g.setColorAt(1, c.bezel.darker(112));
  QPainterPath body;
  body.addRoundedRect(QRectF(2, 2, kDesignWidth - 4, kDesignHeight - 4), 14, 14);
  p.fillPath(body, g);
  // Screws in the corners.
  p.setBrush(c.bezel.darker(150));
  p.setPen(QPen(c.bezel_edge, 1));
  for (QPointF s : {QPointF(14, 14), QPointF(494, 14), QPointF(14, 754), QPointF(494, 754)}) p.drawEllipse(s, 5, 5);
}

// Largest rectangle first, as each later one covers the middle of the one before. The frame spans
// x 46 to 466 for kScreen and so clears the line-select keys, which end at 42 and start again at
// 469.
void draw_screen_glass(QPainter& p, const Box& screen) {
  const QRect r = qrect(screen);
  p.fillRect(r.adjusted(-5, -5, 5, 5), QColor(6, 6, 6));
  p.fillRect(r.adjusted(-2, -2, 2, 2), QColor(30, 32, 34));
  p.fillRect(r, kScreenColour);
}

}  // namespace

QImage draw_face(Lighting mode) {
  const Palette c = palette(mode);
  QImage img = blank(kDesignWidth, kDesignHeight, c.bezel);
  QPainter p(&img);
  draw_bezel(p, c);
  draw_screen_glass(p, kScreen);
  // Unlit lamps and the keyboard lamp as the face shows them.
  const bool night = mode != Lighting::day;
  // These two fills repeat the unlit ones in draw_keyboard_lamp; change them together, or the
  // lamp's ground will jump when its picture is laid on.
  draw_lamp_box(p, kKeyboardLamp, night ? QColor(20, 34, 20) : QColor(30, 52, 30), "KBD", c.label, false);
  draw_lamp_box(p, kMsgLamp, kAmberDark, "MSG", c.label, true);
  draw_lamp_box(p, kFsLamp, kAmberDark, "FS", c.label, true);
  p.setFont(font(9, true));
  p.setPen(c.label);
  p.drawText(QRect(kKnob.x - 32, kKnob.bottom() - 11, 30, 10), Qt::AlignRight | Qt::AlignVCenter, "DIM");
  p.drawText(QRect(kKnob.right() + 2, kKnob.bottom() - 11, 30, 10), Qt::AlignLeft | Qt::AlignVCenter, "BRT");
  draw_knob_at(p, QRectF(qrect(kKnob)), 0, c);
  // The brightness keys are the two halves of the knob; drawing them would put rectangles over the
  // round knob painted above.
  for (const FaceKey& key : keys())
    if (key.kind != KeyKind::brightness) draw_key_at(p, key, qrect(key.box), c, false, false);
  return img;
}

QImage draw_help_face() {
  const Palette c = palette(Lighting::day);
  QImage img = blank(kDesignWidth, kDesignHeight, c.bezel);
  QPainter p(&img);
  draw_bezel(p, c);
  // The help text and the charts lie over a screen that reaches the buttons.
  draw_screen_glass(p, {kScreen.x, kScreen.y, kScreen.w, 690 - kScreen.y});
  for (const OverlayButton& b : overlay_buttons()) {
    const FaceKey key{b.box, b.name, ' ', b.name, 0, b.name == "help_x" ? "X" : b.name == "help_prev" ? "PREV" : "NEXT",
                      KeyKind::page};
    draw_key_at(p, key, qrect(b.box), c, false, false);
  }
  return img;
}

QImage draw_pressed_key(const FaceKey& key, Lighting mode, bool exec_lit) {
  const Palette c = palette(mode);
  QImage img = blank(key.box.w, key.box.h, c.bezel);
  QPainter p(&img);
  draw_key_at(p, key, QRect(0, 0, key.box.w, key.box.h), c, true, exec_lit);
  return img;
}

QImage draw_pressed_overlay(const OverlayButton& button) {
  const FaceKey key{button.box, button.name, ' ', button.name, 0,
                    button.name == "help_x" ? "X" : button.name == "help_prev" ? "PREV" : "NEXT", KeyKind::page};
  return draw_pressed_key(key, Lighting::day);
}

// The lamp bar alone, without rim or text. Night and off dim it a little; day and lit keep the
// full colour.
QImage draw_exec_lamp(Lighting mode) {
  QImage img = blank(kExecLamp.w, kExecLamp.h, kExecLit);
  if (mode == Lighting::off || mode == Lighting::night) {
    QPainter p(&img);
    p.fillRect(img.rect(), kExecLit.darker(115));
  }
  return img;
}

QImage draw_msg_lamp() {
  QImage img = blank(kMsgLamp.w, kMsgLamp.h, kAmberLit);
  QPainter p(&img);
  draw_lamp_box(p, {0, 0, kMsgLamp.w, kMsgLamp.h}, kAmberLit, "MSG", QColor(40, 20, 0), true);
  return img;
}

QImage draw_fs_lamp() {
  QImage img = blank(kFsLamp.w, kFsLamp.h, kAmberLit);
  QPainter p(&img);
  draw_lamp_box(p, {0, 0, kFsLamp.w, kFsLamp.h}, kAmberLit, "FS", QColor(40, 20, 0), true);
  return img;
}

QImage draw_keyboard_lamp(bool on, bool night) {
  QImage img = blank(kKeyboardLamp.w, kKeyboardLamp.h, QColor(8, 8, 8));
  QPainter p(&img);
  const QColor fill = on ? (night ? QColor(40, 190, 60) : QColor(60, 235, 80)) : (night ? QColor(20, 34, 20) : QColor(30, 52, 30));
  const QColor text = on ? QColor(10, 40, 10) : (night ? QColor(110, 110, 104) : QColor(210, 210, 205));
  draw_lamp_box(p, {0, 0, kKeyboardLamp.w, kKeyboardLamp.h}, fill, "KBD", text, false);
  return img;
}

QImage draw_knob(int position, Lighting mode) {
  const Palette c = palette(mode);
  QImage img = blank(kKnob.w, kKnob.h, c.bezel);
  QPainter p(&img);
  draw_knob_at(p, QRectF(0, 0, kKnob.w, kKnob.h), position, c);
  return img;
}

std::vector<std::uint8_t> make_hand_cursor(int badge) {
  constexpr int N = 32;
  QImage img(N, N, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixels are read back below.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(9, 2, 5, 16), 2.5, 2.5);     // index finger
    hand.addRoundedRect(QRectF(14, 9, 4.5, 10), 2, 2);      // middle
    hand.addRoundedRect(QRectF(18.5, 10, 4.5, 9), 2, 2);    // ring
    hand.addRoundedRect(QRectF(23, 11.5, 4, 8), 2, 2);      // little
    hand.addRoundedRect(QRectF(4, 13, 6, 5), 2.5, 2.5);     // thumb
    hand.addRoundedRect(QRectF(8, 15, 19, 12), 4, 4);       // palm
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    // simplified() merges the overlapping rounded rectangles, so the pen traces one hand and not
    // the outline of each finger across the palm.
    p.drawPath(hand.simplified());
    if (badge != 0) {
      p.setBrush(Qt::black);
      p.drawEllipse(QRectF(19, 19, 12, 12));
      p.setPen(QPen(Qt::white, 2));
      p.drawLine(QPointF(21.5, 25), QPointF(28.5, 25));
      if (badge > 0) p.drawLine(QPointF(25, 21.5), QPointF(25, 28.5));
    }
  }
  // A cursor file: the icon directory (type 2, hot spot at the finger tip),
  // then a 32-bit DIB of double height (colour rows, then the AND mask).
  std::vector<std::uint8_t> out;
  auto u16 = [&](unsigned v) { out.push_back(std::uint8_t(v)); out.push_back(std::uint8_t(v >> 8)); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
  // A mask row is 32 pixels at one bit each, 4 bytes. The total is 40 header bytes + 4096 of
  // colour + 128 of mask = 4264.
  const unsigned mask_row = 4, dib = 40 + N * N * 4 + N * mask_row;
  u16(0); u16(2); u16(1);
  out.push_back(N); out.push_back(N); out.push_back(0); out.push_back(0);
  u16(11); u16(2);  // hot spot
  // The image data starts at byte 22, right after the 6-byte directory header and its single
  // 16-byte entry.
  u32(dib); u32(22);
  u32(40); u32(N); u32(2 * N); u16(1); u16(32); u32(0); u32(N * N * 4); u32(0); u32(0); u32(0); u32(0);
  // DIB rows run from the bottom up, and each pixel is stored as blue, green, red, alpha.
  for (int y = N - 1; y >= 0; --y)
    for (int x = 0; x < N; ++x) {
      const QRgb c = img.pixel(x, y);
      out.push_back(std::uint8_t(qBlue(c)));
      out.push_back(std::uint8_t(qGreen(c)));
      out.push_back(std::uint8_t(qRed(c)));
      out.push_back(std::uint8_t(qAlpha(c)));
    }
  // A set mask bit means transparent, here alpha below 128. The leftmost pixel takes the highest
  // bit, so the bytes go out high end first, unlike u32; low end first would swap groups of eight
  // pixels.
  for (int y = N - 1; y >= 0; --y) {
    std::uint32_t bits = 0;
    for (int x = 0; x < N; ++x)
      if (qAlpha(img.pixel(x, y)) < 128) bits |= 1u << (31 - x);
    for (int b = 3; b >= 0; --b) out.push_back(std::uint8_t(bits >> (8 * b)));
  }
  return out;
}

std::vector<OutputFile> cdu_content(std::string_view image_folder) {
  const std::string images = "Images." + std::string(image_folder) + "/";
  const std::string buttons = images + "Buttons/";
  std::vector<OutputFile> files;
  auto picture = [&](std::string path, QImage img) { files.push_back({std::move(path), std::move(img), {}}); };

  // The four arrays share the index m: 1 means night, "fmc_nt", "_nt" and "nt_". Reordering one
  // alone would save pictures under the wrong mode's name.
  static constexpr Lighting kModes[] = {Lighting::day, Lighting::night, Lighting::lit, Lighting::off};
  static constexpr std::string_view kFace[] = {"fmc_bg", "fmc_nt", "fmc_lt", "fmc_off"};
  static constexpr std::string_view kSuffix[] = {"", "_nt", "_lt", "_off"};
  static constexpr std::string_view kPrefix[] = {"", "nt_", "lt_", "off_"};
  for (int m = 0; m < 4; ++m) picture(images + std::string(kFace[m]) + ".BMP", draw_face(kModes[m]));
  picture(images + "help_bg.BMP", draw_help_face());

  for (const FaceKey& key : keys()) {
    if (key.image == "Null") continue;
    for (int m = 0; m < 4; ++m) {
      // EXEC marks the mode by a prefix, the other keys by a suffix: "nt_exec.BMP" but "A_nt.BMP".
      // It also needs a second pressed picture with the lamp bar lit.
      if (key.kind == KeyKind::exec) {
        picture(buttons + std::string(kPrefix[m]) + "exec.BMP", draw_pressed_key(key, kModes[m], false));
        picture(buttons + std::string(kPrefix[m]) + "exec_lt_dn.BMP", draw_pressed_key(key, kModes[m], true));
      } else {
        picture(buttons + std::string(key.image) + std::string(kSuffix[m]) + ".BMP", draw_pressed_key(key, kModes[m]));
      }
    }
  }
  for (const OverlayButton& b : overlay_buttons()) picture(buttons + std::string(b.name) + ".BMP", draw_pressed_overlay(b));
  for (int m = 0; m < 4; ++m) picture(buttons + std::string(kPrefix[m]) + "exec_lt.BMP", draw_exec_lamp(kModes[m]));
  picture(buttons + "MSG_lt.BMP", draw_msg_lamp());
  picture(buttons + "FS_lt.BMP", draw_fs_lamp());
  // Both suffixes take the night colours, so the "_lt" and "_nt" lamps are alike.
  for (std::string_view s : {"", "_lt", "_nt"}) {
    const bool night = !s.empty();
    picture(buttons + "key_on" + std::string(s) + ".BMP", draw_keyboard_lamp(true, night));
    picture(buttons + "key_off" + std::string(s) + ".BMP", draw_keyboard_lamp(false, night));
  }
  for (int n = 0; n < 8; ++n) {
    const std::string base = buttons + "knob_" + std::to_string(n);
    picture(base + ".BMP", draw_knob(n, Lighting::day));
    picture(base + "_nt.BMP", draw_knob(n, Lighting::night));
    picture(base + "_lt.BMP", draw_knob(n, Lighting::lit));
  }
  picture(images + "fmcexit.bmp", draw_overlay_panel());
  files.push_back({images + "Hand.cur", {}, make_hand_cursor(0)});
  files.push_back({images + "Hand_plus.cur", {}, make_hand_cursor(1)});
  files.push_back({images + "Hand_minus.cur", {}, make_hand_cursor(-1)});
  const std::vector<TableEntry> table = key_table();
  files.push_back({"Data/mouse_list.fmc", {}, encode_key_table(table)});
  return files;
}

bool write_cdu_content(const std::filesystem::path& program_folder, std::string_view image_folder, std::string& error) {
  for (const OutputFile& f : cdu_content(image_folder)) {
    const std::filesystem::path path = program_folder / f.path;
    std::error_code ec;
    // ec keeps create_directories from throwing. If the folder is still missing, the save or open
    // below fails and reports the path.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!f.image.isNull()) {
      if (!f.image.save(QString::fromStdString(path.string()), "BMP")) {
        error = "cannot write " + path.string();
        return false;
      }
      continue;
    }
    // Without binary mode Windows would put a carriage return before each byte of value 10, such
    // as the key code of entry 10.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    out.close();  // what is still buffered can fail too
    // A failed open leaves the fail bit set through write and close, so this one check covers
    // opening, writing and closing.
    if (out.fail()) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace cdu_face
