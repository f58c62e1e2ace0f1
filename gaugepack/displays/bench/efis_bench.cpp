// The glass displays drawn with QPainter at twice the reference frame: the
// primary flight display with every annunciation, the composite, and the
// advisory display at twice its frame.
#include <benchmark/benchmark.h>

#include <QImage>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/tests/silent_sim.h"
#include "gaugepack/displays/adu.h"
#include "gaugepack/displays/efis_frame.h"
#include "gaugepack/displays/efis_pictures.h"
#include "platform/gfx/gui_app.h"
#include "platform/gfx/qt_canvas.h"

namespace {

// Every annunciation on: ILS with both pointers, flight director bars,
// decision-height alert, middle marker, the fast/slow band, both mode texts.
class BusySim final : public gp::test::SilentSim {
 public:
  double lookup_var(int token) override {
    switch (token) {
      case 24: return 0x11010;           // ILS
      case 40: return 60;                // localizer deviation
      case 41: return 80;                // glide slope
      case 44: return 1;                 // localizer
      case 49: return 1;                 // signal
      case 61: return 130;               // IAS
      case 116: return 120;              // reference speed: band at e = 10
      case 73: return 50;                // 164 ft above ground
      case 74: return 2000;
      case 78: return -3;
      case 80: return 12;
      case 81: return 123.4;
      case 103: return 1;
      case 109: return 2100;
      case 354: return 2;
      case 792: return 1;
      case 793: return 2;
      case 794: return -5;
      default: return 0;
    }
  }
};

struct Setup {
  BusySim sim;
  Setup() {
    gfx::ensure_gui_app();
    gp::set_sim(&sim);
    gp::state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
    gp::state.ATR_MSYS_APLT_HMODE = 3;
    gp::state.ATR_MSYS_APLT_VMODE = 4;
    gp::state.ATR_MSYS_DH = 200;
    gp::state.ATR_MSYS_ALT_SEL = 2100;
  }
};

void draw_display(benchmark::State& st, int other_dim) {
  static Setup setup;
  QImage image(348, 280, QImage::Format_ARGB32_Premultiplied);
  panel::ElementHeader element{};
  element.image_data = {348, 280, nullptr};
  gp::DisplayUnit unit;
  unit.image_element = &element;
  unit.other_dim = other_dim;
  for (auto _ : st) {
    gfx::QtCanvas canvas(image);  // one canvas per draw, as the gauges do
    gp::efis_draw_on(unit, canvas);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_PrimaryFlightDisplay(benchmark::State& st) { draw_display(st, 100); }
void BM_CompositeDisplay(benchmark::State& st) { draw_display(st, 10); }

void BM_AdvisoryDisplay(benchmark::State& st) {
  static Setup setup;
  QImage image(240, 106, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : st) {
    gp::state.ATR_MSYS_APLT_VMODE = 4;
    gfx::QtCanvas canvas(image);
    gp::adu_draw_on(canvas, 240, 106);
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(BM_PrimaryFlightDisplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompositeDisplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvisoryDisplay)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
