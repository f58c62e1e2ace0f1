// The PC keyboard: the events with their latches, the action of each key
// and the translation of scan codes and Qt keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <Qt>

#include <filesystem>
#include <string>
#include <vector>

#include "navcomputer/core/extras_standins.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/pc_keyboard.h"
#include "navcomputer/input/tests/input_fixture.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

// Drives the PC keyboard through two entrances. Most tests set bytes in the shared keyboard_state
// and call pc_key_down or pc_key_up, while the last one sends Qt events through the installed
// filter. This fixture starts each test from empty latches, empty services, an empty scratchpad
// and Scroll Lock on. Results are read back from the globals g_frame, g_cdu, g_settings and
// g_flags, so a test that changes the decimal separator or a hook has to put it back before it
// ends.
struct PcCdu : InputCdu {
  // The InputCdu base is built first, then the keyboard's own state is cleared on top of it.
  // Without the reset, a latch left by an earlier test would make the first press here look like a
  // repeat.
  PcCdu() {
    g_pc_keyboard = {};
    pc_keyboard_services() = {};
    set_scroll_lock(true);
    g_frame.scratchpad.clear();
  }
  // Scroll Lock outlives the fixture, so it is switched off again for tests that don't use the
  // keyboard.
  ~PcCdu() { set_scroll_lock(false); }
  // A key-down event with `code` (and Shift when asked) held.
  bool down(int code, std::int16_t shift = 0) {
    // pc_key_down gets no key code: it finds the key in the state table, where 0x80 marks a held
    // key. The code must therefore be in the table before the call. Only shift 1 also marks entry
    // 42; shift 2 is passed on as an argument alone. The result is the cancel flag, true when the
    // key was taken and goes no further.
    auto& st = g_pc_keyboard.keyboard_state;
    if (shift == 1) st[42] = 0x80;
    st[static_cast<std::size_t>(code)] = 0x80;
    bool cancel = false;
    pc_key_down(shift, cancel);
    return cancel;
  }
  // The entry is cleared before pc_key_up runs, so that the key is seen as released and its latch
  // can drop. Entry 42 is cleared whatever the shift was, which keeps a Shift from leaking into
  // the next key.
  bool up(int code) {
    auto& st = g_pc_keyboard.keyboard_state;
    st[static_cast<std::size_t>(code)] = 0;
    st[42] = 0;
    bool cancel = false;
    pc_key_up(cancel);
    return cancel;
  }
  void key(int code, std::int16_t shift = 0) {
    down(code, shift);
    up(code);
  }
};

TEST(PcKeyboard, HeldLetterTypesOnceAndShowsPressedUntilRelease) {
  PcCdu cdu;
  EXPECT_TRUE(cdu.down(30));
  // A repeat is still swallowed although it types nothing; otherwise the held key would reach
  // whatever lies behind the CDU.
  EXPECT_TRUE(cdu.down(30));  // auto-repeat
  EXPECT_TRUE(cdu.down(30));
  EXPECT_EQ(g_frame.scratchpad, "A");
  EXPECT_EQ(g_cdu.pressed_key.state, 1);
  EXPECT_EQ(g_cdu.pressed_key.image_name, "A");
  EXPECT_TRUE(cdu.up(30));
  EXPECT_EQ(g_cdu.pressed_key.state, 0);
  EXPECT_FALSE(g_pc_keyboard.key_latch[30]);
  // The release dropped the latch, so the same key types again and the scratchpad grows from A to
  // AA.
  cdu.key(30);
  EXPECT_EQ(g_frame.scratchpad, "AA");
}

TEST(PcKeyboard, BrightnessRepeatsWithinItsLimits) {
  PcCdu cdu;
  // Unlike letters, the arrows act on each repeat. Steps of 10 run 205, 215 and so on to 255, and
  // the sixth press changes neither the level nor the knob.
  g_settings.cdu_intensity = 205;
  g_frame.knob_position = 0;
  std::vector<int> levels, knobs;
  for (int i = 0; i < 6; ++i) {
    cdu.down(kPcUp);
    levels.push_back(g_settings.cdu_intensity);
    knobs.push_back(g_frame.knob_position);
  }
  EXPECT_EQ(levels, (std::vector<int>{215, 225, 235, 245, 255, 255}));
  EXPECT_EQ(knobs, (std::vector<int>{1, 2, 3, 4, 5, 5}));
  cdu.up(kPcUp);
  // Going down, 33 becomes 23 and then 13, where it stays. The knob wraps from 1 to 7, then goes
  // to 6, and holds there with the level.
  g_settings.cdu_intensity = 33;
  g_frame.knob_position = 1;
  levels.clear();
  knobs.clear();
  for (int i = 0; i < 3; ++i) {
    cdu.down(kPcDown);
    levels.push_back(g_settings.cdu_intensity);
    knobs.push_back(g_frame.knob_position);
  }
  EXPECT_EQ(levels, (std::vector<int>{23, 13, 13}));
  EXPECT_EQ(knobs, (std::vector<int>{7, 6, 6}));
  EXPECT_EQ(g_cdu.pressed_key.state, 0);  // no pressed key for the arrows
}

