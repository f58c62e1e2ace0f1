#include "navcomputer/core/frame_globals.h"

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"

namespace nc {

FrameGlobals g_frame;

void init_globals() {
  g_frame.current_page = 10;  // IDENT
  g_frame.scratchpad.clear();
  g_frame.procedure_side = "Dept";
  g_frame.plan_map_mode = false;
  for (auto& n : g_frame.latlon_names) n = "";
  g_frame.face_drawn = false;
  g_frame.knob_position = 0;
  g_frame.knob_drawn = 1;

  apply_start_values(g_fmc);
  apply_start_values(g_flags);
  g_fmc.co_route = std::string(256, ' ');
  if (g_fmc.trans_alt < 500) g_fmc.trans_alt = 18000;
  if (hooks().init_part_globals) hooks().init_part_globals();
}

}  // namespace nc
