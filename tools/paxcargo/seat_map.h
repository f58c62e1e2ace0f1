#pragma once
// The seat map of the editor window: draws the loaded model's positions
// and reports each click (and each click of a double click) at the last
// pointer position it saw.

#include <QPoint>
#include <QWidget>

#include <functional>

#include "tools/paxcargo/load.h"

namespace paxcargo {

class SeatMap : public QWidget {
public:
    static constexpr int kWidth = 602;
    static constexpr int kHeight = 152;

    explicit SeatMap(QWidget* parent);

    // What to draw; null draws the empty map.
    void show_load(const ModelSpec* model, const TACConfig* config);
    QPoint last_position() const { return last_; }
    std::function<void()> on_click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const ModelSpec* model_ = nullptr;
    const TACConfig* config_ = nullptr;
    QPoint last_{-1, -1};
};

}  // namespace paxcargo