TEST(PcKeyboard, ScrollLockHiddenAndTab) {
  PcCdu cdu;
  int toggles = 0;
  hooks().toggle_docked_hidden = [&] {
    ++toggles;
    g_cdu.cdu_hidden = !g_cdu.cdu_hidden;
  };
  g_frame.cdu_docked = true;
  // With Scroll Lock off Tab still works, but it is not swallowed, and letters pass through
  // without typing.
  set_scroll_lock(false);
  EXPECT_FALSE(cdu.down(kPcTab));  // hides, and the key goes on
  EXPECT_FALSE(cdu.down(kPcTab));  // repeat: latched
  EXPECT_FALSE(cdu.up(kPcTab));
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(cdu.down(30));
  cdu.up(30);
  EXPECT_EQ(g_frame.scratchpad, "");

  set_scroll_lock(true);  // hidden: all but Tab pass
  EXPECT_FALSE(cdu.down(59));
  cdu.up(59);
  EXPECT_FALSE(cdu.down(30));
  cdu.up(30);
  EXPECT_EQ(g_frame.scratchpad, "");
  // Tab is the one key that acts while the CDU is hidden, and it brings the CDU back. The unknown
  // key below is therefore tried on a visible CDU.
  cdu.key(kPcTab);
  EXPECT_EQ(toggles, 2);
  EXPECT_FALSE(g_cdu.cdu_hidden);
  EXPECT_TRUE(cdu.down(99));  // unknown keys are swallowed and do nothing
  cdu.up(99);

  g_frame.cdu_docked = false;  // floating: Tab does nothing
  cdu.key(kPcTab);
  EXPECT_EQ(toggles, 2);
  // The hook holds a reference to the local toggles, so it must be emptied before this function
  // returns.
  hooks().toggle_docked_hidden = {};
}

TEST(PcKeyboard, ShiftPageKeys) {
  PcCdu cdu;
  struct Case {
    const char* what;
    int code;
    std::int16_t page_before;
    float agl;
    std::int16_t ref_entered;
    std::int16_t page_after;
  };
  // INITREF depends on height and airport: 50.0 still counts as ground and gives page 20, or 40
  // once the airport is entered, while 50.5 gives 80. RTE gives 800 from page 101 and 100 from
  // page 10. Keys without a Shift page leave page 10 as it was.
  const Case cases[] = {
      {"INITREF ground", 59, 10, 50.0f, 0, 20}, {"INITREF ground, airport", 59, 10, 0.0f, 1, 40},
      {"INITREF air", 59, 10, 50.5f, 1, 80},    {"RTE on 101", 60, 101, 0, 0, 800},
      {"RTE elsewhere", 60, 10, 0, 0, 100},     {"DEPARR", 66, 10, 0, 0, 300},
      {"PROG", 68, 10, 0, 0, 600},              {"FIX", 88, 10, 0, 0, 1200},
      {"F3 nothing", 61, 10, 0, 0, 10},         {"F11 nothing", 87, 10, 0, 0, 10},
  };
  for (const Case& c : cases) {
    g_frame.current_page = c.page_before;
    g_read.fs2k.set(blocks::fs2k::sim_height_agl, c.agl);
    g_flags.ref_airport_entered = c.ref_entered;
    // Each row starts with no pressed key, so nothing carries over from the row before.
    g_cdu.pressed_key = {};
    cdu.down(c.code, 1);
    EXPECT_EQ(g_frame.current_page, c.page_after) << c.what;
    g_frame.current_page = 10;  // the key-up draws the page: not its business here
    cdu.up(c.code);
  }
  // The pressed key of a Shift page key is the one at 200 + code.
  g_cdu.pressed_key = {};
  cdu.down(68, 1);
  const auto& keys = nav_database().cdu_keys;
  // Entry 268 is 200 + 68, so the table must be longer than that before it is indexed; a shorter
  // one ends the test here.
  ASSERT_GT(keys.size(), 268u);
  EXPECT_EQ(g_cdu.pressed_key.image_name, std::string(rt::trim(keys[268].image_name.view())));
  cdu.up(68);
  // Ctrl or Alt: function keys do nothing.
  g_frame.current_page = 10;
  cdu.key(68, 2);
  EXPECT_EQ(g_frame.current_page, 10);
}

