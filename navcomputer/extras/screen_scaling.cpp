/*
 * Finds the screen's dpi and multiplies a form's measures by 96 / dpi, so that turning twips into
 * pixels at that dpi gives the size the form has at 96 dpi. The dpi and the ratio are shared
 * globals: fix_form_fonts() refreshes them, and twips_to_screen_pixels() reads the dpi, so a form
 * is scaled before its pixels are worked out.
 */
#include "navcomputer/extras/screen_scaling.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace nc::extras {

std::int32_t screen_dpi = 96;
float dpi_ratio = 1.0f;

namespace {

std::int32_t primary_screen_dpi() {
  // Without a GUI application there is no screen to ask, and the 96 returned leaves forms at their
  // designed size.
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::primaryScreen()
                              : nullptr;
  if (!screen) return 96;
  const double dpi = screen->logicalDotsPerInchX();
  return dpi > 0 ? static_cast<std::int32_t>(std::lround(dpi)) : 96;
}

void scale(std::optional<double>& v, double r) {
  if (v) *v *= r;
}

}  // namespace

std::function<std::int32_t()>& dpi_source() {
  static std::function<std::int32_t()> source = primary_screen_dpi;
  return source;
}

bool is_small_fonts() {
  screen_dpi = dpi_source() ? dpi_source()() : 96;
  return screen_dpi == 96;
}

void fix_form_fonts(FormLayout& form) {
  const std::int32_t dpi = is_small_fonts() ? 96 : screen_dpi;
  if (dpi <= 0) return;  // a screen that reports nothing: keep the design
  dpi_ratio = 96.0f / static_cast<float>(dpi);
  const double r = dpi_ratio;
  if (dpi_ratio != 1.0f) {
    form.height *= r;
    form.width *= r;
  }
  for (FormControl& c : form.controls) {
    scale(c.font_size, r);
    if (c.kind == ControlKind::list_box && c.integral_height) c.integral_height = false;
    scale(c.width, r);
    scale(c.height, r);
    scale(c.top, r);
    scale(c.left, r);
    if (c.kind == ControlKind::picture_box) {
      scale(c.scale_height, r);
      scale(c.scale_width, r);
    }
  }
}

// At 96 dpi 15 twips make a pixel, so 4800 give 320.
int twips_to_screen_pixels(double twips) { return static_cast<int>(std::lround(twips * screen_dpi / 1440.0)); }

}  // namespace nc::extras
