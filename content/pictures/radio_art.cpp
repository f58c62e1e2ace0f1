// The faces of the radio control heads, drawn with their knobs where the
// gauges' hot spots lie:
//   1255, 1275    NAV 1 and NAV 2 (61 x 92): frequency windows, the two
//                 course/heading or altitude/course knobs below
//   12000         ADF (137 x 150): windows, hundreds/tens/units knobs
//   12020         COM (137 x 150): windows, MHz and kHz knobs
//   12060         transponder (137 x 150)
//   12100         audio control panel (300 x 200): the legends of its keys
// The moving parts (switches, transfer buttons, the NAV frequency knob) are
// icons of radios.tsv, drawn over these faces.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <utility>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_program.h"
#include "content/pictures/art/pixel_font.h"

namespace {

const QColor kPanel(58, 64, 72), kFrame(24, 26, 29), kInk(226, 226, 220), kCap(46, 47, 51), kRim(120, 124, 130);

// A legend no smaller than the panels' readable size (art::draw_legend).
void label(QPainter& p, QRectF box, const QString& s, double px) { art::draw_legend(p, box, s.toStdString(), px, kInk); }

QImage face(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(kPanel);
  QPainter p(&img);
  p.setPen(QPen(kFrame, 3));
  p.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
  return img;
}

void window(QPainter& p, QRectF box) {
  p.setPen(QPen(kFrame, 2));
  p.setBrush(Qt::black);
  p.drawRect(box);
}

// A concentric knob: the outer ring and the inner cap with their ridges.
void dual_knob(QPainter& p, QPointF c, double outer, double inner) {
  p.setPen(QPen(kRim, 1));
  p.setBrush(kCap);
  p.drawEllipse(c, outer, outer);
  p.setPen(QPen(kRim, 1));
  for (int k = 0; k < 16; ++k) {
    const double a = k * 3.14159265358979 / 8;
    p.drawLine(c + QPointF(std::sin(a) * (inner + 1), -std::cos(a) * (inner + 1)),
               c + QPointF(std::sin(a) * outer, -std::cos(a) * outer));
  }
  p.setBrush(QColor(66, 68, 74));
  p.drawEllipse(c, inner, inner);
  p.setPen(QPen(kInk, 1.5));
  p.drawLine(c, c + QPointF(0, -inner));
}

QImage nav_head(const QString& name, const QString& left, const QString& right) {
  QImage img = face(61, 92);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  window(p, QRectF(4, 4, 45, 30));
  label(p, QRectF(2, 57, 36, 8), name, 6);
  dual_knob(p, QPointF(16, 74), 9, 5);
  dual_knob(p, QPointF(47, 74), 9, 5);
  label(p, QRectF(0, 84, 32, 8), left, 5);
  label(p, QRectF(30, 84, 32, 8), right, 5);
  return img;
}

QImage pedestal_head(const QString& name, int windows, const QStringList& knob_labels) {
  QImage img = face(137, 150);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  label(p, QRectF(4, 2, 104, 11), name, 8);
  window(p, QRectF(3, 13, 106, 27));
  if (windows > 1) window(p, QRectF(3, 42, 106, 27));
  if (!knob_labels.isEmpty()) {
    // The knob pair under the hot spots (80..134, 96..131).
    dual_knob(p, QPointF(107, 113), 22, 12);
    for (int k = 0; k < knob_labels.size(); ++k)
      label(p, QRectF(80 + 54.0 * k / knob_labels.size(), 134, 54.0 / knob_labels.size(), 10), knob_labels[k], 8);
  }
  label(p, QRectF(11, 99, 44, 10), "PWR", 8);
  return img;
}

QImage transponder() {
  QImage img = pedestal_head("ATC", 1, {});
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const char* digits[] = {"1000", "100", "10", "1"};
  for (int k = 0; k < 4; ++k) label(p, QRectF(4 + 27.0 * k, 43, 26, 10), digits[k], 8);
  label(p, QRectF(56, 70, 78, 10), "PUSH DIGIT +1", 8);
  return img;
}

// The audio control panel's face: a bezel under each key and the keys'
// legends, the transmit keys and the INT/RAD switch in the upper row, the
// listening keys of the radios in the middle one and those of the
// navigation receivers below.  The keys are the gauge's icons.
struct AudioRow {
  int y;
  std::vector<std::pair<int, const char*>> keys;  // x, legend
};

QImage audio_panel() {
  QImage img = face(300, 200);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  label(p, QRectF(60, 4, 180, 12), "AUDIO CONTROL", 9);
  const AudioRow rows[] = {
      {32, {{29, "VHF 1"}, {60, "VHF 2"}, {92, "INT"}, {125, "PA"}, {158, "HF 1"}, {190, "HF 2"}, {223, "VOICE"}}},
      {94, {{40, "VHF 1"}, {74, "VHF 2"}, {107, "INT"}, {141, "PA"}, {174, "HF 1"}, {210, "HF 2"}, {243, "VOICE"}}},
      {151, {{41, "VOR 1"}, {74, "VOR 2"}, {108, "DME 1"}, {143, "DME 2"}, {175, "ADF 1"}, {209, "ADF 2"}, {243, "MKR"}}},
  };
  for (const AudioRow& row : rows)
    for (const auto& [x, legend] : row.keys) {
      window(p, QRectF(x - 1, row.y - 1, 23, 25));
      label(p, QRectF(x + 10.5 - 15.5, row.y - 13, 31, 11), legend, 8);
    }
  // The INT/RAD switch: INT up, RAD down.
  window(p, QRectF(250, 34, 23, 25));
  label(p, QRectF(244, 21, 35, 11), "INT", 8);
  label(p, QRectF(244, 61, 35, 11), "RAD", 8);
  // The transmit section apart from the listening keys.
  p.setPen(QPen(kFrame, 1.5));
  p.drawLine(QPointF(8, 76), QPointF(292, 76));
  p.drawLine(QPointF(8, 130), QPointF(292, 130));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  return art::picture_program(
      argc, argv, "usage: %s OUTPUT_DIR STAMP\nDraws the radio control heads' and the audio panel's faces into OUTPUT_DIR/<id>.bmp.\n", [] {
        return std::vector<art::Picture>{
            {1255, nav_head("NAV 1", "CRS 1", "HDG")},
            {1275, nav_head("NAV 2", "ALT SEL", "CRS 2")},
            {12000, pedestal_head("ADF", 2, {"100", "10", "1"})},
            {12020, pedestal_head("VHF COM", 2, {"MHz", "kHz"})},
            {12060, transponder()},
            {12100, audio_panel()},
        };
      });
}
