/*
 * Paints the panel background in one pass from back to front: bezel, raised edge, sunken glass,
 * reflection and screws. Each layer covers part of the one before, so the order of the steps
 * matters, and pen and brush carry over from step to step until they are set again.
 */
#include "content/cdu/overlay_panel_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace cdu_face {

QImage draw_overlay_panel() {
  // The pixels start undefined; the bezel fill below covers the whole image and so replaces a
  // separate clearing.
  QImage img(kOverlayPanelWidth, kOverlayPanelHeight, QImage::Format_RGB32);
  const QRectF all(0, 0, kOverlayPanelWidth, kOverlayPanelHeight);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Brushed-metal bezel, lighter at the top.
  QLinearGradient bezel(0, 0, 0, kOverlayPanelHeight);
  bezel.setColorAt(0, QColor(96, 100, 108));
  bezel.setColorAt(0.5, QColor(64, 67, 73));
  bezel.setColorAt(1, QColor(40, 42, 46));
  p.fillRect(all, bezel);
  // Raised outer edge: light top-left, dark bottom-right.
  p.setPen(QPen(QColor(150, 154, 162), 2));
  // A pen 2 wide centred one unit in covers just the two outermost rows or columns.
  p.drawLine(QPointF(1, kOverlayPanelHeight - 1), QPointF(1, 1));
  p.drawLine(QPointF(1, 1), QPointF(kOverlayPanelWidth - 1, 1));
  p.setPen(QPen(QColor(18, 19, 21), 2));
  p.drawLine(QPointF(kOverlayPanelWidth - 1, 1), QPointF(kOverlayPanelWidth - 1, kOverlayPanelHeight - 1));
  p.drawLine(QPointF(kOverlayPanelWidth - 1, kOverlayPanelHeight - 1), QPointF(1, kOverlayPanelHeight - 1));
  // The sunken glass the texts sit on: deep blue-black, a faint glow near the top.
  const QRectF glass(9, 9, kOverlayPanelWidth - 18, kOverlayPanelHeight - 18);
  QLinearGradient face(0, glass.top(), 0, glass.bottom());
  face.setColorAt(0, QColor(22, 32, 52));
  face.setColorAt(0.35, QColor(12, 18, 32));
  face.setColorAt(1, QColor(6, 8, 14));
  // Fill and outline are drawn apart: no pen here, then no brush below, so the rim does not paint
  // over the glass.
  p.setPen(Qt::NoPen);
  p.setBrush(face);
  p.drawRoundedRect(glass, 5, 5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(10, 11, 13), 2));
  p.drawRoundedRect(glass.adjusted(-1, -1, 1, 1), 6, 6);
  p.setPen(QPen(QColor(120, 124, 132), 1));
  p.drawLine(QPointF(glass.left() + 4, glass.bottom() + 2), QPointF(glass.right() - 4, glass.bottom() + 2));
  // A thin reflection across the upper glass.
  QLinearGradient shine(0, glass.top(), 0, glass.top() + 40);
  // Opacity falls from 26 of 255 to nothing over 40 units, so the reflection has no visible lower
  // edge.
  shine.setColorAt(0, QColor(255, 255, 255, 26));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shine);
  p.drawRoundedRect(QRectF(glass.left() + 2, glass.top() + 2, glass.width() - 4, 40), 4, 4);
  // Four slotted screws in the bezel corners.
  for (const QPointF c : {QPointF(5, 5), QPointF(kOverlayPanelWidth - 5, 5), QPointF(5, kOverlayPanelHeight - 5),
                          QPointF(kOverlayPanelWidth - 5, kOverlayPanelHeight - 5)}) {
    QRadialGradient head(c - QPointF(1, 1), 3.2);
    head.setColorAt(0, QColor(190, 192, 198));
    head.setColorAt(1, QColor(70, 72, 78));
    p.setBrush(head);
    // The reflection and the previous screw's slot leave other pens behind, so the outline pen is
    // set for each head.
    p.setPen(QPen(QColor(24, 25, 28), 0.6));
    p.drawEllipse(c, 3, 3);
    p.setPen(QPen(QColor(30, 31, 34), 0.8));
    p.drawLine(c + QPointF(-2, 1.2), c + QPointF(2, -1.2));
  }
  p.end();
  return img;
}

}  // namespace cdu_face
