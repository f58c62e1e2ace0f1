// The face keys' actions, through the mouse path on the generated face.
#include <gtest/gtest.h>

#include <sstream>

#include "navcomputer/input/tests/input_fixture.h"
#include "navcomputer/core/frame_hooks.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

struct TypingCase {
  const char* start;   // scratchpad before
  const char* keys;    // face keys by pressed-image name; "dbl" = a double click
  const char* result;  // scratchpad after
  bool last_was_space = false;
};

// Runs the keys of a case; each press is a full click.
void run_keys(InputCdu& cdu, std::string_view keys) {
  std::istringstream in{std::string(keys)};
  std::string k;
  while (in >> k) {
    if (k == "dbl") cdu.mouse.dblclick();
    else cdu.press(k);
  }
}

TEST(CduKeyActions, TypingGroupTable) {
  const std::string thirty(30, 'X');
  const TypingCase cases[] = {
      {"delete", "Del", ""},                                    // lower-case DELETE is cleared
      {"ABC", "Del", "DELETE"},                                 // the entry is replaced, not saved
      {"INVALID ENTRY", "Clr", "KEEP"},                         // message: the saved entry comes back
      {"ABC", "Clr", "AB"},
      {" A", "Clr", ""},
      {"", "Clr", ""},
      {"NOT IN DATABASE", "Num5", "NOT IN DATABASE5"},          // only INVALID ENTRY blocks typing
      {"INVALID ENTRY", "A Num5", "INVALID ENTRY"},
      {"", "A Space B", "A B"},
      {"", "A Space Space B", "A  B"},
      {"", "A Space", "A ", true},
      {"", "A Space Prev", "A ", true},                         // a page key leaves the blank
      {"12", "PlusMin", "12-"},
      {"12", "PlusMin PlusMin", "12+"},
      {"12", "PlusMin PlusMin PlusMin", "12-"},
      {"", "A Del Del", ""},
      {"AB", "B dbl", "ABBB"},                                  // the double click repeats the key
      {"ABC", "Clr dbl", "A"},
      {"AB", "Space dbl", "AB", true},                          // nothing to add; trimmed
      {"AB", "Prev dbl", "AB"},                                 // not armed by a page key
  };
  for (const TypingCase& c : cases) {
    InputCdu cdu;
    g_frame.current_page = 0;
    g_frame.scratchpad = c.start;
    g_cdu.saved_scratchpad = "KEEP";
    run_keys(cdu, c.keys);
    EXPECT_EQ(g_frame.scratchpad, c.result) << "'" << c.start << "' + " << c.keys;
    EXPECT_EQ(g_input.last_was_space, c.last_was_space) << c.keys;
  }
}

TEST(CduKeyActions, ThirtyCharactersStopTypingButNotTheDoubleClick) {
  InputCdu cdu;
  const std::string thirty(30, 'X');
  g_frame.scratchpad = thirty;
  cdu.press("A");
  EXPECT_EQ(g_frame.scratchpad, thirty);
  cdu.press("PlusMin");
  EXPECT_EQ(g_frame.scratchpad, thirty);
  cdu.mouse.dblclick();  // armed by the last key; its character is a blank: nothing added
  g_frame.scratchpad = thirty;
  cdu.press("A");
  cdu.mouse.dblclick();
  EXPECT_EQ(g_frame.scratchpad, thirty + "A");
  g_frame.scratchpad = thirty.substr(0, 29) + "-";
  cdu.press("PlusMin");
  EXPECT_EQ(g_frame.scratchpad, thirty.substr(0, 29) + "+");
}

TEST(CduKeyActions, ClrHoldTimerStartsOnlyWhenSomethingWasRemoved) {
  InputCdu cdu;
  g_frame.scratchpad = "ABC";
  cdu.mouse.mouse_down(cdu.centre("Clr"));
  EXPECT_EQ(g_frame.scratchpad, "AB");
  EXPECT_TRUE(cdu.mouse.clr_timer_enabled());
  EXPECT_EQ(cdu.mouse.clr_timer_interval(), 500);
  cdu.mouse.mouse_up(cdu.centre("Clr"));
  g_frame.scratchpad.clear();
  cdu.mouse.mouse_down(cdu.centre("Clr"));
  EXPECT_FALSE(cdu.mouse.clr_timer_enabled());
}

TEST(CduKeyActions, KeyMapFollowsTheDecimalSeparator) {
  g_decimal_separator = ',';
  init_key_map();
  EXPECT_EQ(key_chars[52], ",");
  EXPECT_EQ(key_chars[83], ",");
  EXPECT_EQ(key_chars[30], "A");
  EXPECT_EQ(key_chars[82], "0");
  EXPECT_EQ(key_chars[14], " ");
  EXPECT_EQ(key_char_of(300), " ");
  EXPECT_EQ(key_char_of(-1), " ");
  g_decimal_separator = '.';
  init_key_map();
}

