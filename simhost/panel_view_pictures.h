#pragma once
// The pictures the panel windows draw elements with: the module's shipped
// bitmaps by resource id, and for every id the module names but does not
// ship, a schematic stand-in shaped from the element that uses it (faces for
// backgrounds, lamps for icon pictures, lines for needles, levers for
// sliders, numbered strips for drums, knobs for sprites).

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/element_pictures.h"
#include "platform/panel/panel.h"
#include "simhost/elements.h"

namespace simhost {

// How a stand-in for one resource id is drawn.
struct StandInShape {
    gfx::StandInSpec spec;
    // Drums: a strip of cells from min to max, one cell shown at a time.
    bool drum = false;
    double drum_min = 0, drum_max = 0;
    int drum_cells = 0;
};

// Drums with a range hold their values top to bottom in equal cells, the
// last cell repeating the first digit's place after a full turn: a range of
// n units (n a whole number from 1 to 100) has n + 1 cells; any other range
// has 11.  One cell shows through the window at a time.
int drum_cells(double min, double max);

class PanelPictures {
public:
    explicit PanelPictures(std::filesystem::path bitmap_dir);

    // The gauges whose element trees tell the shapes of the stand-ins.  The
    // function is asked once, when the first stand-in is needed (after the
    // module is loaded), and again after forget_gauges().
    void use_gauges(std::function<std::vector<panel::GAUGEHDR*>()> gauges);
    void forget_gauges();

    // The picture of a resource id: the shipped bitmap (with colour 0 made
    // see-through when `keyed`), else its stand-in; null when the id is
    // neither shipped nor named by any element.
    const QImage* find(std::int32_t id, bool keyed);
    // True when the id has no shipped bitmap (its picture is a stand-in).
    bool stand_in(std::int32_t id);
    // The picture's size in pixels, or nullopt.
    std::optional<std::pair<int, int>> size(std::int32_t id);
    // A sizer for HostOptions::picture_size; it refers to this object.
    PictureSizer sizer();

    // The stand-in shape of an id, or null (for tests and tools).
    const StandInShape* shape(std::int32_t id);
    const std::filesystem::path& dir() const { return store_.dir(); }

private:
    void index();
    void index_gauge(panel::GAUGEHDR* gauge);
    QImage draw_stand_in(const StandInShape& shape) const;

    gfx::PictureStore store_;
    std::function<std::vector<panel::GAUGEHDR*>()> gauges_;
    bool indexed_ = false;
    std::map<std::int32_t, StandInShape> shapes_;
    std::map<std::int32_t, QImage> stand_ins_;
};

}  // namespace simhost
