// The background of the overlay panels laid over the CDU face (lesson
// chooser, end-of-lesson and exit questions): "fmcexit.bmp" of the image set.
#pragma once

#include <QImage>

namespace cdu_face {

inline constexpr int kOverlayPanelWidth = 320, kOverlayPanelHeight = 200;

QImage draw_overlay_panel();

}  // namespace cdu_face