TEST(CduKeyActions, KeyMapIsFilledWithTheOtherPartsStartValues) {
  int inner = 0;
  hooks().init_part_globals = [&] { ++inner; };
  install_key_map_hook();
  install_key_map_hook();  // once only
  key_chars[52] = "?";
  g_decimal_separator = ',';
  hooks().init_part_globals();
  EXPECT_EQ(inner, 1);  // the hook it wraps still runs
  EXPECT_EQ(key_chars[52], ",");
  g_decimal_separator = '.';
  hooks().init_part_globals = {};
  init_key_map();
}

TEST(CduKeyActions, KeyCodeOutsideTheTableTypesNothing) {
  InputCdu cdu;
  CduKeyRecord odd = face_key("A");
  odd.key_code = 300;
  g_frame.scratchpad = "AB";
  perform_key_action(odd);
  EXPECT_EQ(g_frame.scratchpad, "AB");
}

struct PageKeyCase {
  const char* key;
  std::int16_t from;
  std::int16_t to;
};

TEST(CduKeyActions, PageKeys) {
  const PageKeyCase cases[] = {
      {"Rte", 10, 100},  {"Rte", 102, 800},   {"Rte", 800, 100},  {"DepArr", 0, 300}, {"Prog", 0, 600},
      {"Fix", 0, 1200},  {"Clb", 901, 900},   {"Crz", 0, 1000},   {"Des", 0, 1100},   {"N1Limit", 0, 1400},
      {"Legs", 0, 100},  // no route built
      {"Altn", 0, 1600}, {"Altn", 1603, 1600},
  };
  for (const PageKeyCase& c : cases) {
    InputCdu cdu;
    g_frame.current_page = c.from;
    cdu.press(c.key);
    EXPECT_EQ(g_frame.current_page, c.to) << c.key << " on " << c.from;
  }
  InputCdu cdu;  // ALTN leaves the list in the mode it was left in
  g_fmc.nearest_mode = 1;
  cdu.press("Altn");
  EXPECT_EQ(g_frame.current_page, 1600);
  EXPECT_EQ(g_fmc.nearest_mode, 1);
}

TEST(CduKeyActions, InitRefByHeightAndReferenceAirport) {
  InputCdu cdu;
  g_read.fs2k.set(blocks::fs2k::sim_height_agl, 50.0f);
  cdu.press("InitRef");
  EXPECT_EQ(g_frame.current_page, 20);
  g_flags.ref_airport_entered = kTrue;
  cdu.press("InitRef");
  EXPECT_EQ(g_frame.current_page, 40);
  g_read.fs2k.set(blocks::fs2k::sim_height_agl, 50.5f);
  cdu_services().route_destination_ident = [] { return std::string("EDDF"); };  // APPROACH REF needs one
  cdu.press("InitRef");
  EXPECT_EQ(g_frame.current_page, 80);
}

TEST(CduKeyActions, HoldByHoldsInUse) {
  struct Case {
    int holds;
    std::int16_t page;
    std::int16_t hold_at;
  } cases[] = {{3, 201, kTrue}, {4, 1500, 0}, {5, 201, 0}};
  for (const Case& c : cases) {
    InputCdu cdu;
    g_fmc.route_built = kTrue;
    g_flags.gw_entered = kTrue;
    g_flags.crz_alt_entered = kTrue;
    key_services().hold_count = [n = c.holds] { return n; };
    g_frame.current_page = 201;
    cdu.press("Hold");
    EXPECT_EQ(g_frame.current_page, c.page) << c.holds;
    EXPECT_EQ(g_flags.legs_hold_at_mode, c.hold_at) << c.holds;
    if (c.hold_at) {
      cdu.press("Hold");  // pressed again: the offer is withdrawn
      EXPECT_EQ(g_flags.legs_hold_at_mode, 0);
    }
  }
  InputCdu cdu;
  g_frame.current_page = 0;
  cdu.press("Hold");
  EXPECT_EQ(g_frame.current_page, 100);  // no route
  g_fmc.route_built = 1;                 // any non-zero value is a route here
  g_flags.holds_exist = kTrue;
  cdu.press("Hold");
  EXPECT_EQ(g_frame.current_page, 1500);
}

TEST(CduKeyActions, DirInitTogglesDirectModeOnLegs) {
  InputCdu cdu;
  g_fmc.route_built = kTrue;
  g_frame.current_page = 0;
  cdu.press("DirIntc");
  EXPECT_EQ(g_frame.current_page, 200);
  EXPECT_EQ(g_flags.legs_direct_mode, 1);
  g_frame.current_page = 202;
  cdu.press("DirIntc");
  EXPECT_EQ(g_flags.legs_direct_mode, 0);
  EXPECT_EQ(g_frame.current_page, 202);
  g_fmc.route_built = 1;  // LEGS wants exactly True
  cdu.press("Legs");
  EXPECT_EQ(g_frame.current_page, 100);
}

}  // namespace
}  // namespace nc::test
