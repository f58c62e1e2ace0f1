#include "simhost/map_labels.h"

#include <algorithm>

namespace simhost {

namespace {

// The places around a point, as the box's top-left corner for a box of
// width w and height h: gaps of a few pixels from the point's mark.
struct Place {
    double x_of_w, x_gap, y_of_h, y_gap;
};
constexpr Place kPlaces[] = {
    {0, 8, -1, -4},    {0, 8, 0, 4},       // right above, right below
    {-1, -8, -1, -4},  {-1, -8, 0, 4},     // left above, left below
    {-0.5, 0, -1, -9}, {-0.5, 0, 0, 9},    // above, below
    {0, 11, -0.5, 0},  {-1, -11, -0.5, 0}, // right, left
    // The same a little further out, past a symbol drawn over the point.
    {0, 14, -1, -14},  {0, 14, 0, 14},     {-1, -14, -1, -14}, {-1, -14, 0, 14},
    {-0.5, 0, -1, -16}, {-0.5, 0, 0, 16},  {0, 18, -0.5, 0},   {-1, -18, -0.5, 0},
};

}  // namespace

std::vector<std::optional<QRectF>> place_map_labels(const std::vector<MapLabel>& labels, const QRectF& within,
                                                    const std::vector<QRectF>& kept_free) {
    std::vector<std::optional<QRectF>> out;
    out.reserve(labels.size());
    std::vector<QRectF> taken = kept_free;
    for (const MapLabel& l : labels) {
        std::optional<QRectF> chosen;
        for (const Place& p : kPlaces) {
            const QRectF box(l.point.x() + p.x_of_w * l.size.width() + p.x_gap,
                             l.point.y() + p.y_of_h * l.size.height() + p.y_gap, l.size.width(), l.size.height());
            if (!within.contains(box)) continue;
            // One pixel apart at least, so that neighbours never touch.
            const QRectF margin = box.adjusted(-1, -1, 1, 1);
            if (std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(margin); })) {
                chosen = box;
                break;
            }
        }
        if (chosen) taken.push_back(*chosen);
        out.push_back(chosen);
    }
    return out;
}

}  // namespace simhost
