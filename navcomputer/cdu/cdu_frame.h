// The CDU frame as the rest of the program calls it: one CDU (its pictures,
// text and renderer) is active at a time, set by the CDU window; without one
// every call does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/surface.h"

namespace nc {

class CduImages;
class CduText;
class CduRenderer;

void set_active_cdu(CduImages* images, CduText* text, CduRenderer* renderer);
CduImages* active_cdu_images();

// Composes a frame (see CduRenderer::render_cdu).
void render_cdu(bool redraw_page);
void draw_exec_light(std::int16_t state);
// Loaders of the pictures (see CduImages).
gfx::DdResult load_key_bitmaps(std::string& name);
gfx::DdResult load_face_bitmaps();
gfx::DdResult reload_bitmaps();
// The window was loaded, resized or moved: both records are emptied without
// erasing and the next frame draws the whole face.
void forget_drawn_page();
// The help or chart view opened: the text record is emptied.
void forget_drawn_texts();
// The fonts follow a new window_scale.
void scale_fonts();

}  // namespace nc
