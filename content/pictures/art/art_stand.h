#pragma once
// The control-stand window's picture (style=stand, 1152 x 864; the row's
// label names the model), drawn by draw_panel into a canvas of the row's size.
#include <QPainter>

#include "content/pictures/art/art.h"

namespace art {

void draw_stand(QPainter& p, const Row& r);

}  // namespace art
