// The engine fire panels FIRL and FIRR: fire handle, test switch (fire test
// up, loop test down, springing back), detection loops and the two shared
// extinguisher agents.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/overhead.h"

namespace gp {

// Runs both engine fire panels with one set of functions and one panel template. left() and
// right() bind a FireSide to the fields of one engine, and both the picture callbacks and the
// click handlers work through it. A test click sets the switch picture, raises warnings and starts
// a frame counter; the gauge callback then counts pre-updates until the switch springs back to
// picture 1. A counter of -1 means that no test is running. The extinguisher agents belong to
// neither side, so a discharge from one panel affects the other as well.
std::int32_t firl_test_picture = 1;
std::int32_t firr_test_picture = 1;
std::int32_t firl_test_frames = -1;
std::int32_t firr_test_frames = -1;

namespace {

using namespace parts;
using spots::spot;

constexpr int kSpringBackFrames = 8;

// One engine's fields.
struct FireSide {
  // References, so the handlers can write to the state even through a const FireSide.
  std::int32_t& handle;
  bool& loop_a;
  bool& loop_b;
  bool& fire_warning;
  std::int32_t& test_picture;
  std::int32_t& test_frames;
};

// The values are matched to the fields by position. Two loops swapped here would still compile, as
// both are bool.
FireSide left() {
  return {state.ATR_FIRL_HANDLE,         state.ATR_FIRL_LOOPA, state.ATR_FIRL_LOOPB,
          state.ATR_MSYS_WARN_ENG1_FIRE, firl_test_picture,    firl_test_frames};
}
FireSide right() {
  return {state.ATR_FIRR_HANDLE,         state.ATR_FIRR_LOOPA, state.ATR_FIRR_LOOPB,
          state.ATR_MSYS_WARN_ENG2_FIRE, firr_test_picture,    firr_test_frames};
}

double handle_picture(const FireSide& s) {
  const bool pulled = s.handle == 1;
  // The light test lights the handle in either position: 2 when in, 3 when pulled. Without it a
  // pulled handle still shows 3, and one that is in shows 2 only during a fire warning.
  if (light_test()) return pulled ? 3 : 2;
  if (pulled) return 3;
  return s.fire_warning ? 2 : 0;
}

double loop_picture(const FireSide& s, bool selected) {
  // Checked before the bus, so the light test shows even with the bus dead. After that a running
  // loop test takes precedence over the selection, and a selected loop shows nothing.
  if (light_test()) return 2;
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS) return kLampHidden;
  if (s.test_picture == 2) return 1;
  return selected ? kLampHidden : 0;
}

double agent_picture(const FireSide& s, bool in_bottle, std::int32_t count) {
  if (light_test()) return 2;
  // An agent tile stays hidden until this side's handle is pulled. Then 0 means the agent is gone
  // and 1 that it is ready; once press_agent has set the count to 0, the tile is hidden while the
  // agent flag is still set.
  if (!state.ATR_MSYS_ELEC_DC_ESS_BUS || s.handle != 1) return kLampHidden;
  if (!in_bottle) return 0;
  return count == -1 ? 1 : kLampHidden;
}

void pull_or_push(const FireSide& s) {
  // Must come before the handle changes. Tested afterwards, the click would sound on pushing in
  // instead of on pulling.
  if (s.handle != 1) request_sound(kSndClickLoud);
  if (s.handle == 0) {
    s.handle = 1;
    s.fire_warning = true;
  } else {
    s.handle = 0;
  }
}

void fire_test(const FireSide& s) {
  // A click during a running test is ignored, so it can neither restart the count nor switch to
  // the other test.
  if (s.test_frames != -1) return;
  request_sound(kSndClick);
  s.test_picture = 0;
  s.test_frames = 0;
  s.fire_warning = true;
  state.master_warning = true;
}

void loop_test(const FireSide& s) {
  if (s.test_frames != -1) return;
  request_sound(kSndClick);
  // Picture 2 is also what loop_picture looks for, so both loop tiles of this side show picture 1
  // until the switch springs back.
  s.test_picture = 2;
  s.test_frames = 0;
  state.ATR_MSYS_WARN_LOOP = true;
  state.master_caution = true;
  state.master_caution_silent = true;
}

void press_agent(const FireSide& s, int agent) {
  request_sound(kSndClickQuiet);
  // The button clicks in any case, but discharges only with the handle pulled and the agent still
  // present.
  if (s.handle != 1) return;
  if (agent == 1 && state.ATR_FIRE_AGENT1) state.ATR_FIRE_AGENT1_CNT = 0;
  if (agent == 2 && state.ATR_FIRE_AGENT2) state.ATR_FIRE_AGENT2_CNT = 0;
}

void spring_back(const FireSide& s) {
  if (s.test_frames == -1) return;
  // The count starts at 0 and is raised before the test, so the switch returns on the ninth
  // pre-update, when it reaches 9. Only the switch is reset; the warnings raised by the test stay
  // set.
  if (++s.test_frames > kSpringBackFrames) {
    request_sound(kSndClick);
    s.test_frames = -1;
    s.test_picture = 1;
  }
}

// handle_picture is the first of six picture numbers spaced by 5. With 20005 the test switch is
// 20010, agent 1 is 20015, the loops are 20020 and 20025, and agent 2 is 20030.
struct Layout {
  int background, handle_picture;
  panel::Pixpoint handle, test, agent1, loop_a, loop_b, agent2;
};

// The chain: background, handle, test switch, agent 1, loop A, loop B,
// agent 2, then the lit copy of the handle and the test switch.
template <FireSide (*Side)()>
struct FirePanel {
  // The side is a template argument because the callbacks take no side parameter; each calls
  // Side() afresh for every picture. The lit copies are made from handle and test, so those two
  // must be declared first.
  explicit FirePanel(const Layout& l)
      : face_el(face(l.background)),
        handle(icon(l.handle_picture, l.handle.x, l.handle.y, 4, GP_VALUE(return handle_picture(Side())),
                    img::kTransparent)),
        test(
            icon(l.handle_picture + 5, l.test.x, l.test.y, 3, GP_VALUE(return Side().test_picture), img::kTransparent)),
        agent1(icon(l.handle_picture + 10, l.agent1.x, l.agent1.y, 3,
                    GP_VALUE(return agent_picture(Side(), state.ATR_FIRE_AGENT1, state.ATR_FIRE_AGENT1_CNT)), kTileLamp)),
        loop_a(icon(l.handle_picture + 15, l.loop_a.x, l.loop_a.y, 3,
                    GP_VALUE(const FireSide s = Side(); return loop_picture(s, s.loop_a)), kTileLamp)),
        loop_b(icon(l.handle_picture + 20, l.loop_b.x, l.loop_b.y, 3,
                    GP_VALUE(const FireSide s = Side(); return loop_picture(s, s.loop_b)), kTileLamp)),
        agent2(icon(l.handle_picture + 25, l.agent2.x, l.agent2.y, 3,
                    GP_VALUE(return agent_picture(Side(), state.ATR_FIRE_AGENT2, state.ATR_FIRE_AGENT2_CNT)), kTileLamp)),
        lit_handle(lit_unlisted(handle, true)),
        lit_test(lit_unlisted(test)) {}
  panel::ElementHeader face_el;
  panel::ElementIcon handle, test, agent1, loop_a, loop_b, agent2, lit_handle, lit_test;
  ElementChain<9> chain{&face_el,       &handle.header, &test.header,       &agent1.header,  &loop_a.header,
                        &loop_b.header, &agent2.header, &lit_handle.header, &lit_test.header};
};

FirePanel<left> g_firl({20000, 20005, {51, 0}, {126, 43}, {32, 63}, {80, 63}, {158, 63}, {205, 64}});
FirePanel<right> g_firr({20035, 20040, {55, 0}, {110, 50}, {23, 74}, {67, 74}, {143, 74}, {189, 74}});

// The test switch has two areas that meet at y = 88: the upper one starts the fire test, the lower
// one the loop test.
panel::MOUSERECT g_firl_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(51, 0, 186, 64, GP_MOUSE(pull_or_push(left()))),
    spot(127, 66, 31, 22, GP_MOUSE(fire_test(left())), panel::kCursorUpArrow),
    spot(127, 88, 31, 22, GP_MOUSE(loop_test(left())), panel::kCursorDownArrow),
    spot(32, 63, 47, 47, GP_MOUSE(press_agent(left(), 1))),
    spot(80, 63, 47, 47, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_FIRL_LOOPA = !state.ATR_FIRL_LOOPA)),
    spot(158, 63, 47, 47, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_FIRL_LOOPB = !state.ATR_FIRL_LOOPB)),
    spot(204, 64, 47, 47, GP_MOUSE(press_agent(left(), 2))),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};
