#pragma once
// Panel styles of the main panel's pictures (art_main_panel.cpp), drawn by
// draw_panel into a canvas of the row's size.
#include <QPainter>

#include "content/pictures/art/art.h"

namespace art {

void draw_main_panel(QPainter& p, const Row& r);      // style=main, 1152 x 864
void draw_approach_panel(QPainter& p, const Row& r);  // style=approach_panel
void draw_sun_visor(QPainter& p, const Row& r);       // style=visor
void draw_fmc_button(QPainter& p, const Row& r);      // style=fmc

}  // namespace art
