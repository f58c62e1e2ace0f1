/*
 * Holds plain pointers to the active CDU's pictures, text record and renderer, and passes each
 * call on to the one it needs. set_active_cdu replaces the three together and takes no ownership,
 * so its caller must clear them before those objects are destroyed.
 */
#include "navcomputer/cdu/cdu_frame.h"

#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/frame_globals.h"

namespace nc {

namespace {
CduImages* g_images = nullptr;
CduText* g_text_record = nullptr;
CduRenderer* g_renderer = nullptr;
}  // namespace

void set_active_cdu(CduImages* images, CduText* text, CduRenderer* renderer) {
  g_images = images;
  g_text_record = text;
  g_renderer = renderer;
}

CduImages* active_cdu_images() { return g_images; }

void render_cdu(bool redraw_page) {
  if (g_renderer) g_renderer->render_cdu(redraw_page);
}

void draw_exec_light(std::int16_t state) {
  if (g_renderer) g_renderer->draw_exec_light(state);
}

gfx::DdResult load_key_bitmaps(std::string& name) {
  // Without an active CDU the loaders answer ok, so ok alone doesn't prove that a picture was
  // loaded.
  return g_images ? g_images->load_key_bitmaps(name) : gfx::DdResult::ok;
}

gfx::DdResult load_face_bitmaps() { return g_images ? g_images->load_face_bitmaps() : gfx::DdResult::ok; }
gfx::DdResult reload_bitmaps() { return g_images ? g_images->reload_bitmaps() : gfx::DdResult::ok; }

void forget_drawn_page() {
  if (g_text_record) g_text_record->clear_records();
  g_frame.face_drawn = false;
}

void forget_drawn_texts() {
  if (g_text_record) g_text_record->clear_texts();
}

void scale_fonts() {
  if (g_text_record) g_text_record->scale_fonts();
}

}  // namespace nc
