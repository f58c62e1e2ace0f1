#include <gtest/gtest.h>

#include "gaugepack/core/model_options.h"
#include "gaugepack/core/tests/fakes.h"

namespace gp {
namespace {

using test::Rig;

TEST(ModelId, ParameterStringMatchesWholeAndIgnoringCase) {
  const struct {
    const char* parameter;
    std::int32_t model;
  } cases[] = {
      {"42-300", 42300},  {"42-500", 42500},    {"72-200", 72200},    {"72-212", 72212},
      {"72-500", 72500},  {"72-200F", 72201},   {"72-200f", 72201},   {"72-200_72", 72202},
      {"72-200F ", 42300}, {"72-200_7", 42300}, {"", 42300},          {nullptr, 42300},
  };
  for (const auto& c : cases) {
    AircraftState s;
    read_model_id(c.parameter, s);
    EXPECT_EQ(s.ATR_MSYS_MODEL, c.model) << (c.parameter ? c.parameter : "(null)");
  }
}

constexpr const char* kOptions = "C:\\Sim\\ZELTA_ATR.CFG";

TEST(OptionsFile, DefaultsWithoutFile) {
  Rig rig;
  read_options_file(state);
  EXPECT_TRUE(state.opt_digital_vsi);
  EXPECT_FALSE(state.opt_cold_dark);
  EXPECT_TRUE(state.opt_gpws);
  EXPECT_TRUE(state.opt_altitude_callouts);
  EXPECT_EQ(state.opt_callout_accent, 0);
  EXPECT_TRUE(state.opt_tcas);
  EXPECT_TRUE(state.opt_cockpit_sounds);
}

TEST(OptionsFile, KeysFollowTheirRules) {
  Rig rig;
  auto& general = rig.ini.files[kOptions]["General"];
  general = {{"ColdDark", "2"}, {"GPWS", "0"}, {"Altitude", "1"}, {"Altitude Accent", "7"},
             {"TCAS", "2"},     {"Cockpit", "0"}};
  read_options_file(state);
  EXPECT_FALSE(state.opt_cold_dark);  // only 1 is a cold-and-dark start
  EXPECT_FALSE(state.opt_gpws);
  EXPECT_TRUE(state.opt_altitude_callouts);
  EXPECT_EQ(state.opt_callout_accent, 7);
  EXPECT_FALSE(state.opt_tcas);
  EXPECT_FALSE(state.opt_cockpit_sounds);
  general["ColdDark"] = "1";
  read_options_file(state);
  EXPECT_TRUE(state.opt_cold_dark);
}

TEST(OptionsFile, EachModelReadsItsOwnVsiKey) {
  Rig rig;
  const struct {
    std::int32_t model;
    const char* key;
  } cases[] = {{42300, "VSI.1"}, {42500, "VSI.2"}, {72200, "VSI.3"}, {72202, "VSI.4"},
               {72201, "VSI.5"}, {72212, "VSI.6"}, {72500, "VSI.7"}};
  for (const auto& c : cases) {
    rig.ini.files[kOptions]["General"] = {{c.key, "1"}};
    state.ATR_MSYS_MODEL = c.model;
    read_options_file(state);
    EXPECT_FALSE(state.opt_digital_vsi) << c.model;
    for (const auto& other : cases) {
      if (other.model == c.model) continue;
      state.ATR_MSYS_MODEL = other.model;
      read_options_file(state);
      EXPECT_TRUE(state.opt_digital_vsi) << other.model << " must not read " << c.key;
    }
  }
  // Before the model is known no VSI key is read at all.
  rig.ini.files[kOptions]["General"] = {{"VSI.1", "1"}};
  state.ATR_MSYS_MODEL = 0;
  read_options_file(state);
  EXPECT_TRUE(state.opt_digital_vsi);
}

TEST(ZeroFuelWeight, SumsEveryListedStationAndNamesEachItCannotCount) {
  Rig rig;
  state.ATR_MSYS_MODEL = 72500;
  const std::string cfg = "Aircraft\\ATR 72-500 Aerovane Pro\\Aircraft.cfg";
  EXPECT_EQ(aircraft_cfg_path(72500), cfg);
  EXPECT_EQ(aircraft_cfg_path(0), "Aircraft\\ Aerovane Pro\\Aircraft.cfg");
  EXPECT_EQ(read_zero_fuel_weight(state), 0);  // no file

  auto& wb = rig.ini.files[cfg]["weight_and_balance"];
  // A station that cannot count carries nothing and is named; the stations
  // after it count (a gap no longer ends the sum).
  const struct {
    const char* what;
    std::map<std::string, std::string> lines;
    double pounds;
    const char* told;  // nullptr: nothing told
  } cases[] = {
      {"two stations", {{"empty_weight", "22000"}, {"station_load.0", "1000"}, {"station_load.1", "1000"}}, 24000,
       nullptr},
      {"the first field is the weight", {{"station_load.0", "170.0, -20.0, 0.0, 0.0"}, {"station_load.1", "170"}}, 340,
       nullptr},
      {"quoted with a comment", {{"station_load.0", "\"170, 10\" // pilot"}}, 170, nullptr},
      {"a line missing",
       {{"empty_weight", "1000"}, {"station_load.0", "500"}, {"station_load.2", "800"}},
       2300,
       "station_load.1=: missing; the station carries nothing"},
      {"not a number", {{"empty_weight", "1000"}, {"station_load.0", "abc, 5"}, {"station_load.1", "100"}}, 1100,
       "station_load.0=abc, 5: not a load of 0 to 1000000 lb"},
      {"empty", {{"empty_weight", "1000"}, {"station_load.0", ""}, {"station_load.1", "100"}}, 1100,
       "station_load.0=: not a load of 0 to 1000000 lb"},
      {"negative", {{"empty_weight", "1000"}, {"station_load.0", "-170"}, {"station_load.1", "100"}}, 1100,
       "station_load.0=-170: not a load"},
      {"past a million", {{"empty_weight", "1000"}, {"station_load.0", "2e6"}, {"station_load.1", "100"}}, 1100,
       "station_load.0=2e6: not a load"},
      {"cut in its number", {{"empty_weight", "1000"}, {"station_load.0", "1."}, {"station_load.3", "100"}}, 1101,
       "station_load.2=: missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wb = c.lines;
    rig.ini.told.clear();
    EXPECT_EQ(read_zero_fuel_weight(state), static_cast<std::int32_t>(c.pounds * 0.4536));
    std::string told;
    for (const std::string& t : rig.ini.told) told += t + "\n";
    if (c.told)
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
    else
      EXPECT_EQ(told, "");
  }
}

}  // namespace
}  // namespace gp
