// Globals of the frame that the start-up sets and many parts read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/runtime/fixed_text.h"

namespace nc {

struct FrameGlobals {
  std::uint32_t sim_main_window = 0;  // the simulator's main window, class "FS98MAIN"
  std::uint32_t popup_window = 0;     // the gauge's pop-up host window
  std::uint32_t cdu_form_window = 0;     // the CDU form (caption "<ident> FMC")
  std::uint32_t cdu_picture_window = 0;  // the CDU picture, docked into the pop-up
  bool cdu_docked = false;
  std::string fs_folder;              // program folder & "\..\.."
  std::int16_t fs2002_present = 0;
  bool scroll_lock_state = false;
  std::int16_t current_page = 0;
  std::string scratchpad;
  std::string procedure_side;
  bool plan_map_mode = false;
  std::array<rt::FixedString<5>, 10> latlon_names{};
  bool face_drawn = false;
  std::int16_t knob_position = 0;
  std::int16_t knob_drawn = 0;
  // Armed by the DES page's CAPTURE key; EXEC sends it, the cycle clears it
  // when the gauge answers.
  bool descent_capture_armed = false;
};

extern FrameGlobals g_frame;

// Gives the program's globals their start values (FMC state, entry flags
// and the frame's own), then computes the ECON speeds when that service is
// there.  `trans_alt` stays as read from the configuration unless below 500.
void init_globals();

}  // namespace nc
