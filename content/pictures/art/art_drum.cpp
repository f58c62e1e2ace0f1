// Digit drums: white digits on dark cells, one cell per value from top to
// bottom; and the striped flag that covers drums below zero.
#include <cmath>

#include "content/pictures/art/art.h"

namespace art {

// Parameters: from, to (the element's range), digits, mod (the digit text is
// the cell's value modulo mod), style=flag for the striped cover.
QImage draw_drum(const Row& r) {
  QImage img = canvas(r, QColor(20, 20, 20));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  if (r.param("style") == "flag") {
    p.fillRect(img.rect(), QColor(236, 236, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 24, 24));
    for (int x = -r.height; x < r.width; x += 8) {
      const QPointF quad[4] = {{double(x), double(r.height)}, {x + 4.0, double(r.height)},
                               {x + 4.0 + r.height, 0}, {double(x + r.height), 0}};
      p.drawPolygon(quad, 4);
    }
    return img;
  }
  const double from = r.number("from", 0), to = r.number("to", 10);
  const double n = to - from;
  const int cells = (std::abs(n - std::round(n)) < 1e-9 && n >= 1 && n <= 100) ? static_cast<int>(std::round(n)) + 1 : 11;
  const double cell = static_cast<double>(r.height) / cells;
  const double step = n / (cells - 1);
  const int digits = static_cast<int>(r.number("digits", 1));
  const long mod = std::max(1L, static_cast<long>(r.number("mod", 10)));
  for (int k = 0; k < cells; ++k) {
    const long value = static_cast<long>(std::lround(from + k * step)) % mod;
    const QString text = QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
    text_at(p, QPointF(r.width / 2.0, (k + 0.5) * cell), text, cell * 0.8, kMarking, true);
  }
  return img;
}

}  // namespace art
