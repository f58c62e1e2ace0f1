// The CDU view of the running program: the widget that takes the mouse and
// the picture the frames are copied to (both null before the window exists).
#pragma once

#include <QCursor>
#include <QEvent>
#include <QPixmap>
#include <QPointF>
#include <cstdint>
#include <filesystem>
#include <optional>

class QImage;
class QWidget;

namespace nc {

QWidget* cdu_view_widget();
const QImage* cdu_view_picture();

// A picture of the image set read from its file; a null picture when the
// file is missing, is not a regular file (a FIFO would hold the program),
// is larger than kPictureFileLimit or holds no picture.  A file there that
// is refused is named with the reason on standard error, once.
inline constexpr std::uint64_t kPictureFileLimit = std::uint64_t{8} << 20;
QPixmap picture_from_file(const std::filesystem::path& file);

// A cursor read from a cursor file, with the file's hot spot; nothing when
// the file cannot be read as a picture (as above).
std::optional<QCursor> cursor_from_file(const std::filesystem::path& file);

// A mouse event at `at` (pixels of the CDU picture `view`) to the widget
// under it, as the window system hands it: a panel laid over the face (the
// menu, an overlay) takes it, else the face.
void send_view_mouse(QWidget* view, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held);

}  // namespace nc
