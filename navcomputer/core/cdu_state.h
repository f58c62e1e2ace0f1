// The state of the CDU frame that the drawing, the key input, the docking
// and the window extras share: the views, the pressed key, the lamps, the
// tutorial box and the EXEC-pending bits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nc {

struct PressedKey {
  std::int16_t state = 0;               // 1 = shown pressed
  std::int32_t image_x = 0, image_y = 0;  // design units
  std::string image_name;               // base name of the picture, trimmed
};

// A rectangle in design units, by its edges.
struct DesignRect {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct CduFrameState {
  PressedKey pressed_key;
  bool key_image_shown = false;
  DesignRect key_restore;          // face area under the shown pressed key
  bool msg_lamp_on = false;
  bool gauge_link_down = true;
  bool cdu_hidden = false;         // the docked CDU is hidden: nothing is drawn
  bool help_shown = false, help_general = false;
  bool chart_view_shown = false;
  std::int16_t chart_kind = 0, chart_index = 0, chart_count = 0;
  bool tutorial_active = false;
  std::array<std::int16_t, 4> tutorial_highlight{};  // x1, y1, x2, y2 (design)
  // One bit per page that executes a modification: 1 PERF INIT, 2 route,
  // 4 CRZ, 8 N1 LIMIT, 16 RTE HOLD, 32 DES, 64 CLB, 128 FMC SETTINGS.
  std::uint8_t exec_pending = 0;
  std::string saved_scratchpad;
};

extern CduFrameState g_cdu;

// What the frame reads of parts that may not be there yet.  An empty
// function gives the stated default.
struct CduServices {
  // All five shared blocks linked (default: not linked).
  std::function<bool()> all_blocks_linked;
  // Four-character idents of the working route's origin and destination
  // (default: four blanks).
  std::function<std::string()> route_origin_ident;
  std::function<std::string()> route_destination_ident;
  // The RTE HOLD page's hold record `index` is already executed (default: no).
  std::function<bool(int index)> hold_executed;
  // The header of chart `index` of the loaded charts; false when there is no
  // such chart (the frame then ends before the chart titles).
  std::function<bool(int index, std::string& procedure, std::string& transition, std::string& runway)> chart_header;
  // Draws the chart of the chart view into its picture.
  std::function<void()> draw_procedure_chart;
  // The route pages' reach into the link and the main cycle (default: none).
  // Reads (mode 2) or writes (mode 3) the shared block of that name.
  std::function<void(std::string_view block, int mode)> map_shared_block;
  // The working plan's current point was moved here: the next cycle keeps it.
  std::function<void()> set_fmc_moved_current_point;
  // Sends fmc_visible and lts of FM_Panel again two cycles later.
  std::function<void(std::int16_t fmc_visible, std::int16_t lts)> arm_panel_resend;
};

CduServices& cdu_services();

}  // namespace nc
