/*
 * Pins down the behaviour of the panel helpers: tooltip formatting, mouse repeat flags, record
 * builders and layouts, and the lookups between numbers and names. The tests call the public
 * functions with literal inputs and share no state, so they can run in any order. The last one
 * walks the real key and variable tables, so a row added out of token or id order fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "platform/panel/key_events.h"
#include "platform/panel/panel.h"
#include "platform/panel/tooltip.h"
#include "platform/panel/variables.h"

namespace {

using panel::TooltipValue;

struct TooltipCase {
  const char* text;
  TooltipValue a1;
  TooltipValue a2;
  const char* expected;
};

TEST(Tooltip, FormatsPlaceholdersUnitsAndPercentSigns) {
  // -2.25 is an exact tie in binary, so .1f rounds it to even and gives -2.2, while d drops the
  // fraction and turns -1234.9 into -1234. The degree sign is split from the C because the hex
  // escape would otherwise take the C as a further digit.
  const TooltipCase cases[] = {
      {"Orange speed bug: %1!.0f!%kts", {120.4, nullptr}, {}, "Orange speed bug: 120kts"},
      {"TQ: %1!.1f!% (FDAU: %2!.1f!%)", {85.04, nullptr}, {-2.25, nullptr}, "TQ: 85.0% (FDAU: -2.2%)"},
      {"Oil Temperature #1: %1!.0f!%\xC2\xB0" "C", {74.6, nullptr}, {}, "Oil Temperature #1: 75\xC2\xB0" "C"},
      {"Range Selector: %1!s!", {0, "80 NM"}, {}, "Range Selector: 80 NM"},
      {"Range Selector: %1!s!", {0, nullptr}, {}, "Range Selector: "},
      {"Vertical Speed: %1!d!fpm", {-1234.9, nullptr}, {}, "Vertical Speed: -1234fpm"},
      {"100%% sure", {}, {}, "100% sure"},
      {"trailing %", {}, {}, "trailing %"},
      {"bad %1!.0q! stays", {1, nullptr}, {}, "bad %1!.0q! stays"},
      {"missing %3!d! stays", {1, nullptr}, {}, "missing %3!d! stays"},
      {"unterminated %1!d", {1, nullptr}, {}, "unterminated %1!d"},
      {"%2!s!/%1!.2f!", {1.5, nullptr}, {0, "x"}, "x/1.50"},
  };
  for (const auto& c : cases) {
    // Both arguments are passed even when the text uses only one, so %3 is the first number
    // without an argument.
    const TooltipValue args[2] = {c.a1, c.a2};
    EXPECT_EQ(panel::format_tooltip(c.text, args), c.expected) << c.text;
  }
}

TEST(Tooltip, HugeValuesAndWidthsStayBounded) {
  const TooltipValue args[1] = {{1e300, nullptr}};
  // 127 characters are what a 128-byte buffer holds beside its terminating zero.
  EXPECT_LE(panel::format_tooltip("%1!999.999f!", args).size(), 127u);
  EXPECT_EQ(panel::format_tooltip("%1!d!", args), "0");  // out of integer range
}

// The last two masks differ only in 0x00020000. With that bit set the click bit joins kDownRepeat;
// the other masks here lack it and give kDownRepeat alone.
TEST(Mouse, RepeatCarriesTheClickBitOnlyWhereReleasesAreTaken) {
  using namespace panel::mouse;
  // Knob: left/right, repeat, no release: repeats are bare.
  EXPECT_EQ(repeat_flags(0xA0200000u, kLeftSingle), kDownRepeat);
  EXPECT_EQ(repeat_flags(0xA0200000u, kRightSingle), kDownRepeat);
  // Trim switch: left, repeat, left release: repeats are presses.
  EXPECT_EQ(repeat_flags(0x20220000u, kLeftSingle), kDownRepeat | kLeftSingle);
  // XPDR key: left, repeat.
  EXPECT_EQ(repeat_flags(0x20200000u, kLeftSingle), kDownRepeat);
}

TEST(Records, BuildersAndLayout) {
  static_assert(std::is_standard_layout_v<panel::ElementNeedle>);
  static_assert(std::is_standard_layout_v<panel::ElementString>);
  static_assert(std::is_standard_layout_v<panel::MOUSERECT>);
  // Being constexpr, the list compiles only while the builders used in it can run at compile time.
  static constexpr panel::MOUSERECT list[] = {
      panel::mouse_parent({0, 0, 0, 0}, 42752),
      panel::mouse_tooltip("Range Selector: %1!s!", 1),
      panel::mouse_end_parent(),
      panel::mouse_end(),
  };
  EXPECT_EQ(list[0].rect_type, panel::kMouseParent);
  EXPECT_EQ(list[1].event_id, 1u);
  EXPECT_STREQ(list[1].mouse_function.text, "Range Selector: %1!s!");
  EXPECT_EQ(list[3].rect_type, panel::kMouseEnd);
  panel::IMPORT_TABLE imports;
  EXPECT_EQ(imports.panels.fnid, 0x0Fu);
  EXPECT_EQ(imports.end.fnid, 0u);
  panel::MODULE_VAR v;
  // The upper half is filled with ones to show that low32 drops it.
  v.var_value.raw = 0xFFFFFFFF00001234ull;
  EXPECT_EQ(panel::low32(v), 0x1234u);
}

TEST(Names, KeyAndVariableTablesRoundTrip) {
  EXPECT_EQ(panel::key::key_name(0x102C1), "battery_master_toggle");
  EXPECT_EQ(panel::key::key_id("battery_master_toggle"), 0x102C1u);
  // 0x1011C is 65820, so this line and the next ask for the same id in hexadecimal and in decimal.
  EXPECT_EQ(panel::key::key_id("0x1011C"), 0x1011Cu);
  EXPECT_EQ(panel::key::key_id("65820"), 65820u);
  EXPECT_FALSE(panel::key::key_id("no_such_event").has_value());
  EXPECT_FALSE(panel::key::key_id("0x").has_value());
  for (const auto& k : panel::key::key_names()) EXPECT_EQ(panel::key::key_id(k.name), k.id) << k.name;
  // Both tables are searched by halving: strictly ascending.
  const auto keys = panel::key::key_names();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.id <= b.id; }));
  const auto vars = panel::var::var_table();
  EXPECT_TRUE(std::is_sorted(vars.begin(), vars.end(), [](const auto& a, const auto& b) { return a.token <= b.token; }));
  // Compares addresses: the lookup must return the table's own row, not a copy or a neighbour.
  for (const auto& v : vars) EXPECT_EQ(panel::var::var_info(v.token), &v) << v.name;
  EXPECT_EQ(panel::var::var_type(24), panel::kVarBcd);
  EXPECT_EQ(panel::var::var_type(43), panel::kVarInt32);
  EXPECT_EQ(panel::var::var_type(74), panel::kVarFloat64);
  EXPECT_EQ(panel::var::var_type(9999), panel::kVarFloat64);
  EXPECT_EQ(panel::var::var_token("altitude"), 74u);
  EXPECT_EQ(panel::var::var_token("866"), 866u);
  EXPECT_FALSE(panel::var::var_token("-1").has_value());
}

}  // namespace