panel::MOUSERECT g_firr_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(55, 0, 143, 62, GP_MOUSE(pull_or_push(right()))),
    spot(110, 62, 31, 22, GP_MOUSE(fire_test(right())), panel::kCursorUpArrow),
    spot(110, 84, 31, 22, GP_MOUSE(loop_test(right())), panel::kCursorDownArrow),
    spot(20, 70, 47, 47, GP_MOUSE(press_agent(right(), 1))),
    spot(64, 70, 47, 47, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_FIRR_LOOPA = !state.ATR_FIRR_LOOPA)),
    spot(140, 70, 47, 47, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_FIRR_LOOPB = !state.ATR_FIRR_LOOPB)),
    spot(186, 70, 47, 47, GP_MOUSE(press_agent(right(), 2))),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

void firl_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  if (service == panel::kPreUpdate) spring_back(left());
  follow_panel_lighting(g, service, kFireLitDepth);
}
void firr_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  if (service == panel::kPreUpdate) spring_back(right());
  follow_panel_lighting(g, service, kFireLitDepth);
}

GP_GAUGE(FIRL, g_firl.chain.head(), g_firl_mouse, firl_callback);
GP_GAUGE(FIRR, g_firr.chain.head(), g_firr_mouse, firr_callback);

}  // namespace gp
