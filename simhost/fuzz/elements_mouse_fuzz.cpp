// Damaged gauge records: element chains of any kind with any flags, values,
// needle tables and failure lists, and mouse lists with any kinds and boxes,
// evaluated and hit-tested.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/panel/panel.h"
#include "simhost/elements.h"
#include "simhost/mouse.h"
#include "simhost/variables.h"

namespace {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    template <class T>
    T get() {
        T v{};
        const std::size_t k = n < sizeof(T) ? n : sizeof(T);
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

double value_cb(panel::ElementHeader* e) { return static_cast<double>(e->resource_id) * 1e300; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader r{data, size};
    simhost::Variables vars;
    simhost::Failures failures;
    for (int f = 0; f < 4; ++f) failures.set(r.get<std::uint8_t>() % 32, true);
    vars.set(r.get<std::uint16_t>() % 1100, r.get<double>());

    constexpr int kCount = 8;
    std::vector<panel::ElementNeedle> needles(kCount);  // the largest-but-string kinds share one record shape
    std::vector<panel::ElementString> strings(kCount);
    std::vector<panel::ElementHeader*> links(2 * kCount, nullptr);
    std::vector<panel::NonlinearityEntry> table(4);
    for (auto& t : table) {
        t.pt = {r.get<std::int8_t>(), r.get<std::int8_t>()};
        t.value = r.get<double>();
    }
    static const panel::FailureRecord fails[] = {{1, 3, 0}, {2, 2, 0}, {3, 1, 0}, {4, 7, 0}, {}};
    std::vector<panel::ElementHeader*> chain;
    for (int i = 0; i < kCount; ++i) {
        const int kind = r.get<std::uint8_t>() % 8;
        panel::ElementHeader* e;
        if (kind == panel::kElementString) {
            auto& s = strings[static_cast<std::size_t>(i)];
            s.max_string_length = r.get<std::int8_t>();
            s.source_var[0].id = r.get<std::uint16_t>() % 1100;
            e = &s.header;
        } else {
            auto& nd = needles[static_cast<std::size_t>(i)];
            // Only needles read past the shared fields.
            if (kind == panel::kElementNeedle) {
                nd.nonlinearity = table.data();
                nd.nonlinearity_count = r.get<std::uint8_t>() % 5;
                nd.max_degrees_per_tick = r.get<double>();
            }
            nd.source_var.id = r.get<std::uint16_t>() % 1100;
            if (r.get<std::uint8_t>() & 1) nd.update_cb = value_cb;
            e = &nd.header;
        }
        // Kinds that are not needles or strings would read other records:
        // keep them to the kinds whose record this is.
        e->element_type = kind == panel::kElementString ? panel::kElementString : (kind == panel::kElementNeedle ? panel::kElementNeedle : kind == 0 ? 0 : 7);
        e->resource_id = r.get<std::int16_t>();
        e->image_flags = r.get<std::uint32_t>();
        e->failure_systems = (r.get<std::uint8_t>() & 1) ? fails : nullptr;
        e->position = {r.get<std::int8_t>(), r.get<std::int8_t>()};
        chain.push_back(e);
    }
    for (int i = 0; i + 1 < kCount; ++i) {
        links[static_cast<std::size_t>(2 * i)] = chain[static_cast<std::size_t>(r.get<std::uint8_t>() % kCount)];  // loops allowed
        chain[static_cast<std::size_t>(i)]->next_element = &links[static_cast<std::size_t>(2 * i)];
    }
    panel::ElementHeader* roots[] = {chain[0], nullptr};

    std::vector<panel::MOUSERECT> rects(12);
    for (auto& m : rects) {
        m.rect_type = r.get<std::uint8_t>() % 6;
        m.relative_box = {r.get<std::int8_t>(), r.get<std::int8_t>(), r.get<std::int8_t>(), r.get<std::int8_t>()};
        m.mouse_flags = r.get<std::uint32_t>();
        m.event_id = r.get<std::uint8_t>() % 4;
        m.mouse_function = panel::MouseFunctionSlot(m.rect_type == panel::kMouseTooltip ? static_cast<const char*>("x %1!.1f! %2!s!") : nullptr);
        m.arg = nullptr;
    }
    rects.back() = panel::mouse_end();

    panel::GAUGEHDR g;
    g.gauge_name = "FUZZ";
    g.elements_list = roots;
    g.mouse_rect = rects.data();
    g.size_x_mm = r.get<std::uint8_t>();
    simhost::ElementEvaluator ev(vars, failures);
    ev.install(&g, {});
    for (int f = 0; f < 3; ++f) {
        ev.evaluate(&g);
        ev.take_surfaces(&g);
    }
    ev.kill(&g);
    const simhost::GaugeExtent extent{static_cast<int>(g.size_x_mm), r.get<std::uint8_t>()};
    const double x = r.get<std::int8_t>(), y = r.get<std::int8_t>();
    (void)simhost::hit_test(g, extent, x, y, r.get<std::uint32_t>());
    (void)simhost::tooltip_at(g, extent, x, y, vars);
    return 0;
}
