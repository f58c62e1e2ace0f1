/*
 * Answers picture lookups by resource id, taking the bitmap in the store first and a drawn
 * substitute second. A lookup that misses the store goes through shape(), which has index() walk
 * the gauges' element trees once and fill shapes_ with sizes and kinds. find() then draws from
 * that shape and keeps the image in stand_ins_, while size() stops at the shape and draws nothing.
 * use_gauges() has to come before substitutes can be found; until then such ids give null or
 * nullopt. forget_gauges() drops shapes and drawn images together, so the next miss walks the
 * trees again.
 */
#include "simhost/panel_view_pictures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gfx/gui_app.h"

namespace simhost {

namespace {

// These limits bound loops over the module's own data, so a huge picture count or a mouse list
// with no end record still stops.
constexpr int kMaxIconPictures = 64;
constexpr int kMaxMouseRecords = 4096;
constexpr int kMaxMouseNesting = 32;
constexpr int kLampWidth = 24, kLampHeight = 16;
constexpr int kDrumWidth = 16, kDrumCell = 16;
constexpr int kMaxSide = 8192;  // stand-ins are never larger than this

// The limit is applied while the value is still unsigned, so a huge width becomes 8192 rather than
// a negative int. A width of 0 gives 100.
int design_width(const panel::GAUGEHDR& g) {
    return g.size_x_mm > 0 ? static_cast<int>(std::min<std::uint32_t>(g.size_x_mm, kMaxSide)) : 100;
}
// Takes 64 bits so that callers can add positions and heights without overflow before the clamp; a
// negative result becomes 0.
int side(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, kMaxSide)); }

// The lowest point the gauge's hot spots and areas reach, in gauge pixels.
int mouse_bottom(const panel::GAUGEHDR& g) {
    if (!g.mouse_rect) return 0;
    std::int64_t bottom = 0;
    // A stack of the tops that boxes are relative to, with the gauge's own 0 at the base. A parent
    // at y 40 holding a child at y 10 of height 20 reaches 40 + 10 + 20 = 70.
    std::vector<std::int64_t> origin_y{0};
    for (int i = 0; i < kMaxMouseRecords; ++i) {
        const panel::MOUSERECT& r = g.mouse_rect[i];
        if (r.rect_type == panel::kMouseEnd) break;
        const std::int64_t top = origin_y.back() + r.relative_box.y;
        if (r.rect_type == panel::kMouseParent || r.rect_type == panel::kMouseChild)
            bottom = std::max<std::int64_t>(bottom, top + std::max(0, r.relative_box.h));
        if (r.rect_type == panel::kMouseParent && origin_y.size() < kMaxMouseNesting) origin_y.push_back(top);
        // The base entry stays even when an end record has no matching parent, as back() needs a
        // non-empty stack.
        if (r.rect_type == panel::kMouseEndParent && origin_y.size() > 1) origin_y.pop_back();
    }
    return side(bottom);
}

}  // namespace

// 0 to 10 gives 11 cells and 0 to 6 gives 7. A range of 2.5, a reversed one or one that is not
// finite falls to 11. The small tolerance lets a whole range through despite floating-point
// rounding.
int drum_cells(double min, double max) {
    const double n = max - min;
    const double whole = std::round(n);
    if (std::isfinite(n) && whole >= 1 && whole <= 100 && std::abs(n - whole) < 1e-9) return static_cast<int>(whole) + 1;
    return 11;
}

PanelPictures::PanelPictures(std::filesystem::path bitmap_dir) : store_(std::move(bitmap_dir)) {}

void PanelPictures::use_gauges(std::function<std::vector<panel::GAUGEHDR*>()> gauges) {
    gauges_ = std::move(gauges);
    forget_gauges();
}

void PanelPictures::forget_gauges() {
    indexed_ = false;
    shapes_.clear();
    stand_ins_.clear();
}

void PanelPictures::index() {
    if (indexed_ || !gauges_) return;
    // Set before the gauges are asked for, so a picture lookup made during that call does not
    // start a second walk. An empty answer counts as indexed too, and stays so until
    // forget_gauges().
    indexed_ = true;
    for (panel::GAUGEHDR* g : gauges_())
        if (g) index_gauge(g);
}

