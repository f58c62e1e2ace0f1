#include "tools/paxcargo/seat_map.h"

#include <QMouseEvent>
#include <QPainter>

namespace paxcargo {
namespace {

const QColor kOccupied(0, 128, 0);
const QColor kFree(192, 192, 192);

// A rectangle with a one-pixel outline on its edge pixels, right and bottom
// exclusive.
void box(QPainter& p, int left, int top, int right, int bottom, const QColor& pen, const QColor& fill) {
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

}  // namespace

SeatMap::SeatMap(QWidget* parent) : QWidget(parent) {
    setObjectName("pbxPaint");
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void SeatMap::show_load(const ModelSpec* model, const TACConfig* config) {
    model_ = model;
    config_ = config;
    update();
}

void SeatMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    box(p, 0, 0, 601, 151, Qt::black, Qt::white);
    if (model_ == nullptr || config_ == nullptr) return;
    for (int row = 1; row <= model_->rows; ++row)
        for (int seat = 1; seat <= model_->seats; ++seat) {
            const SeatRect r = seat_rect(*model_, row, seat);
            if (is_blank(*model_, row, seat)) box(p, r.left, r.top, r.right, r.bottom, Qt::white, Qt::white);
            else box(p, r.left, r.top, r.right, r.bottom, Qt::black, config_->seat(row, seat) ? kOccupied : kFree);
        }
}

void SeatMap::mouseMoveEvent(QMouseEvent* event) { last_ = event->position().toPoint(); }

void SeatMap::mousePressEvent(QMouseEvent* event) {
    // The pointer reached the press point before the press.
    last_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton && on_click) on_click();
}

void SeatMap::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click counts as a click of its own.
    last_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton && on_click) on_click();
}

}  // namespace paxcargo
