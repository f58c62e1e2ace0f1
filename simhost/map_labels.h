#pragma once
// Labels of a map set clear of one another: each beside its point, at the
// first of the places around it (right above, right below, left above,
// left below, above, below, right, left; then the same further out) where
// it overlaps no label placed before it and no area kept free; a label with
// no such place is left out.
// The labels are placed in the order given, so the first are the ones a
// reader needs most.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace simhost {

struct MapLabel {
    QPointF point;  // what it names
    QSizeF size;    // its text's box
};

// The box of each label (nullopt: left out), inside `within`, clear of the
// `kept_free` areas (the map's data strips, the aircraft's symbol, the
// marks of the points).
std::vector<std::optional<QRectF>> place_map_labels(const std::vector<MapLabel>& labels, const QRectF& within,
                                                    const std::vector<QRectF>& kept_free);

}  // namespace simhost