// Shapes the stand-ins of a gauge's pictures from its elements.  The first
// element naming an id decides its shape.
void PanelPictures::index_gauge(panel::GAUGEHDR* g) {
    if (!g->elements_list) return;
    const int width = design_width(*g);
    // A face reaches below its lowest element and its lowest hot spot.
    int bottom = mouse_bottom(*g);
    // The list ends at a null entry or after 256. Depth 0 is left out because its picture is the
    // face being measured. A lowest element at y 150 asks for 150 + 16 = 166; a hot spot reaching
    // 180 makes it 180.
    for (int r = 0; r < 256 && g->elements_list[r]; ++r)
        ElementEvaluator::walk(g->elements_list[r], [&](panel::ElementHeader* e, panel::ElementHeader*, int depth) {
            if (depth > 0) bottom = std::max(bottom, side(std::int64_t{e->position.y} + kLampHeight));
            return true;
        });
    const int height = std::max(bottom, kLampHeight);
    const std::string label = g->gauge_name ? std::string(g->gauge_name).substr(0, 16) : std::string();

    // Knows a parent without a shipped bitmap only once its shape is entered, so the walk has to
    // reach the parent before its children; otherwise the child gets the small 32 by 16 readout.
    auto size_of = [&](std::int32_t id) -> std::optional<QSize> {
        if (const QImage* shipped = store_.find(id)) return shipped->size();
        if (auto it = shapes_.find(id); it != shapes_.end()) return it->second.spec.size;
        return std::nullopt;
    };
    auto add = [&](std::int32_t id, StandInShape shape) {
        if (id < 0 || shapes_.count(id) || store_.find(id)) return;
        shapes_.emplace(id, std::move(shape));
    };

    for (int r = 0; r < 256 && g->elements_list[r]; ++r)
        ElementEvaluator::walk(g->elements_list[r], [&](panel::ElementHeader* e, panel::ElementHeader* parent, int) {
            StandInShape s;
            s.spec.lit = (e->image_flags & panel::image::kBright) != 0;
            switch (e->element_type) {
                case panel::kElementStatic: {
                    // A surface element counts as covering its parent wherever it is placed, other
                    // statics only at 0,0. The parent must itself name a picture to take the size
                    // from.
                    const bool covers_parent = parent && parent->resource_id >= 0 &&
                                               ((e->image_flags & panel::image::kCreateSurface) ||
                                                (e->position.x == 0 && e->position.y == 0));
                    if (!parent) {
                        s.spec.kind = gfx::StandIn::face;
                        s.spec.size = QSize(width, height);
                        s.spec.label = label;
                    } else if (auto ps = covers_parent ? size_of(parent->resource_id) : std::nullopt) {
                        // A lit copy or a drawable surface over its background.
                        s.spec.kind = (e->image_flags & panel::image::kCreateSurface) ? gfx::StandIn::readout : gfx::StandIn::face;
                        s.spec.size = *ps;
                        if (s.spec.kind == gfx::StandIn::face) s.spec.label = label;
                    } else {
                        s.spec.kind = gfx::StandIn::readout;
                        s.spec.size = QSize(32, 16);
                    }
                    add(e->resource_id, s);
                    break;
                }
                case panel::kElementNeedle: {
                    const auto* n = panel::as<panel::ElementNeedle>(e);
                    // The needle is as long as the farthest table point from its centre: with the
                    // centre at 50,50 and points at 50,10 and 80,90 the distances are 40 and 50,
                    // so 50. Points that all lie on the centre count as no table.
                    double length = 0;
                    for (int i = 0; n->nonlinearity && i < std::min(n->nonlinearity_count, 1024); ++i)
                        length = std::max(length, std::hypot(double(n->nonlinearity[i].pt.x) - e->position.x,
                                                             double(n->nonlinearity[i].pt.y) - e->position.y));
                    if (length == 0) length = std::max(16, width / 4);  // no table: a quarter of the gauge
                    s.spec.kind = gfx::StandIn::needle;
                    s.spec.size = QSize(static_cast<int>(std::clamp(std::round(length), 4.0, 2048.0)), 3);
                    add(e->resource_id, s);
                    break;
                }
                case panel::kElementIcon: {
                    const auto* ic = panel::as<panel::ElementIcon>(e);
                    // The pictures of an icon have consecutive ids: resource id 200 with a count
                    // of 3 fills 200, 201 and 202, with index 0 to 2. A count of 0 or less still
                    // gives one lamp.
                    const int count = std::clamp(ic->picture_count, 1, kMaxIconPictures);
                    for (int i = 0; i < count; ++i) {
                        StandInShape lamp = s;
                        lamp.spec.kind = gfx::StandIn::lamp;
                        lamp.spec.size = QSize(kLampWidth, kLampHeight);
                        lamp.spec.index = i;
                        lamp.spec.count = count;
                        add(e->resource_id + i, lamp);
                    }
                    break;
                }
                case panel::kElementSlider:
                    s.spec.kind = gfx::StandIn::lever;
                    s.spec.size = QSize(12, 20);
                    add(e->resource_id, s);
                    break;
                case panel::kElementMoving: {
                    const auto* m = panel::as<panel::ElementMoving>(e);
                    s.spec.kind = gfx::StandIn::readout;
                    // A range of 0 to 10 makes 11 cells, a strip 16 wide and 176 high. Without a
                    // rising range the picture is one plain cell.
                    if (m->max_y > m->min_y) {
                        s.drum = true;
                        s.drum_min = m->min_y;
                        s.drum_max = m->max_y;
                        s.drum_cells = drum_cells(m->min_y, m->max_y);
                        s.spec.size = QSize(kDrumWidth, kDrumCell * s.drum_cells);
                    } else {
                        s.spec.size = QSize(kDrumWidth, kDrumCell);
                    }
                    add(e->resource_id, s);
                    break;
                }
                case panel::kElementSprite:
                    s.spec.kind = gfx::StandIn::knob;
                    s.spec.size = QSize(32, 32);
                    add(e->resource_id, s);
                    break;
                default:
                    break;
            }
            return true;
        });
}

