// The CDU view of the running program: the widget that takes the mouse and
// the picture the frames are copied to (both null before the window exists).
#pragma once

class QImage;
class QWidget;

namespace nc {

QWidget* cdu_view_widget();
const QImage* cdu_view_picture();

}  // namespace nc
