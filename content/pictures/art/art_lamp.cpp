// Lamps and annunciators: a lit window with its legend.  Icons' pictures
// are the lit states; the unlit look is on the face below.
#include <sstream>
#include <vector>

#include "content/pictures/art/art.h"

namespace art {

namespace {
std::vector<std::string> split_list(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, '|')) out.push_back(part);
  return out;
}
}  // namespace

// Parameters: colours=c0|c1|... and legends=L0|L1|... by picture index (or
// colour= and legend= for all), style=lamp (round) or annunciator.  An
// annunciator's entry "A/B" in both lists lights two legends at once, A
// over B, each in its half of the window (a light test's picture).
QImage draw_lamp(const Row& r) {
  QImage img = canvas(r, Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const auto colours = split_list(r.param("colours"));
  const auto legends = split_list(r.param("legends"));
  const std::size_t i = static_cast<std::size_t>(r.index);
  if (i < colours.size() && i < legends.size() && colours[i].find('/') != std::string::npos) {
    const std::size_t c = colours[i].find('/'), l = legends[i].find('/');
    const std::string halves_colour[2] = {colours[i].substr(0, c), colours[i].substr(c + 1)};
    const std::string halves_legend[2] = {legends[i].substr(0, l), l == std::string::npos ? "" : legends[i].substr(l + 1)};
    const QRectF whole(0.5, 0.5, r.width - 1, r.height - 1);
    const double half = whole.height() / 2.0;
    for (int k = 0; k < 2; ++k) {
      const QRectF box(whole.left(), whole.top() + k * half, whole.width(), half);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(QString::fromStdString(halves_colour[k])));
      p.drawRect(box);
      const std::string& legend = halves_legend[k];
      if (!legend.empty())
        text_at(p, box.center(), QString::fromStdString(legend),
                std::min(half * 0.85, r.width / (legend.size() * 0.62)), QColor(255, 255, 240), true);
    }
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(whole, 2, 2);
    return img;
  }
  QColor colour = r.colour("colour", QColor(255, 60, 40));
  if (i < colours.size()) colour = QColor(QString::fromStdString(colours[i]));
  std::string legend = r.param("legend", r.label);
  if (i < legends.size()) legend = legends[i];
  const QRectF box(0.5, 0.5, r.width - 1, r.height - 1);
  if (r.param("style", "annunciator") == "lamp") {
    p.setPen(QPen(QColor(50, 50, 50), 1));
    QRadialGradient g(box.center(), r.width / 2.0);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.drawEllipse(box);
  } else {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(colour);
    p.drawRoundedRect(box, 2, 2);
  }
  if (!legend.empty()) {
    const bool dark = colour.lightness() > 140;
    text_at(p, box.center(), QString::fromStdString(legend), std::min(r.height * 0.55, r.width / (legend.size() * 0.62)),
            dark ? QColor(20, 20, 20) : QColor(255, 255, 240), true);
  }
  return img;
}

}  // namespace art