TEST(PcKeyboard, DirectAndHoldToggles) {
  PcCdu cdu;
  // The route must be built for this key to open the legs page. The second press stays on page 200
  // and only switches the direct mode off again.
  g_fmc.route_built = kTrue;
  g_frame.current_page = 10;
  cdu.key(64, 1);
  EXPECT_EQ(g_frame.current_page, 200);
  EXPECT_EQ(g_flags.legs_direct_mode, 1);
  cdu.key(64, 1);
  EXPECT_EQ(g_frame.current_page, 200);
  EXPECT_EQ(g_flags.legs_direct_mode, 0);

  g_flags.gw_entered = kTrue;
  g_flags.crz_alt_entered = kTrue;
  cdu.key(67, 1);
  EXPECT_EQ(g_flags.legs_hold_at_mode, kTrue);
  cdu.key(67, 1);
  EXPECT_EQ(g_flags.legs_hold_at_mode, 0);
  // Once holds exist the same key no longer toggles the mode: it asks the service for the hold,
  // and index 2 leads to page 1502.
  g_flags.holds_exist = kTrue;
  pc_keyboard_services().hold_index = [] { return std::int16_t{2}; };
  g_frame.current_page = 10;  // from any page
  cdu.key(67, 1);
  EXPECT_EQ(g_frame.current_page, 1502);
}

TEST(PcKeyboard, ScratchpadEditing) {
  struct Case {
    const char* start;
    std::vector<std::pair<int, std::int16_t>> keys;
    std::string result;
  };
  const std::string thirty(30, 'X');
  // Keys typed after a message are appended to it, and backspace takes them off again. Backspace
  // on the bare message brings back the saved scratchpad, here KEEP. The sign key turns a trailing
  // plus into a minus but leaves an existing minus and a message alone. At 30 characters keys 12
  // and 13 add nothing, while a letter is still appended.
  const Case cases[] = {
      {"INVALID ENTRY", {{30, 0}}, "INVALID ENTRYA"},
      {"INVALID ENTRY", {{30, 0}, {14, 0}}, "INVALID ENTRY"},
      {"INVALID ENTRY", {{30, 0}, {14, 0}, {14, 0}}, "KEEP"},
      {"", {{211, 0}}, "DELETE"},
      {"", {{211, 0}, {211, 0}}, ""},
      {"12+", {{12, 0}}, "12-"},
      {"12-", {{12, 0}}, "12-"},
      {"12-", {{78, 0}}, "12+"},
      {"12", {{74, 0}}, "12-"},
      {"INVALID ENTRY", {{12, 0}}, "INVALID ENTRY"},
      {thirty.c_str(), {{12, 0}, {13, 0}, {30, 0}}, thirty + "A"},
      {"AB", {{57, 0}, {53, 0}, {181, 0}, {82, 0}}, "AB //0"},
      {"ABC", {{14, 1}}, ""},
      {"NOT IN DATABASE", {{14, 1}}, "KEEP"},
      {"ABC", {{14, 2}}, "ABC"},  // Ctrl: shows the key only
  };
  for (const Case& c : cases) {
    // A fresh fixture per row clears the latches and the scratchpad, so the start text has to be
    // set after it.
    PcCdu cdu;
    g_frame.scratchpad = c.start;
    g_cdu.saved_scratchpad = "KEEP";
    for (auto [code, shift] : c.keys) cdu.key(code, shift);
    EXPECT_EQ(g_frame.scratchpad, c.result) << "'" << c.start << "'";
  }
}

TEST(PcKeyboard, KeypadDecimalPointFollowsTheLocale) {
  PcCdu cdu;
  g_decimal_separator = ',';
  // The separator is read when the map is built, so each change of it needs a new init_key_map.
  // Both the keypad point and key 52 follow it.
  init_key_map();
  cdu.key(83);
  cdu.key(52);
  EXPECT_EQ(g_frame.scratchpad, ",,");
  g_decimal_separator = '.';
  init_key_map();
}

TEST(PcKeyboard, PageDownTurnsAsTheFaceKey) {
  PcCdu cdu;
  g_frame.current_page = 10;
  cdu.key(kPcPageDown);
  const std::int16_t after_next = g_frame.current_page;
  // Back to the same page, so that the face key and Page Down turn from an equal start.
  g_frame.current_page = 10;
  cdu.press("Next");
  EXPECT_EQ(g_frame.current_page, after_next);
}

