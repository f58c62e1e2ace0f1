// Element evaluation of a panel-sized tree (the size of the whole gauge
// module: 763 elements in chains of 10) and variable look-ups.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/panel/panel.h"
#include "platform/winsys/namespace.h"
#include "simhost/elements.h"
#include "simhost/host.h"
#include "simhost/variables.h"

namespace {

double cb(panel::ElementHeader*) { return 3.0; }
double text_cb(panel::ElementHeader* e) {
    auto* s = panel::as<panel::ElementString>(e);
    std::snprintf(s->string, static_cast<std::size_t>(s->max_string_length) + 1, "%04d", 1234);
    return 0;
}

struct Panel {
    std::vector<std::unique_ptr<panel::ElementNeedle>> needles;
    std::vector<std::unique_ptr<panel::ElementIcon>> icons;
    std::vector<std::unique_ptr<panel::ElementString>> strings;
    std::vector<std::unique_ptr<panel::ElementHeader*[]>> links;
    std::vector<std::unique_ptr<panel::GAUGEHDR>> gauges;
    std::vector<std::unique_ptr<panel::ElementHeader*[]>> roots;
    panel::NonlinearityEntry table[3] = {{.pt = {50, 10}, .value = 0}, {.pt = {90, 50}, .value = 100}, {.pt = {50, 90}, .value = 200}};

    panel::ElementHeader* make(int i) {
        switch (i % 4) {
            case 0: {
                auto n = std::make_unique<panel::ElementNeedle>();
                n->header.element_type = panel::kElementNeedle;
                n->header.position = {50, 50};
                n->source_var.id = 74;
                n->nonlinearity = table;
                n->nonlinearity_count = 3;
                needles.push_back(std::move(n));
                return &needles.back()->header;
            }
            case 1: {
                auto s = std::make_unique<panel::ElementString>();
                s->header.element_type = panel::kElementString;
                s->update_cb = text_cb;
                s->max_string_length = 4;
                strings.push_back(std::move(s));
                return &strings.back()->header;
            }
            default: {
                auto ic = std::make_unique<panel::ElementIcon>();
                ic->header.element_type = panel::kElementIcon;
                ic->header.resource_id = 2000;
                ic->update_cb = cb;
                ic->picture_count = 4;
                icons.push_back(std::move(ic));
                return &icons.back()->header;
            }
        }
    }

    explicit Panel(int elements) {
        for (int g = 0; g * 10 < elements; ++g) {
            panel::ElementHeader* prev = nullptr;
            panel::ElementHeader* first = nullptr;
            for (int i = 0; i < 10 && g * 10 + i < elements; ++i) {
                panel::ElementHeader* e = make(g * 10 + i);
                if (prev) {
                    links.push_back(std::make_unique<panel::ElementHeader*[]>(2));
                    links.back()[0] = e;
                    prev->next_element = links.back().get();
                } else {
                    first = e;
                }
                prev = e;
            }
            roots.push_back(std::make_unique<panel::ElementHeader*[]>(2));
            roots.back()[0] = first;
            auto gh = std::make_unique<panel::GAUGEHDR>();
            gh->elements_list = roots.back().get();
            gauges.push_back(std::move(gh));
        }
    }
};

void BM_EvaluatePanel(benchmark::State& state) {
    simhost::Variables vars;
    simhost::Failures failures;
    simhost::ElementEvaluator ev(vars, failures);
    Panel p(static_cast<int>(state.range(0)));
    for (auto& g : p.gauges) ev.install(g.get(), {});
    double alt = 0;
    for (auto _ : state) {
        vars.set(74, alt += 1.0);
        for (auto& g : p.gauges) benchmark::DoNotOptimize(ev.evaluate(g.get()).size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvaluatePanel)->Arg(763);

void BM_LookupVar(benchmark::State& state) {
    simhost::Variables vars;
    vars.set(74, 1000);
    panel::MODULE_VAR v{};
    v.id = 74;
    for (auto _ : state) {
        vars.lookup(&v);
        benchmark::DoNotOptimize(v.var_value.n);
    }
}
BENCHMARK(BM_LookupVar);

#ifdef SIMHOST_TEST_MODULE
// One whole frame of the host over the test module: services, evaluation,
// surfaces.
void BM_HostFrame(benchmark::State& state) {
    ws::setNamespace("simhost-bench");
    ::setenv("TESTMOD_QUIET", "1", 1);
    simhost::HostOptions o;
    o.module = SIMHOST_TEST_MODULE;
    o.panel = simhost::parse_panel_config(
        "[Window00]\nident=0\ngauge00=t!TSYS,0,0\ngauge01=t!TSND,0,0\ngauge02=t!TELM,0,0,240\ngauge03=t!TREG,0,0\n");
    simhost::Host host(std::move(o));
    if (!host.start()) {
        state.SkipWithError("module not loaded");
        return;
    }
    for (auto _ : state) host.frame();
    host.stop();
}
BENCHMARK(BM_HostFrame);
#endif

}  // namespace

BENCHMARK_MAIN();
