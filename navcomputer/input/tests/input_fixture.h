// The CDU of the key and mouse tests: the generated pictures and key table,
// the frame's globals at their start values, and lookups of face keys.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "content/cdu/cdu_face_layout.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/navdata/nav_globals.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/timers.h"

namespace nc::test {

inline void load_face_key_table() {
  const auto bytes = cdu_face::encode_key_table(cdu_face::key_table());
  ASSERT_TRUE(decode_cdu_keys(bytes, nav_database().cdu_keys));
}

// The entry of a face key by its pressed-image name ("A", "Clr", "L1", ...)
// or, for the knob, its key name ("BRT", "DIM").
inline const CduKeyRecord& face_key(std::string_view name) {
  for (const CduKeyRecord& k : nav_database().cdu_keys)
    if (rt::trim(k.image_name.view()) == name || (rt::trim(k.image_name.view()) == "Null" && rt::trim(k.key_name.view()) == name))
      return k;
  ADD_FAILURE() << "no face key " << name;
  static CduKeyRecord none;
  return none;
}

// A CDU with its mouse on the virtual clock.
struct InputCdu : Cdu {
  InputCdu() {
    ws::useVirtualClock();
    g_decimal_separator = '.';
    init_key_map();
    load_face_key_table();
    g_input = {};
    g_page_states = {};
    g_page_counts = {};
    g_clb_page = {};
    g_crz_page = {};
    g_des_page = {};
    g_cdu.exec_pending = 0;
    key_services() = {};
    mouse_services() = {};
    g_settings.RequiredMouseMove = 10;
    mouse.set_picture_size(picture.inner_width(), picture.inner_height());
    mouse.set_image_folder(images.image_folder());
    active_mouse() = &mouse;
  }
  ~InputCdu() { active_mouse() = nullptr; }

  // The centre of a face key in pixels.
  MouseEvent centre(std::string_view name, std::int16_t button = kButtonLeft) const {
    const CduKeyRecord& k = face_key(name);
    const float s = g_settings.window_scale;
    return {button, 0, (k.x + k.w / 2.0f) * s, (k.y + k.h / 2.0f) * s};
  }
  // Press and release as the window system reports a click.
  void press(std::string_view name) {
    const MouseEvent e = centre(name);
    mouse.mouse_down(e);
    mouse.mouse_up(e);
    mouse.click();
  }
  void type(std::string_view keys) {
    for (char c : keys) {
      if (c == ' ') press("Space");
      else if (c == '/') press("Slash");
      else if (c == '.') press("Dot");
      else if (c >= '0' && c <= '9') press(std::string("Num") + c);
      else press(std::string(1, c));
    }
  }

  CduMouse mouse;
};

}  // namespace nc::test
