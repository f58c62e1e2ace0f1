// A CDU ready to draw headless: the shipped pictures generated once into a
// temporary program folder, a picture in memory and the frame's globals at
// their start values.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "content/cdu/cdu_face_art.h"
#include "content/cdu/cdu_face_layout.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/tests/cdu_program_folder.h"
#include "platform/gfx/gui_app.h"
#include "sharedblocks/panel.h"

namespace nc::test {

// The generated program folder, made once per test program.
inline const std::filesystem::path& cdu_program_folder() {
  const GeneratedCduFolder& folder = generated_cdu_folder();
  if (!folder.error.empty()) ADD_FAILURE() << folder.error;
  return folder.dir;
}

inline void set_power(bool on) {
  g_read.panel.set(blocks::panel::fmc_power_a, on ? 1 : 0);
  g_read.panel.set(blocks::panel::fmc_power_b, 0);
}

inline void reset_cdu_globals(float scale = 1.0f) {
  g_cdu = {};
  g_frame = {};
  g_fmc = {};
  g_flags = {};
  g_read = {};
  g_settings = {};
  g_settings.ImageFolder = "ATR";
  g_settings.cdu_intensity = 255;
  g_settings.window_scale = scale;
  g_frame.knob_drawn = 1;
  g_frame.current_page = 10;
  cdu_services() = {};
  set_power(true);
}

// A complete CDU of a given height (the width keeps the face's shape).
struct Cdu {
  explicit Cdu(int height = 768, std::filesystem::path folder = cdu_program_folder())
      : picture(static_cast<int>(std::lround(height * 508.0 / 768.0)), height), images(std::move(folder)),
        renderer(images, text, picture) {
    reset_cdu_globals(static_cast<float>(height / 768.0));
    text.setup_fonts();
    text.init_line_positions();
    images.init(picture.inner_width(), picture.inner_height());
    text.set_target(images.back_buffer.get());
    set_cdu_text(&text);
    set_active_cdu(&images, &text, &renderer);
  }
  ~Cdu() {
    set_active_cdu(nullptr, nullptr, nullptr);
    set_cdu_text(nullptr);
    register_page_routine("draw_ident_page", {});
  }

  // The last text recorded at a line position (`x`, when given, moves it to
  // another column); null when there is none.
  const TextItem* item_at(int position, int x = -1) const {
    LinePosition p = text.position(position);
    if (x >= 0) p.x = static_cast<std::int16_t>(x);
    const auto& texts = text.texts();
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
      if (it->x == p.x && it->y == p.y) return &*it;
    return nullptr;
  }
  // Its text, or "<none>".
  std::string text_at(int position, int x = -1) const {
    const TextItem* t = item_at(position, x);
    return t ? t->text : "<none>";
  }

  // The colour of a picture pixel at a design point.
  QRgb at(double x, double y) const {
    const double s = g_settings.window_scale;
    return picture.image().pixel(static_cast<int>(x * s), static_cast<int>(y * s));
  }
  // Whether any picture pixel inside a design rectangle is green text.
  bool has_text(double x1, double y1, double x2, double y2) const {
    const double s = g_settings.window_scale;
    for (int y = int(y1 * s); y < int(y2 * s); ++y)
      for (int x = int(x1 * s); x < int(x2 * s); ++x)
        if (qGreen(picture.image().pixel(x, y)) > 100 && qRed(picture.image().pixel(x, y)) < 60) return true;
    return false;
  }

  ImagePicture picture;
  CduImages images;
  CduText text;
  CduRenderer renderer;
};

}  // namespace nc::test
