// One chart frame (99 route points, a 100-point procedure, the north arrow
// and the label) on an image surface at the design size and at twice it; and
// loading and styling the largest help file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>
#include <QWidget>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "navcomputer/extras/chart_symbols.h"
#include "navcomputer/extras/help_box.h"
#include "navcomputer/extras/rtf_reader.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/core/fmc_state.h"

namespace {

// A made-up route from EDDH to EDDF. The points run along a straight line that would reach the
// destination's 50.0, 8.5 at index 100.
struct Route : nc::ExportSources {
  std::int32_t point_count() const override { return 100; }
  nc::RouteEndExport origin() const override { return {"EDDH", 53.6f, 10.0f, 0}; }
  nc::RouteEndExport destination() const override { return {"EDDF", 50.0f, 8.5f, 0}; }
  nc::RoutePointExport point(std::int32_t i) const override {
    nc::RoutePointExport p;
    static const char* types[] = {"VOR", "ISC", "NDB", "FIX"};
    p.ident = "WPT" + std::to_string(i);
    p.type = types[i % 4];
    p.lat = 53.6f - 0.036f * static_cast<float>(i);
    // The sine swings each point up to 0.2 degrees east or west of the line, so the legs change
    // direction instead of lying on one another.
    p.lon = 10.0f - 0.015f * static_cast<float>(i) + 0.2f * std::sin(static_cast<float>(i));
    p.kind = "M", p.alt1 = 5000, p.alt2 = 12000;
    return p;
  }
};

// Everything before the state loop is preparation and is not timed; the loop times making the
// picture object and drawing the chart.
void chart_frame(benchmark::State& state) {
  // QApplication keeps references to argc and argv for its whole life, so they are static. The
  // application is made once, by whichever benchmark runs first, and later runs find it.
  static int argc = 1;
  static char name[] = "extras_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  static Route route;
  nc::set_export_sources(&route);
  nc::ChartProcedure p;
  p.point_count = 100;
  for (int j = 0; j < 100; ++j) {
    static const char* idents[] = {"AB", "CDE", "FGHIJ"};
    p.points[static_cast<std::size_t>(j)].ident = idents[j % 3];
    p.points[static_cast<std::size_t>(j)].lat = 53.6f + 0.01f * static_cast<float>(j);
    p.points[static_cast<std::size_t>(j)].lon = 10.0f + 0.3f * std::cos(0.1f * static_cast<float>(j));
  }
  // One procedure in the list, with count 1 and index 0 to match. Its points step north by 0.01
  // degrees while the cosine bends the longitude.
  nc::g_chart_procedures = {p};
  nc::g_cdu.chart_count = 1;
  nc::g_cdu.chart_index = 0;
  nc::g_chart_pick_list = 1;
  nc::g_chart_pick_index = 7;
  nc::g_fmc.trans_alt = 10000;
  nc::install_chart_symbols();
  // The argument is 1 or 2, giving a surface of 508 x 768 or 1016 x 1536.
  const double scale = static_cast<double>(state.range(0));
  gfx::DrawDevice device;
  std::shared_ptr<gfx::Surface> surface;
  device.create_surface(static_cast<int>(508 * scale), static_cast<int>(768 * scale), gfx::Memory::system, surface);
  const auto px = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
  const gfx::Rect area{px(nc::kChartLeft), px(nc::kChartTop), px(nc::kChartLeft + nc::kChartSize),
                       px(nc::kChartTop + nc::kChartSize)};
  for (auto _ : state) {
    nc::SurfaceChartPicture pic(*surface, area, nc::kChartBackground);
    nc::draw_procedure_chart(pic);
    benchmark::DoNotOptimize(surface.get());
  }
  // Takes the route out of the global export sources, so code run later does not read this
  // benchmark's points.
  nc::set_export_sources(nullptr);
}
BENCHMARK(chart_frame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void help_file_load(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "extras_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  const std::filesystem::path file = HELP_FOLDER "/General.rtf";
  // The largest generated file; General is the longest text.
  std::filesystem::path largest = file;
  // Only a strictly larger file replaces General.rtf. A missing folder or General.rtf throws here,
  // before any timing.
  for (const auto& e : std::filesystem::directory_iterator(HELP_FOLDER))
    if (e.file_size() > std::filesystem::file_size(largest)) largest = e.path();
  QWidget face;
  face.resize(508, 768);
  // Declared after its face, so it is destroyed before it.
  nc::HelpBox box(&face);
  for (auto _ : state) {
    // A fresh document for each pass, because set_document is given the last one by move. Reading,
    // handing over and styling are all inside the timed loop.
    nc::RtfDocument doc;
    nc::read_rtf_file(largest.string(), doc);
    box.set_document(std::move(doc));
    box.place_and_style(1.0, 255);
  }
}
BENCHMARK(help_file_load)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
