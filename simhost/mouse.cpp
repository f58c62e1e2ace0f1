/*
 * Answers point queries on a gauge's flat list of nested mouse records. A single walker turns
 * relative boxes into absolute ones and passes the records to a callback, which ends the walk by
 * returning false. The queries differ in what their callbacks keep, and the hits they return point
 * into the gauge's own list.
 */
#include "simhost/mouse.h"

#include <vector>

#include "platform/panel/tooltip.h"

namespace simhost {

namespace {

// Ends the walk when no end record turns up within this many entries.
constexpr int kMaxRecords = 10000;
// The stack's first entry is the gauge itself, so 63 areas can be open inside it.
constexpr int kMaxNesting = 64;

// The right and bottom edges are exclusive: x=10, w=5 takes 10 up to but not including 15, so
// touching boxes never share a point. A height of 0 leaves the bottom open.
bool contains(const panel::Pixbox& b, double x, double y) {
    return x >= b.x && y >= b.y && x < b.x + b.w && (b.h == 0 || y < b.y + b.h);
}

// Walks the list keeping the stack of enclosing areas; visit(record, box,
// depth) gets every area and hot spot with its absolute box.
template <class Visit>
void walk(panel::GAUGEHDR& gauge, GaugeExtent extent, Visit visit) {
    if (!gauge.mouse_rect) return;
    std::vector<panel::Pixbox> areas{{0, 0, extent.width, extent.height}};
    for (int i = 0; i < kMaxRecords; ++i) {
        panel::MOUSERECT& r = gauge.mouse_rect[i];
        if (r.rect_type == panel::kMouseEnd) return;
        // Refers into the vector, so `box` must be complete before push_back can move the
        // elements.
        const panel::Pixbox& outer = areas.back();
        panel::Pixbox box = r.relative_box;
        if (box.w == 0 && box.h == 0) {
            box = outer;
        } else {
            // An area at 100,50 holding a spot at 10,5 puts that spot at 110,55. Nothing is
            // clipped to the outer box.
            box.x += outer.x;
            box.y += outer.y;
        }
        switch (r.rect_type) {
            case panel::kMouseParent:
                if (areas.size() >= kMaxNesting) return;
                areas.push_back(box);
                // Visited after the push, so an area's depth is its own stack index: 1 for an
                // outermost area, 0 being the gauge.
                if (!visit(r, box, i, static_cast<int>(areas.size()) - 1)) return;
                break;
            case panel::kMouseChild:
                if (!visit(r, box, i, static_cast<int>(areas.size()))) return;
                break;
            case panel::kMouseTooltip:
                // A tooltip record belongs to the area around it and gets that area's box and
                // depth.
                if (!visit(r, areas.back(), i, static_cast<int>(areas.size()) - 1)) return;
                break;
            case panel::kMouseEndParent:
                // A surplus end record must not remove the gauge's own entry, since areas.back()
                // needs one.
                if (areas.size() > 1) areas.pop_back();
                break;
            default:
                return;  // an unknown kind ends a damaged list
        }
    }
}

}  // namespace

std::optional<MouseHit> hit_test(panel::GAUGEHDR& gauge, GaugeExtent extent, double gx, double gy, std::uint32_t wanted) {
    std::optional<MouseHit> hit;
    walk(gauge, extent, [&](panel::MOUSERECT& r, const panel::Pixbox& box, int index, int) {
        if (r.rect_type == panel::kMouseChild && (r.mouse_flags & wanted) && contains(box, gx, gy)) {
            hit = MouseHit{&r, box, index};
            return false;
        }
        return true;
    });
    return hit;
}

std::vector<MouseHit> hot_spots(panel::GAUGEHDR& gauge, GaugeExtent extent) {
    std::vector<MouseHit> out;
    walk(gauge, extent, [&](panel::MOUSERECT& r, const panel::Pixbox& box, int index, int) {
        if (r.rect_type == panel::kMouseChild && r.mouse_function.function != nullptr) out.push_back({&r, box, index});
        return true;
    });
    return out;
}

TooltipAt tooltip_at(panel::GAUGEHDR& gauge, GaugeExtent extent, double gx, double gy, Variables& vars) {
    TooltipAt out;
    const panel::MOUSERECT* tooltip = nullptr;
    int tooltip_depth = -1;
    int help_depth = -1;
    // Depth of the innermost open area that contains the point, tracked as
    // the walk opens areas.
    std::vector<bool> inside{true};
    walk(gauge, extent, [&](panel::MOUSERECT& r, const panel::Pixbox& box, int, int depth) {
        if (r.rect_type == panel::kMouseParent) {
            // Cuts off flags left by deeper areas that have closed since.
            inside.resize(static_cast<std::size_t>(depth) + 1);
            // Counts as inside only if all enclosing areas contain the point too.
            inside[static_cast<std::size_t>(depth)] = inside[static_cast<std::size_t>(depth) - 1] && contains(box, gx, gy);
            if (inside[static_cast<std::size_t>(depth)] && r.help_id != 0 && depth >= help_depth) {
                out.help_id = r.help_id;
                help_depth = depth;
            }
        } else if (r.rect_type == panel::kMouseTooltip) {
            const auto d = static_cast<std::size_t>(depth);
            // With >=, the later of two overlapping areas at equal depth wins, while a shallower
            // one never replaces a deeper one.
            if (d < inside.size() && inside[d] && depth >= tooltip_depth) {
                tooltip = &r;
                tooltip_depth = depth;
            }
        } else if (r.rect_type == panel::kMouseChild && out.cursor == panel::kCursorNone && contains(box, gx, gy)) {
            out.cursor = r.cursor;
        }
        return true;
    });
    if (tooltip && tooltip->mouse_function.text) {
        panel::TooltipValue values[2];
        // For a tooltip, event_id holds the argument count; 5 is cut to the 2 slots of `values`.
        const std::uint32_t argc = tooltip->event_id > 2 ? 2 : tooltip->event_id;
        for (std::uint32_t a = 0; a < argc && tooltip->arg; ++a) {
            const panel::MouseArg& arg = tooltip->arg[a];
            double v = 0.0;
            if (arg.source_var.id != 0) {
                panel::MODULE_VAR var{};
                var.id = arg.source_var.id;
                vars.lookup(&var);
                v = (var.var_type == panel::kVarFloat64 ? var.var_value.n : static_cast<double>(panel::low32(var))) * arg.scale;
            }
            // Runs on the scaled number: 2.0 with scale 0.5 arrives as 1.0. Without a source
            // variable it gets 0.
            if (arg.numeric_callback) v = arg.numeric_callback(v);
            values[a].number = v;
            values[a].text = arg.string_callback ? arg.string_callback(v) : nullptr;
        }
        out.text = panel::format_tooltip(tooltip->mouse_function.text, std::span(values, argc));
    }
    return out;
}

}  // namespace simhost