TEST(PcKeyboard, KeyTranslation) {
  struct Case {
    int evdev, code;
  };
  // Up to 88 the codes shown are the same on both sides; the later ones are mapped one by one,
  // such as 103 to 200. A key without a code, such as 125, gives 0.
  for (const Case c : {Case{1, 1}, Case{30, 30}, Case{88, 88}, Case{96, 156}, Case{98, 181}, Case{103, 200},
                       Case{104, 201}, Case{108, 208}, Case{109, 209}, Case{111, 211}, Case{125, 0}})
    EXPECT_EQ(key_code_from_evdev(c.evdev), c.code) << c.evdev;
  EXPECT_EQ(key_code_from_qt(Qt::Key_Q, false), 16);
  EXPECT_EQ(key_code_from_qt('m', false), 50);
  EXPECT_EQ(key_code_from_qt(Qt::Key_F11, false), 87);
  // The keypad flag tells equal Qt keys apart: 7 is 71 on the keypad and 8 in the top row.
  EXPECT_EQ(key_code_from_qt(Qt::Key_7, true), 71);
  EXPECT_EQ(key_code_from_qt(Qt::Key_7, false), 8);
  EXPECT_EQ(key_code_from_qt(Qt::Key_Period, true), 83);
  EXPECT_EQ(key_code_from_qt(Qt::Key_Comma, true), 83);  // a comma keypad
  EXPECT_EQ(key_code_from_qt(Qt::Key_Enter, true), 156);
  EXPECT_EQ(key_code_from_qt(Qt::Key_PageDown, false), 209);
  EXPECT_EQ(key_code_from_qt(Qt::Key_Home, false), 0);
}

TEST(PcKeyboard, ProcessFilter) {
  // Process 0 passes, as does any id in the list, where duplicates do no harm. With an empty list
  // id 1 is refused.
  const std::uint32_t ours[] = {100, 100, 200, 300};
  EXPECT_TRUE(key_for_us(0, ours));
  EXPECT_TRUE(key_for_us(200, ours));
  EXPECT_FALSE(key_for_us(201, ours));
  EXPECT_FALSE(key_for_us(1, {}));
}

}  // namespace
}  // namespace nc::test

namespace nc::test {
namespace {

// Qt key events on one of our objects go the keyboard path; an accepted key
// goes no further.
TEST(PcKeyFilter, WidgetKeyEventsDriveTheCdu) {
  PcCdu cdu;
  // The desktop keyboard of a namespace of the test's own.
  ws::setNamespace("pckeyfilter" + std::to_string(::getpid()));
  install_pc_key_filter();
  // A plain QObject doesn't handle key events, so sendEvent returns true only when the filter has
  // taken the key.
  QObject widget;
  auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
    QKeyEvent e(type, key, mods, QString(), repeat);
    return QCoreApplication::sendEvent(&widget, &e);
  };
  EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_A));
  // Qt reports a repeat as a release and a press, both flagged. Were that release taken as real,
  // the latch would drop and a second A would be typed.
  EXPECT_TRUE(send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, true));  // the auto-repeat pair
  EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, true));
  EXPECT_TRUE(send(QEvent::KeyRelease, Qt::Key_A));
  EXPECT_EQ(g_frame.scratchpad, "A");
  g_decimal_separator = ',';
  init_key_map();
  send(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier);
  send(QEvent::KeyRelease, Qt::Key_Period, Qt::KeypadModifier);
  EXPECT_EQ(g_frame.scratchpad, "A,");
  g_decimal_separator = '.';
  init_key_map();
  // Shift comes from the event's modifiers here, and the release arrives without it, as when Shift
  // is let go first.
  send(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
  send(QEvent::KeyRelease, Qt::Key_F1);
  EXPECT_EQ(g_frame.current_page, 20);

  set_scroll_lock(false);
  EXPECT_FALSE(send(QEvent::KeyPress, Qt::Key_B));
  send(QEvent::KeyRelease, Qt::Key_B);
  EXPECT_EQ(g_frame.scratchpad, "A,");
  // The Scroll Lock key itself switches the keyboard on.
  send(QEvent::KeyPress, Qt::Key_ScrollLock);
  send(QEvent::KeyRelease, Qt::Key_ScrollLock);
  EXPECT_TRUE(is_scroll_lock_on());
  EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_B));
  send(QEvent::KeyRelease, Qt::Key_B);
  EXPECT_EQ(g_frame.scratchpad, "A,B");
  // The window layer is shut down before its runtime folder is removed; the error code keeps a
  // failed removal from throwing.
  ws::ShutdownWindows();
  std::error_code ec;
  std::filesystem::remove_all(ws::runtimeFolder(), ec);
}

}  // namespace
}  // namespace nc::test
