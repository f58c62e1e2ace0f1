// The PUSH gauge: the pushback panel with the tug, its direction arrows, the
// stop sign, the two doors and the close mark.  A command goes to the state
// and at once to FSUIPC; the systems timer's pushback step does the rest.

#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/fsuipc_link.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/model_options.h"
#include "gaugepack/core/sim_link.h"
#include "platform/panel/key_events.h"
#include "platform/panel/panel.h"

namespace gp {

namespace {

constexpr std::uint32_t kOffPushbackCommand = 0x31F4;
constexpr std::uint32_t kPushbackWindow = 26;

constexpr int kBitmapFace = 24100;
constexpr int kBitmap72Seats = 24110;
constexpr int kBitmapFreighter = 24120;
constexpr int kBitmapLit = 24130;

// Picture 0 is the only picture of each overlay, and -1 hides it.
double shown(bool condition) { return condition ? 0.0 : -1.0; }

// The two model overlays exclude each other, since both compare the same value; any other model
// leaves the bare face.
double push_72_seats_cb(panel::ElementHeader*) { return shown(state.ATR_MSYS_MODEL == kModel72202); }
double push_freighter_cb(panel::ElementHeader*) { return shown(state.ATR_MSYS_MODEL == kModel72201); }
double push_lit_cb(panel::ElementHeader*) { return shown(state.ATR_MSYS_LIGHTING); }

void send_command(std::int32_t command) {
  // The state is set first so that the pushback step sees the command too. The write hands over
  // the address of the parameter, and processing follows before the function returns, while that
  // address is still valid.
  state.ATR_MSYS_PUSH_CMD = command;
  std::uint32_t result = 0;
  fsuipc_link_write(kOffPushbackCommand, 4, &command, &result);
  fsuipc_link_process(&result);
}

// The numbers sent by these four handlers are 0 straight, 1 left, 2 right and 3 stop. They go
// unchanged to both the state and FSUIPC, so they cannot be renumbered on one side only.
std::int32_t push_turn_left(panel::Pixpoint*, std::uint32_t) {
  send_command(1);
  return 0;
}
std::int32_t push_straight(panel::Pixpoint*, std::uint32_t) {
  send_command(0);
  return 0;
}
std::int32_t push_turn_right(panel::Pixpoint*, std::uint32_t) {
  send_command(2);
  return 0;
}
std::int32_t push_stop(panel::Pixpoint*, std::uint32_t) {
  send_command(3);
  return 0;
}
std::int32_t push_door_1(panel::Pixpoint*, std::uint32_t) {
  sim_key(panel::key::kDoor1Toggle);
  return 0;
}
std::int32_t push_door_2(panel::Pixpoint*, std::uint32_t) {
  // The order matters: the exit toggle comes first, and the select event after it picks the second
  // exit.
  sim_key(panel::key::kExitToggle);
  sim_key(panel::key::kSelect2);
  return 0;
}
std::int32_t push_close(panel::Pixpoint*, std::uint32_t) {
  // This is a toggle, which closes the window because a click on the mark means it is open.
  sim().panel_window_toggle(kPushbackWindow);
  return 0;
}

// Instead of using ElementChain, this gauge links its elements by hand: children is a
// null-terminated list, or null for the last element.
panel::ElementIcon push_icon(int bitmap, panel::ElementCallback cb, panel::ElementHeader** children) {
  panel::ElementIcon e;
  e.header.element_type = panel::kElementIcon;
  e.header.resource_id = bitmap;
  e.header.next_element = children;
  e.update_cb = cb;
  e.switch_type = panel::kIconSetCurrent;
  e.picture_count = 1;
  return e;
}

// The lit picture, as every lit picture, drawn unaffected by the night.
panel::ElementIcon g_lit = [] {
  panel::ElementIcon e = push_icon(kBitmapLit, push_lit_cb, nullptr);
  e.header.image_flags |= panel::image::kBright;
  return e;
}();
// The links are declared from the last element back to the face because each needs the address of
// the next. Drawing runs the other way, from the face through both model overlays to the lit
// picture on top.
panel::ElementHeader* g_lit_list[] = {&g_lit.header, nullptr};
panel::ElementIcon g_freighter = push_icon(kBitmapFreighter, push_freighter_cb, g_lit_list);
panel::ElementHeader* g_freighter_list[] = {&g_freighter.header, nullptr};
panel::ElementIcon g_72_seats = push_icon(kBitmap72Seats, push_72_seats_cb, g_freighter_list);
panel::ElementHeader* g_72_seats_list[] = {&g_72_seats.header, nullptr};
panel::ElementHeader g_push_face{
    .element_type = panel::kElementStatic, .resource_id = kBitmapFace, .next_element = g_72_seats_list};

// The click area starts at 0, 0 with its parent's size, so tooltip and click cover the same
// rectangle. The braced lists need a macro that expands to four array entries.
#define GP_PUSH_SPOT(x, y, w, h, tip, fn)                                                  \
  panel::mouse_parent({x, y, w, h}), panel::mouse_tooltip(tip),                            \
      panel::mouse_child({0, 0, w, h}, panel::kCursorHand, panel::mouse::kLeftSingle, fn), \
      panel::mouse_end_parent()

panel::MOUSERECT g_push_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    GP_PUSH_SPOT(75, 103, 62, 45, "Turn left", push_turn_left),
    GP_PUSH_SPOT(138, 65, 30, 86, "Straight pushback", push_straight),
    GP_PUSH_SPOT(170, 103, 62, 45, "Turn right", push_turn_right),
    GP_PUSH_SPOT(128, 155, 50, 50, "Stop pushback", push_stop),
    GP_PUSH_SPOT(68, 34, 60, 60, "Open door #1", push_door_1),
    GP_PUSH_SPOT(194, 34, 60, 60, "Open door #2", push_door_2),
    GP_PUSH_SPOT(250, 197, 51, 42, "Close window", push_close),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

#undef GP_PUSH_SPOT

}  // namespace

// No gauge callback is needed: the icons' own callbacks choose what shows, and nothing here counts
// frames.
GP_GAUGE(PUSH, &g_push_face, g_push_mouse, nullptr);

}  // namespace gp
