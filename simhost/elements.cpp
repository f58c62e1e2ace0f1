/*
 * Computes, frame by frame, what each element of a gauge's tree shows. A gauge is installed once,
 * which links its elements, sizes pictures, prepares needle tables and lends buffers to strings
 * without one; evaluation relies on that work. Each frame then walks the tree and fills one record
 * per element, hidden ones included, using the previous frame's records for turn-rate limits and
 * frozen elements. Drawing surfaces are taken up afterwards, because that step writes into the
 * records just made. Killing a gauge writes to its elements and so needs them alive, while
 * clearing forgets all gauges without touching any.
 */
#include "simhost/elements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "platform/panel/variables.h"

namespace simhost {

namespace {

// These limits bound trees and strings that come from a module. Depth counts from 0, so the
// deepest element visited is at 255. The child limit also bounds a gauge's list of roots, and the
// string length leaves out the terminator.
constexpr int kMaxDepth = 256;
constexpr std::size_t kMaxElements = 20000;
constexpr int kMaxStringLength = 4096;
constexpr int kMaxChildren = 256;

// NaN and infinities become 0, so later clamping, scaling and conversion to integers start from a
// finite number.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

// Strength is the numeric value of the action, so the order of the enum constants matters here. A
// value above kFailNoDraw is passed over.
panel::FailureAction Failures::action_for(const panel::FailureRecord* list) const {
    if (!list || active_.empty()) return panel::kFailNone;
    int strongest = panel::kFailNone;
    for (int i = 0; i < 64; ++i) {
        const auto& r = list[i];
        // The list ends at a record with both parts zero, or after 64 records. Failure 0 with an
        // action does not end it.
        if (r.failure == 0 && r.action == 0) break;
        if (active(r.failure) && r.action > strongest && r.action <= panel::kFailNoDraw) strongest = r.action;
    }
    return static_cast<panel::FailureAction>(strongest);
}

double point_degrees(panel::Pixpoint c, panel::Pixpoint p) {
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    // Without this test a point on the centre would give 180, since atan2 of 0 and -0.0 is pi.
    if (dx == 0 && dy == 0) return 0.0;
    // Screen y grows downwards, so it is negated to make up 0. A point 10 to the right gives 90;
    // one 10 to the left gives -90, which becomes 270 below.
    double deg = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    if (deg < 0) deg += 360.0;
    return deg;
}

// Angles are stored unwrapped, so they may pass 360 or drop below 0. After 350, a point at 10
// gives a step of -340, which becomes 20 and is stored as 370. Interpolation then crosses the top
// rather than running back through 180.
void prepare_nonlinearity(panel::ElementNeedle& n) {
    if (!n.nonlinearity || n.nonlinearity_count <= 0) return;
    double prev = 0;
    for (int i = 0; i < n.nonlinearity_count; ++i) {
        auto& e = n.nonlinearity[i];
        double deg = point_degrees(n.header.position, e.pt);
        if (i > 0) {
            double step = std::fmod(deg - prev, 360.0);
            if (step > 180.0) step -= 360.0;
            if (step <= -180.0) step += 360.0;
            if (step == -180.0) step = 180.0;
            deg = prev + step;
        }
        e.degrees = deg;
        prev = deg;
    }
}

double needle_angle(const panel::ElementNeedle& n, double value) {
    if (!n.nonlinearity || n.nonlinearity_count <= 0) return value;
    const auto* t = n.nonlinearity;
    const int count = n.nonlinearity_count;
    if (count == 1) return t[0].degrees;
    // A table may fall as well as rise. The direction is read from its two ends, and the
    // comparison below turns round to match.
    const bool rising = t[count - 1].value >= t[0].value;
    auto before = [rising](double a, double b) { return rising ? a <= b : a >= b; };
    if (before(value, t[0].value)) return t[0].degrees;
    if (!before(value, t[count - 1].value)) return t[count - 1].degrees;
    // The first segment holding the value wins. With values 0 and 100 at 350 and 370 degrees, 50
    // gives f = 0.5 and 360 degrees. With 0, 5, 5, 10, the value 5 ends the first segment and
    // takes the second entry's angle.
    for (int i = 0; i + 1 < count; ++i) {
        const double a = t[i].value, b = t[i + 1].value;
        if (before(a, value) && before(value, b)) {
            // Equal ends would make the division below one by zero.
            if (a == b) return t[i + 1].degrees;
            const double f = (value - a) / (b - a);
            return t[i].degrees + f * (t[i + 1].degrees - t[i].degrees);
        }
    }
    return t[count - 1].degrees;
}

// An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack. A false
// result from the visitor ends the whole walk, not just the branch.
void ElementEvaluator::walk(panel::ElementHeader* root,
                            const std::function<bool(panel::ElementHeader*, panel::ElementHeader*, int)>& visit) {
    struct Item {
        panel::ElementHeader* e;
        panel::ElementHeader* parent;
        int depth;
    };
    std::vector<Item> stack;
    stack.reserve(16);
    std::size_t visited = 0;
    if (root) stack.push_back({root, nullptr, 0});
    while (!stack.empty()) {
        // Copied rather than referenced, because the pop and the pushes below invalidate the slot.
        const Item it = stack.back();
        stack.pop_back();
        // A loop in a damaged tree ends at the element limit.
        if (++visited > kMaxElements) return;
        if (!visit(it.e, it.parent, it.depth)) return;
        if (it.depth + 1 >= kMaxDepth || !it.e->next_element) continue;
        int n = 0;
        while (n < kMaxChildren && it.e->next_element[n]) ++n;
        // Pushed last to first, so that the first child is popped next and list order is kept.
        for (int i = n - 1; i >= 0; --i) stack.push_back({it.e->next_element[i], it.e, it.depth + 1});
    }
}

void ElementEvaluator::install(panel::GAUGEHDR* gauge, const PictureSizer& sizer) {
    if (!gauge || !gauge->elements_list) return;
    for (int r = 0; r < kMaxChildren && gauge->elements_list[r]; ++r) {
        walk(gauge->elements_list[r], [&](panel::ElementHeader* e, panel::ElementHeader* parent, int) {
            e->gauge_header = gauge;
            e->previous_element = parent;
            // Kept so that kill can find a gauge's elements and their buffers without walking the
            // tree again.
            owner_[e] = gauge;
            if (sizer && e->resource_id >= 0) {
                if (auto size = sizer(e->resource_id)) {
                    // A picture 120 wide with an adjust factor of 0.5 becomes 60. An unknown
                    // picture leaves the element's sizes as they were.
                    e->image_data.width = static_cast<std::int32_t>(std::lround(size->first * gauge->x_adjust));
                    e->image_data.height = static_cast<std::int32_t>(std::lround(size->second * gauge->y_adjust));
                }
            }
            // Starting with the taken bit set means a surface counts as updated only once the
            // module has cleared the bit.
            if (e->image_flags & panel::image::kCreateSurface) e->image_flags |= panel::image::kSurfaceTaken;
            switch (e->element_type) {
                case panel::kElementNeedle:
                    prepare_nonlinearity(*panel::as<panel::ElementNeedle>(e));
                    break;
                case panel::kElementString: {
                    auto* s = panel::as<panel::ElementString>(e);
                    // A string that brings its own storage keeps it and gets no entry among the
                    // buffers.
                    if (!s->string) own_buffer(*s);
                    break;
                }
                default:
                    break;
            }
            return true;
        });
    }
}

void ElementEvaluator::kill(panel::GAUGEHDR* gauge) {
    frames_.erase(gauge);
    previous_.erase(gauge);
    for (auto it = owner_.begin(); it != owner_.end();) {
        if (it->second == gauge) {
            if (auto b = buffers_.find(it->first); b != buffers_.end()) {
                auto* s = panel::as<panel::ElementString>(const_cast<panel::ElementHeader*>(it->first));
                // The pointer is cleared only while it still refers to the buffer about to be
                // freed; one the module has put in its place is left alone.
                if (s->string == b->second.bytes.get()) s->string = nullptr;
                buffers_.erase(b);
            }
            it = owner_.erase(it);
        } else {
            ++it;
        }
    }
}

// The select state is not part of this and keeps its value.
void ElementEvaluator::clear() {
    // The module may be gone: forget without touching its records.
    frames_.clear();
    previous_.clear();
    buffers_.clear();
    owner_.clear();
}

// A string without a buffer of its own gets one of the host, remade when
// the module changes the element's length.
void ElementEvaluator::own_buffer(panel::ElementString& s) {
    // The clamped length is written back to the element, so a negative one becomes 0 and the
    // buffer still has room for the terminator.
    s.max_string_length = std::clamp(s.max_string_length, 0, kMaxStringLength);
    Buffer& b = buffers_[&s.header];
    // An unchanged buffer is kept along with its text. A new one starts zeroed: a length going
    // from 8 to 12 gets 13 bytes and an empty string.
    if (b.bytes && s.string == b.bytes.get() && b.length == s.max_string_length) return;
    b.bytes = std::make_unique<char[]>(static_cast<std::size_t>(s.max_string_length) + 1);
    b.length = s.max_string_length;
    s.string = b.bytes.get();
}

// The lookup must come first, as it refreshes the variable read below. Strings have no number and
// give 0.
double ElementEvaluator::var_number(panel::MODULE_VAR& var) {
    vars_.lookup(&var);
    switch (var.var_type) {
        case panel::kVarFloat64:
            return finite_or_zero(var.var_value.n);
        case panel::kVarInt32:
            return static_cast<std::int32_t>(panel::low32(var));
        case panel::kVarString:
            return 0.0;
        default:
            return static_cast<double>(panel::low32(var));
    }
}

// A callback's result replaces the variable's value and comes back unchecked, so the callers pass
// it through finite_or_zero. Id 0 means that no variable is set.
double ElementEvaluator::source(panel::MODULE_VAR& var, panel::ElementCallback cb, panel::ElementHeader* e) {
    // The variable is looked up first so that a callback can read it from
    // the element's own record.
    double v = var.id != 0 ? var_number(var) : 0.0;
    if (cb) v = cb(e);
    return v;
}

// Reached only for visible elements that are not held by a freeze. Under the zero action neither
// variables nor callbacks are consulted, so the module is not called for such an element.
void ElementEvaluator::evaluate_values(EvaluatedElement& out, panel::ElementHeader* e, const EvaluatedElement* previous) {
    const bool zero = out.failure == panel::kFailZero;
    switch (e->element_type) {
        case panel::kElementNeedle: {
            auto* n = panel::as<panel::ElementNeedle>(e);
            const double v = zero ? 0.0 : finite_or_zero(source(n->source_var, n->update_cb, e));
            double deg = needle_angle(*n, v);
            if (n->max_degrees_per_tick > 0 && previous) {
                const double limit = n->max_degrees_per_tick;
                // The limit applies from the last angle shown: at 10 with a limit of 3, a target
                // of 50 gives 13. Without a previous record the needle goes straight to its
                // target.
                deg = std::clamp(deg, n->save_degrees - limit, n->save_degrees + limit);
            }
            n->save_degrees = deg;
            out.value[0] = v;
            out.needle_degrees = deg;
            break;
        }
        case panel::kElementString: {
            auto* s = panel::as<panel::ElementString>(e);
            // The module may have changed the length since the last frame, so a buffer of the host
            // is checked again before anything is written to it.
            if (auto b = buffers_.find(e); b != buffers_.end() && s->string == b->second.bytes.get()) own_buffer(*s);
            s->max_string_length = std::clamp(s->max_string_length, 0, kMaxStringLength);
            if (zero) {
                if (s->string && s->max_string_length >= 0) s->string[0] = '\0';
            } else if (s->update_cb) {
                // Every variable is refreshed for the callback to read from the element; the
                // numbers returned here are not needed.
                for (auto& var : s->source_var)
                    if (var.id) var_number(var);
                s->update_cb(e);
            } else if (s->source_var[0].id && s->string) {
                const double v = var_number(s->source_var[0]);
                // %g keeps six significant digits, so 1234567 becomes 1.23457e+06. The size
                // argument cuts longer text to the buffer.
                std::snprintf(s->string, static_cast<std::size_t>(s->max_string_length) + 1, "%g", v);
            }
            if (s->string) {
                // The search is bounded, so text without a terminator is not read past the
                // element's length.
                const std::size_t len = ::strnlen(s->string, static_cast<std::size_t>(s->max_string_length) + 1);
                out.text.assign(s->string, std::min(len, static_cast<std::size_t>(s->max_string_length)));
            }
            const int len = static_cast<int>(out.text.size());
            if (s->highlight_list && select_ != 0) {
                // The list holds triples of state, first and last character, and ends at state 0
                // or after 64 triples.
                for (const std::int32_t* h = s->highlight_list; h - s->highlight_list < 3 * 64 && h[0] != 0; h += 3) {
                    if (h[0] != select_) continue;
                    // The last character is inclusive and cut to the text: 2 to 9 in a text of 6
                    // gives start 2 and length 4.
                    const int start = h[1], last = std::min(h[2], len - 1);
                    if (start < 0 || start > last) continue;
                    out.highlights.emplace_back(start, last - start + 1);
                }
            }
            // Here the end is exclusive: 1 to 3 gives start 1 and length 2.
            if (s->sel_end > s->sel_start && s->sel_start >= 0 && s->sel_start < len)
                out.highlights.emplace_back(s->sel_start, std::min(s->sel_end, len) - s->sel_start);
            break;
        }
        case panel::kElementSlider: {
            auto* s = panel::as<panel::ElementSlider>(e);
            const double x = zero ? 0.0 : finite_or_zero(source(s->source_var_x, s->update_x_cb, e));
            const double y = zero ? 0.0 : finite_or_zero(source(s->source_var_y, s->update_y_cb, e));
            out.value[0] = x;
            out.value[1] = y;
            out.offset_x = x * s->scale_x;
            out.offset_y = y * s->scale_y;
            break;
        }
        case panel::kElementIcon: {
            auto* ic = panel::as<panel::ElementIcon>(e);
            const double v = zero ? 0.0 : finite_or_zero(source(ic->source_var, ic->update_cb, e));
            const double t = std::trunc(v);
            // Bounded before the conversion, because casting a double outside int's range is
            // undefined.
            int index = t < -1e9 ? -1 : t > 1e9 ? 1000000000 : static_cast<int>(t);
            const int count = std::max(ic->picture_count, 1);
            // With 4 pictures, a value of 7 shows picture 3 when the icon uses ranges and nothing
            // otherwise. A value of -0.5 has already been truncated to 0 and shows the first
            // picture.
            if (index < 0)
                index = -1;
            else if (index >= count)
                index = ic->switch_type == panel::kIconUsingRange ? count - 1 : -1;
            out.value[0] = v;
            out.picture_index = index;
            out.resource_id = index >= 0 ? e->resource_id + index : -1;
            if (index < 0) out.visible = false;
            break;
        }
        case panel::kElementMoving: {
            auto* m = panel::as<panel::ElementMoving>(e);
            const double x = zero ? 0.0 : finite_or_zero(source(m->source_var_x, m->update_x_cb, e));
            const double y = zero ? 0.0 : finite_or_zero(source(m->source_var_y, m->update_y_cb, e));
            out.value[0] = x;
            out.value[1] = y;
            // Each axis chooses for itself. With a range of 0 to 200, a value of 50 gives the
            // fraction 0.25; without a proper range, the value is scaled to pixels and no division
            // takes place.
            if (m->max_x > m->min_x)
                out.fraction_x = std::clamp((x - m->min_x) / (m->max_x - m->min_x), 0.0, 1.0);
            else
                out.offset_x = x * m->scale_x;
            if (m->max_y > m->min_y)
                out.fraction_y = std::clamp((y - m->min_y) / (m->max_y - m->min_y), 0.0, 1.0);
            else
                out.offset_y = y * m->scale_y;
            break;
        }
        case panel::kElementSprite: {
            auto* s = panel::as<panel::ElementSprite>(e);
            const double x = zero ? 0.0 : finite_or_zero(source(s->source_var_x, s->update_x_cb, e));
            const double y = zero ? 0.0 : finite_or_zero(source(s->source_var_y, s->update_y_cb, e));
            const double a = zero ? 0.0 : finite_or_zero(source(s->source_var_angle, s->update_angle_cb, e));
            out.value[0] = x;
            out.value[1] = y;
            out.value[2] = a;
            out.offset_x = x * s->scale_x;
            out.offset_y = y * s->scale_y;
            out.angle_degrees = a * s->scale_angle;
            break;
        }
        default:
            break;
    }
}

// The returned list belongs to the evaluator: the next evaluation of the same gauge refills it,
// and kill or clear destroys it.
const std::vector<EvaluatedElement>& ElementEvaluator::evaluate(panel::GAUGEHDR* gauge) {
    auto& frame = frames_[gauge];
    std::vector<EvaluatedElement>& before = previous_[gauge];
    // After the swap the last frame's records are in `before`, and the older vector is emptied and
    // refilled, which reuses its storage.
    before.swap(frame);
    frame.clear();
    frame.reserve(before.size());
    if (!gauge || !gauge->elements_list) return frame;
    for (int r = 0; r < kMaxChildren && gauge->elements_list[r]; ++r) {
        // Depth at which a hidden tree began (elements below it are hidden).
        int hidden_below = -1;
        walk(gauge->elements_list[r], [&](panel::ElementHeader* e, panel::ElementHeader*, int depth) {
            // In a depth-first walk, the first element no deeper than the hiding one lies outside
            // its tree. If hiding began at depth 2, elements at 3 stay hidden and the next one at
            // 2 is judged afresh.
            if (hidden_below >= 0 && depth <= hidden_below) hidden_below = -1;
            EvaluatedElement out;
            out.element = e;
            out.depth = depth;
            out.kind = static_cast<panel::ElementKind>(e->element_type);
            out.resource_id = e->resource_id;
            out.position = e->position;
            const std::uint32_t f = e->image_flags;
            out.transparent = f & panel::image::kTransparent;
            out.erase = f & panel::image::kErase;
            out.bright = f & panel::image::kBright;
            out.bilinear = f & panel::image::kBilinear;
            out.surface = f & panel::image::kCreateSurface;
            if (hidden_below < 0 && (f & panel::image::kHideTree)) hidden_below = depth;
            const bool hidden = hidden_below >= 0 || (f & panel::image::kHideSelf);
            out.failure = failures_.action_for(e->failure_systems);
            out.visible = !hidden && out.failure != panel::kFailNoDraw;
            // The same element at the same place in the last frame.
            const std::size_t index = frame.size();
            // Matched by position and address. If elements before this one were added or removed,
            // it counts as new and has no earlier state to freeze or turn from.
            const EvaluatedElement* previous = index < before.size() && before[index].element == e ? &before[index] : nullptr;
            // A record is still stored below, which keeps the positions aligned from frame to
            // frame.
            if (!out.visible) {
                // Hidden elements are neither drawn nor updated.
            } else if (out.failure == panel::kFailFreeze && previous) {
                const bool keep_visible = previous->visible;
                // The whole earlier record is kept, text and highlights included. A frozen element
                // without one is evaluated once, and that result is then held.
                out = *previous;
                out.depth = depth;
                out.failure = panel::kFailFreeze;
                out.visible = keep_visible;
            } else {
                evaluate_values(out, e, previous);
            }
            frame.push_back(std::move(out));
            return true;
        });
    }
    return frame;
}

void ElementEvaluator::take_surfaces(panel::GAUGEHDR* gauge) {
    auto it = frames_.find(gauge);
    if (it == frames_.end()) return;
    for (auto& out : it->second) {
        if (!out.surface) continue;
        auto* e = out.element;
        // The module clears the taken bit when it has drawn. Setting it again means a second call
        // without new drawing reports no update.
        out.surface_updated = !(e->image_flags & panel::image::kSurfaceTaken);
        e->image_flags |= panel::image::kSurfaceTaken;
    }
}

// Only looks the gauge up, so asking for one never evaluated adds no entry.
const std::vector<EvaluatedElement>* ElementEvaluator::last(const panel::GAUGEHDR* gauge) const {
    auto it = frames_.find(gauge);
    return it == frames_.end() ? nullptr : &it->second;
}

}  // namespace simhost
