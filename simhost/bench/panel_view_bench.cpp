// Drawing a panel window: the test module's element gauge placed forty
// times in a 1152 x 864 window (about 400 elements), with shipped pictures
// and with stand-ins, and taking up the drawing surfaces after a frame.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gfx/gui_app.h"
#include "platform/winsys/namespace.h"
#include "simhost/panel_view.h"

namespace {

// Eight columns 144 apart fill the 1152 width, and 40 gauges make five rows 160 apart. Gauge 13
// lands in column 5 of row 1, at 720,160.
std::string panel_text() {
    std::string text = "[Window00]\nident=0\nsize=1152,864\nvisible=1\n";
    for (int i = 0; i < 40; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "gauge%02d=testgauges!TELM, %d,%d,144\n", i, (i % 8) * 144, (i / 8) * 160);
        text += line;
    }
    return text;
}

// Member order matters: the host's options hold a sizer made by the pictures, so the pictures are
// declared first and destroyed after the host.
struct Bench {
    std::filesystem::path dir;
    std::unique_ptr<simhost::PanelPictures> pictures;
    std::unique_ptr<simhost::Host> host;
    std::unique_ptr<simhost::PanelView> view;

    explicit Bench(bool shipped) {
        gfx::ensure_gui_app();
        // The process id in the namespace and the directory name keeps two runs at the same time
        // from sharing blocks or files.
        ws::setNamespace("panel-view-bench" + std::to_string(::getpid()));
        dir = std::filesystem::temp_directory_path() / ("panel-view-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        if (shipped) {
            // Each picture is saved under its resource id, such as 1010.bmp. Without the shipped
            // set the directory stays empty.
            const std::pair<int, QSize> files[] = {{1010, {120, 100}}, {1030, {40, 4}}, {1050, {10, 10}}, {1051, {10, 10}},
                                                   {1052, {10, 10}},   {1040, {12, 20}}, {1060, {16, 176}}, {1070, {32, 32}}};
            for (const auto& [id, size] : files) {
                QImage img(size, QImage::Format_RGB32);
                // The remainder keeps the red channel within 0..255: id 1070 gives 70.
                img.fill(QColor(id % 200, 90, 120));
                img.save(QString::fromStdString((dir / (std::to_string(id) + ".bmp")).string()), "BMP");
            }
        }
        pictures = std::make_unique<simhost::PanelPictures>(dir);
        simhost::HostOptions o;
        o.module = SIMHOST_TEST_MODULE;
        o.panel = simhost::parse_panel_config(panel_text());
        o.picture_size = pictures->sizer();
        // Copied before the options are moved into the host, because the view needs the
        // configuration too.
        const simhost::PanelConfig config = o.panel;
        host = std::make_unique<simhost::Host>(std::move(o));
        pictures->use_gauges([h = host.get()] { return h->module().gauges(); });
        view = std::make_unique<simhost::PanelView>(*host, config, *pictures);
        host->start();
        // One frame runs here so that loading and the first frame stay outside the timed loops.
        host->run_frames(1);
    }
    // The view refers to the host and the pictures, so it goes first. The directory is removed
    // only once the host has stopped.
    ~Bench() {
        view.reset();
        host->stop();
        std::filesystem::remove_all(dir);
    }
};

void BM_RenderWindow(benchmark::State& state) {
    Bench b(state.range(0) != 0);
    for (auto _ : state) {
        QImage img = b.view->render(0);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_RenderWindow)->Arg(1)->Arg(0)->ArgName("shipped")->Unit(benchmark::kMillisecond);

void BM_FrameAndSurfaces(benchmark::State& state) {
    Bench b(true);
    for (auto _ : state) {
        b.host->frame();
        b.view->take_surfaces();
    }
}
BENCHMARK(BM_FrameAndSurfaces)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
