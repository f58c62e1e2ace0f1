// One live map drawing at the window's picture size: 99 route points, five
// holds and three FIX INFO rows, as the one-second timer repeats it.  Also
// the route view of the same route.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "navcomputer/extras/map_window.h"
#include "navcomputer/extras/tests/map_fixture.h"

namespace {

void ensure_app() {
  static int argc = 1;
  static char name[] = "map_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

void draw_map(benchmark::State& state, nc::MapMode mode) {
  ensure_app();
  nc::test::MapRoute route;
  // 97 waypoints between origin and destination: 99 points, the block full.
  nc::test::build_map_fixture(route, {.waypoints = 97, .holds = 5, .fix_rows = 3});
  nc::test::FakeMapLink gauge;
  const int size = nc::kMapPictureSizeTwips / 15 - 2 * nc::kMapPictureBorder;
  nc::ImageMapCanvas canvas(size, size, QColor(240, 240, 240));
  nc::MapView view(canvas, gauge.link());
  view.fit_view();
  view.set_selected(view.route_items()[40]);
  for (auto _ : state) {
    view.draw(mode, false);
    benchmark::DoNotOptimize(canvas.image().constBits());
  }
  nc::test::clear_map_fixture();
}

void map_live_drawing(benchmark::State& state) { draw_map(state, nc::MapMode::Live); }
void map_route_drawing(benchmark::State& state) { draw_map(state, nc::MapMode::Route); }
BENCHMARK(map_live_drawing)->Unit(benchmark::kMicrosecond);
BENCHMARK(map_route_drawing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