QImage PanelPictures::draw_stand_in(const StandInShape& shape) const {
    // Qt needs its GUI application object before text can be drawn into an image.
    gfx::ensure_gui_app();
    QImage img = gfx::make_stand_in(shape.spec);
    if (!shape.drum || shape.drum_cells <= 1) return img;
    // Numbers the cells of a drum strip: cell k holds min + k * step, the
    // last cell wrapping to the first.
    QPainter p(&img);
    const double steps = shape.drum_cells - 1;
    const double step = (shape.drum_max - shape.drum_min) / steps;
    const double cell = static_cast<double>(img.height()) / shape.drum_cells;
    for (int k = 0; k < shape.drum_cells; ++k) {
        // For 0 to 10 the step is 10 / 10 = 1, so the cells read 0 to 9 and the eleventh reads 0
        // again instead of 10.
        const double v = k + 1 == shape.drum_cells ? shape.drum_min : shape.drum_min + k * step;
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        gfx::draw_text_box(p, QRectF(0, k * cell, img.width(), cell), text, "Arial", std::max(4.0, cell * 0.45), true,
                           QColor(235, 235, 235));
    }
    return img;
}

const StandInShape* PanelPictures::shape(std::int32_t id) {
    index();
    auto it = shapes_.find(id);
    return it == shapes_.end() ? nullptr : &it->second;
}

const QImage* PanelPictures::find(std::int32_t id, bool keyed) {
    if (id < 0) return nullptr;
    if (const QImage* shipped = keyed ? store_.find_keyed(id) : store_.find(id)) return shipped;
    if (auto it = stand_ins_.find(id); it != stand_ins_.end()) return &it->second;
    const StandInShape* s = shape(id);
    if (!s) return nullptr;
    return &stand_ins_.emplace(id, draw_stand_in(*s)).first->second;
}

// True does not promise a picture: an id that no element names also gives true, while find()
// returns null for it.
bool PanelPictures::stand_in(std::int32_t id) { return id >= 0 && store_.find(id) == nullptr; }

std::optional<std::pair<int, int>> PanelPictures::size(std::int32_t id) {
    if (id < 0) return std::nullopt;
    if (const QImage* shipped = store_.find(id)) return std::make_pair(shipped->width(), shipped->height());
    if (const StandInShape* s = shape(id)) return std::make_pair(s->spec.size.width(), s->spec.size.height());
    return std::nullopt;
}

// May be handed out before use_gauges(), as the session does in prepare(). Until then it answers
// for shipped bitmaps, and early misses do not mark the index as done. It holds a bare `this`, so
// the object must stay in place for as long as the function is used.
PictureSizer PanelPictures::sizer() {
    return [this](std::int32_t id) { return size(id); };
}

}  // namespace simhost
