#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/env_codec.h"
#include "gaugepack/core/persistence.h"
#include "gaugepack/core/tests/fakes.h"

namespace gp {
namespace {

using test::Rig;

TEST(AircraftStateCatalogue, HoldsThePersistedFieldsOnceEach) {
  int bools = 0, ints = 0, doubles = 0;
  std::set<std::string> names;
  for (const SavedField& f : saved_fields()) {
    EXPECT_EQ(std::string(f.name).rfind("ATR_", 0), 0u) << f.name;
    EXPECT_TRUE(names.insert(f.name).second) << "twice: " << f.name;
    EXPECT_LE(f.lo, f.start) << f.name;
    EXPECT_GE(f.hi, f.start) << f.name;
    bools += f.type == FieldType::Bool;
    ints += f.type == FieldType::Int;
    doubles += f.type == FieldType::Double;
  }
  EXPECT_EQ(bools, 132);
  EXPECT_EQ(ints, 84);
  EXPECT_EQ(doubles, 7);
  EXPECT_EQ(find_saved_field("ATR_MSYS_INIT"), nullptr);
  ASSERT_NE(find_saved_field("ATR_MSYS_ELEC_DC_ESS_BUS"), nullptr);
}

TEST(EnvCodec, WritesEachTypeInItsForm) {
  Rig rig;
  env_set_int("I", -1);
  env_set_int("J", 175);
  env_set_bool("T", true);
  env_set_bool("F", false);
  env_set_double("D", 0.8);
  EXPECT_EQ(rig.env.vars["I"], "-1");
  EXPECT_EQ(rig.env.vars["J"], "175");
  EXPECT_EQ(rig.env.vars["T"], "1");
  EXPECT_EQ(rig.env.vars["F"], "0");
  EXPECT_EQ(rig.env.vars["D"], "0.800000");
}

TEST(EnvCodec, ReadsByTheTextRules) {
  Rig rig;
  struct Case {
    const char* text;  // null: the variable does not exist
    bool as_bool;
    std::int32_t as_int;
    double as_double;
  };
  const Case cases[] = {
      {nullptr, false, 0, 0.0},
      {"1", true, 1, 1.0},
      {"true", false, 0, 0.0},
      {"01", false, 1, 1.0},
      {"1 ", false, 1, 1.0},
      {"-1", false, -1, -1.0},
      {"175abc", false, 175, 175.0},
      {"0.800000", false, 0, 0.8},
      {"0.000000", false, 0, 0.0},
      {"nan", false, 0, 0.0},
      {"inf", false, 0, 0.0},
      {"0x10", false, 0, 0.0},
      {"99999999999", false, 2147483647, 99999999999.0},
      {"1234567890123456789", false, 2147483647, 1234567890123456789.0},  // 19 characters still fit
      {"12345678901234567890", false, 0, 0.0},                           // 20 do not: reads empty
  };
  for (const Case& c : cases) {
    rig.env.vars.erase("V");
    if (c.text != nullptr) rig.env.vars["V"] = c.text;
    const std::string label = c.text != nullptr ? c.text : "(missing)";
    EXPECT_EQ(env_get_bool("V"), c.as_bool) << label;
    EXPECT_EQ(env_get_int("V"), c.as_int) << label;
    EXPECT_DOUBLE_EQ(env_get_double("V"), c.as_double) << label;
  }
}

// A value inside the field's range and unlike its start value, exactly
// representable in six decimals.
void set_probe(const SavedField& f, AircraftState& s, int index) {
  switch (f.type) {
    case FieldType::Bool: f.as_bool(s) = !static_cast<bool>(f.start); break;
    case FieldType::Int: {
      double v = f.start + 1 + index % 5;
      if (v > f.hi) v = f.lo;
      f.as_int(s) = static_cast<std::int32_t>(v);
      break;
    }
    case FieldType::Double: f.as_double(s) = std::min(f.hi, 0.25 * (1 + index % 3)); break;
  }
}

TEST(StatePersistence, EveryPersistedFieldSurvivesSaveAndRestore) {
  Rig rig;
  AircraftState saved;
  int i = 0;
  for (const SavedField& f : saved_fields()) set_probe(f, saved, i++);
  saved.opt_cold_dark = true;  // not persisted
  state_save(saved);

  EXPECT_EQ(rig.env.vars.size(), 224u);
  EXPECT_EQ(rig.env.set_order.back(), "ATR_MSYS_INIT");
  EXPECT_EQ(rig.env.vars["ATR_MSYS_INIT"], "1");

  AircraftState restored;
  state_restore(restored);
  for (const SavedField& f : saved_fields()) {
    switch (f.type) {
      case FieldType::Bool: EXPECT_EQ(f.get_bool(restored), f.get_bool(saved)) << f.name; break;
      case FieldType::Int: EXPECT_EQ(f.get_int(restored), f.get_int(saved)) << f.name; break;
      case FieldType::Double: EXPECT_DOUBLE_EQ(f.get_double(restored), f.get_double(saved)) << f.name; break;
    }
  }
  EXPECT_FALSE(restored.opt_cold_dark);
}

TEST(StatePersistence, DoublesComeBackRoundedToSixDecimals) {
  Rig rig;
  AircraftState s;
  s.ATR_FDAU_TQ_DIFF1 = 0.0000004;
  s.ATR_FDAU_TQ_DIFF2 = 0.8;
  state_save(s);
  AircraftState r;
  state_restore(r);
  EXPECT_EQ(r.ATR_FDAU_TQ_DIFF1, 0.0);
  EXPECT_DOUBLE_EQ(r.ATR_FDAU_TQ_DIFF2, 0.8);
}

TEST(StatePersistence, RestoreWithoutMarkerSavesInstead) {
  Rig rig;
  rig.env.vars["ATR_MSYS_DH"] = "500";
  rig.env.vars["ATR_MSYS_INIT"] = "true";  // only "1" counts
  AircraftState s;
  s.ATR_MSYS_DH = 200;
  state_restore(s);
  EXPECT_EQ(s.ATR_MSYS_DH, 200);
  EXPECT_EQ(rig.env.vars["ATR_MSYS_DH"], "200");
  EXPECT_EQ(rig.env.vars["ATR_MSYS_INIT"], "1");
}

TEST(StatePersistence, OutOfRangeValuesAreClampedIntoTheirField) {
  Rig rig;
  state_save(AircraftState{});
  struct Case {
    const char* name;
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"ATR_DSPP_RANGE", "99", 5},
      {"ATR_DSPP_BRG1", "-4", 0},
      {"ATR_MSYS_APLT_VS", "-99999", -6000},
      {"ATR_MSYS_APLT_HMODE", "17", 5},
      {"ATR_MSYS_ALT_SEL", "2147483647", 30000},
      {"ATR_MSYS_PUSH_CMD", "-1", 0},
      {"ATR_MSYS_ENG1_TRQ1_BUG", "7.500000", 1.0},
      {"ATR_MSYS_ENG1_TRQ2_BUG", "-0.5", 0.0},
      {"ATR_MSYS_ADF_STBY", "123456789.000000", 9999.9},
      {"ATR_FIRE_AGENT1_CNT", "-1", -1},  // in range: kept as it is
      {"ATR_FIRE_AGENT2_CNT", "50", 29},  // a discharge that can still end
      {"ATR_MSYS_ELEC_BATT_STATUS", "-1", -1},  // the wrapped charge, 4294967295
  };
  for (const Case& c : cases) rig.env.vars[c.name] = c.text;
  AircraftState r;
  state_restore(r);
  for (const Case& c : cases) {
    const SavedField* f = find_saved_field(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    const double got = f->type == FieldType::Int ? f->get_int(r) : f->get_double(r);
    EXPECT_DOUBLE_EQ(got, c.expected) << c.name << " = " << c.text;
  }
}

TEST(RmiKnobs, MarkerAndBuffersFollowTheirOwnRules) {
  Rig rig;
  RmiKnobs knobs{2, 3};
  rmi_knobs_restore("ATR_RMI", knobs);  // no marker: saves
  EXPECT_EQ(rig.env.vars["ATR_RMI.LEFT_KNOB"], "2");
  EXPECT_EQ(rig.env.vars["ATR_RMI.RIGHT_KNOB"], "3");
  EXPECT_EQ(rig.env.vars["ATR_RMI.INIT"], "X");
  EXPECT_EQ(rig.env.set_order.back(), "ATR_RMI.INIT");

  rig.env.vars["ATR_RMIA.INIT"] = "0";  // any text restores
  rig.env.vars["ATR_RMIA.LEFT_KNOB"] = "-1";
  rig.env.vars["ATR_RMIA.RIGHT_KNOB"] = "1234567890";  // does not fit 10 characters: reads 0
  RmiKnobs other{5, 5};
  rmi_knobs_restore("ATR_RMIA", other);
  EXPECT_EQ(other.left, -1);
  EXPECT_EQ(other.right, 0);
}

}  // namespace
}  // namespace gp
