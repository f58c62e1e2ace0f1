#include <QFont>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "content/pictures/art/art.h"

namespace art {

std::string Row::param(const std::string& key, const std::string& fallback) const {
  auto it = params.find(key);
  return it == params.end() ? fallback : it->second;
}

double Row::number(const std::string& key, double fallback) const {
  auto it = params.find(key);
  if (it == params.end()) return fallback;
  try {
    return std::stod(it->second);
  } catch (const std::exception&) {
    return fallback;
  }
}

QColor Row::colour(const std::string& key, QColor fallback) const {
  auto it = params.find(key);
  if (it == params.end()) return fallback;
  QColor c(QString::fromStdString(it->second));
  return c.isValid() ? c : fallback;
}

bool parse_params(const std::string& text, std::map<std::string, std::string>& out) {
  std::stringstream ss(text);
  std::string pair;
  while (std::getline(ss, pair, ';')) {
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  return true;
}

QFont font(double pixel_size, bool bold) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

QImage canvas(const Row& r, QColor fill) {
  QImage img(r.width, r.height, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

void text_at(QPainter& p, QPointF c, const QString& text, double size, QColor colour, bool bold) {
  p.save();
  p.setFont(font(size, bold));
  p.setPen(colour);
  const QRectF box(c.x() - 60, c.y() - size, 120, 2 * size);
  p.drawText(box, Qt::AlignCenter, text);
  p.restore();
}

void text_in(QPainter& p, const QRectF& box, const QString& text, double size, QColor colour, bool bold) {
  p.setFont(font(size, bold));
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

void draw_close_mark(QPainter& p, const QRectF& box, const CloseMark& m) {
  p.setPen(QPen(m.edge, m.edge_width));
  p.setBrush(m.fill);
  p.drawRoundedRect(box, 3, 3);
  p.setPen(QPen(m.cross, m.cross_width, Qt::SolidLine, Qt::RoundCap));
  const QPointF down(m.inset.x(), m.inset.y()), up(-m.inset.x(), m.inset.y());
  p.drawLine(box.topLeft() + down, box.bottomRight() - down);
  p.drawLine(box.topRight() + up, box.bottomLeft() - up);
}

QColor integral(QColor paint) {
  return QColor(paint.red() * 2 / 5, paint.green() * 2 / 5, paint.blue() * 2 / 5, paint.alpha());
}

}  // namespace art
