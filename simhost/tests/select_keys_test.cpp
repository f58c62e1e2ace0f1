// The select mode's keys: which group each key chooses from each state, and
// the steps at the ends of the ADF's and the transponder's digits.
#include <gtest/gtest.h>

#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "simhost/key_events.h"
#include "simhost/select_keys.h"
#include "simhost/variables.h"

namespace simhost {
namespace {

TEST(SelectKeys, KeysChooseAndCycleTheGroups) {
  struct Case {
    int state;
    char key;
    int after;
  };
  const Case cases[] = {
      {select::kNone, 'c', select::kCom1Whole},        {select::kCom1Whole, 'C', select::kCom1Fraction},
      {select::kCom2Fraction, 'c', select::kCom1Whole}, {select::kCom1Fraction, '2', select::kCom2Whole},
      {select::kCom2Whole, '3', select::kCom2Whole},    {select::kNav2Fraction, '1', select::kNav1Whole},
      {select::kCom1Fraction, 'n', select::kNav1Whole}, {select::kAdfTenths, 'a', select::kAdf100},
      {select::kAdf100, '4', select::kAdfTenths},       {select::kXpdr1000, 't', select::kXpdr100},
      {select::kXpdr1, '1', select::kXpdr1000},         {select::kNone, '2', select::kNone},
      {select::kXpdr10, select::kEscape, select::kNone}, {19, 'x', 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.state << " '" << c.key << "'");
    EXPECT_EQ(select_after_key(c.state, c.key), c.after);
  }
  EXPECT_TRUE(is_select_key('T'));
  EXPECT_TRUE(is_select_key('='));
  EXPECT_FALSE(is_select_key('5'));
  EXPECT_FALSE(is_select_key('x'));
}

TEST(SelectKeys, StepsWrapWithinTheirDigits) {
  namespace pv = panel::var;
  Variables vars;
  KeyEvents keys(vars);
  // ADF 1799.9: hundreds up wraps to 0199.9, tenths up to .0 without a
  // carry; 0100.0 hundreds down wraps to 1700.0.
  vars.set_word(pv::kAdfFrequency, 0x799);
  vars.set_word(pv::kAdfExtended, 0x109);
  step_selected(select::kAdf100, +1, vars, keys, 0, 0);
  EXPECT_EQ(vars.word(pv::kAdfFrequency), 0x199u);
  EXPECT_EQ(vars.word(pv::kAdfExtended), 0x009u);
  step_selected(select::kAdfTenths, +1, vars, keys, 0, 0);
  EXPECT_EQ(vars.word(pv::kAdfFrequency), 0x199u);
  EXPECT_EQ(vars.word(pv::kAdfExtended), 0x000u);
  vars.set_word(pv::kAdfFrequency, 0x100);
  step_selected(select::kAdf100, -1, vars, keys, 0, 0);
  EXPECT_EQ(vars.word(pv::kAdfFrequency), 0x700u);
  EXPECT_EQ(vars.word(pv::kAdfExtended), 0x100u);
  EXPECT_EQ(keys.count(panel::key::kAdfSet), 3u);
  // Transponder 7000: the thousands up wraps to 0, the units down to 7.
  vars.set_word(pv::kTransponderCode, 0x7000);
  step_selected(select::kXpdr1000, +1, vars, keys, 0, 0);
  step_selected(select::kXpdr1, -1, vars, keys, 0, 0);
  EXPECT_EQ(vars.word(pv::kTransponderCode), 0x0007u);
  // Nothing selected: nothing changes.
  const std::size_t events = keys.log().size();
  step_selected(select::kNone, +1, vars, keys, 0, 0);
  EXPECT_EQ(keys.log().size(), events);
}

}  // namespace
}  // namespace simhost
