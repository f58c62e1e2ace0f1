#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "platform/gfx/element_pictures.h"
#include "platform/gfx/gui_app.h"
#include "platform/gfx/qt_canvas.h"
#include "platform/gfx/surface.h"

namespace {

// One display-sized picture: a clipped sphere, a rotated scale of ticks and a
// few texts, at the 174 x 140 frame scaled to 348 x 280 pixels.
void BM_CanvasDisplayFrame(benchmark::State& state) {
  gfx::ensure_gui_app();
  QImage image(348, 280, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    gfx::QtCanvas c(image);
    c.clear(0xFF000000);
    c.set_smoothing(gfx::smoothing_high_quality);
    c.set_text_rendering(gfx::text_anti_alias);
    c.scale(2, 2);
    c.set_clip_ellipse({35, 18, 104, 104});
    c.intersect_clip_rect({40, 18, 94, 104});
    c.fill_rectangle({0xFF00BFFF}, {0, 0, 174, 140});
    c.reset_clip();
    c.translate(87, 70);
    for (int i = 0; i < 36; ++i) {
      c.draw_line({0xFFFFFFFF, 1}, {0, -45}, {0, -50});
      c.rotate(10);
    }
    c.reset_transform();
    c.scale(2, 2);
    for (int i = 0; i < 8; ++i)
      c.draw_string("FL 250", {"Arial", 7, 0}, {10.f, 10.f + 12 * i}, {}, {0xFF32CD32});
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_CanvasDisplayFrame);

// The CDU frame's face stretch onto a back buffer of the design size.
void BM_SurfaceStretchFace(benchmark::State& state) {
  gfx::ensure_gui_app();
  gfx::DrawDevice dev;
  std::shared_ptr<gfx::Surface> face, back;
  dev.create_surface(508, 768, gfx::Memory::system, face);
  dev.create_surface(381, 576, gfx::Memory::system, back);
  for (auto _ : state) benchmark::DoNotOptimize(back->blt(back->rect(), *face, face->rect()));
}
BENCHMARK(BM_SurfaceStretchFace);

// One page text measured and drawn, as every CDU line is.
void BM_SurfaceText(benchmark::State& state) {
  gfx::ensure_gui_app();
  gfx::DrawDevice dev;
  std::shared_ptr<gfx::Surface> back;
  dev.create_surface(508, 768, gfx::Memory::system, back);
  back->set_font({"Arial", 14});
  for (auto _ : state) {
    const auto e = gfx::measure_text({"Arial", 14}, "KLAX/24R     1200");
    benchmark::DoNotOptimize(back->draw_text(60, 95 - e.height / 2, "KLAX/24R     1200"));
  }
}
BENCHMARK(BM_SurfaceText);

// One panel frame of a host: a full background, forty keyed lamps and ten
// needles, by day (argument 0), at night (1) and at night with the panel
// lights on, the legends lit (2).
void BM_PanelElements(benchmark::State& state) {
  const double night = state.range(0) > 0 ? 0.8 : 0.0;
  const bool panel_lights = state.range(0) == 2;
  gfx::ensure_gui_app();
  QImage frame(1152, 864, QImage::Format_ARGB32_Premultiplied);
  const QImage face = gfx::make_stand_in({gfx::StandIn::face, QSize(1152, 864), 0, 1, false, "MAIN"});
  const QImage lamp = gfx::key_out_black(gfx::make_stand_in({gfx::StandIn::lamp, QSize(40, 20), 1, 2, false, "LAMP"}));
  const QImage needle = gfx::make_stand_in({gfx::StandIn::needle, QSize(50, 4), 0, 1, false, ""});
  for (auto _ : state) {
    QPainter p(&frame);
    gfx::draw_picture(p, face, {0, 0}, 0, night, panel_lights);
    for (int i = 0; i < 40; ++i)
      gfx::draw_picture(p, lamp, {20.0 + 25 * i, 400}, gfx::picture_transparent, night, panel_lights);
    for (int i = 0; i < 10; ++i)
      gfx::draw_needle(p, needle, {100.0 + 100 * i, 200}, {0, 2}, 7.0 * i, gfx::picture_bilinear, night, panel_lights);
    p.end();
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_PanelElements)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
