#pragma once
// The aft pedestal's picture (art_pedestal.cpp), drawn with its top left
// corner at `origin` of the canvas.
#include <QPainter>
#include <QPointF>

#include "content/pictures/art/art.h"

namespace art {

void draw_pedestal(QPainter& p, const Row& r, QPointF origin);

}  // namespace art
