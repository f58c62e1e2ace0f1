// Performance records: weight bands, take-off speeds, and the torque tables'
// reference rows and shape.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gaugepack/core/steps.h"
#include "gaugepack/core/tests/fakes.h"
#include "gaugepack/systems/performance.h"
#include "platform/panel/variables.h"

namespace gp {
namespace {

namespace pv = panel::var;

// The functions under test read the shared state and the simulator variables, so a test prepares
// both through these helpers first. GoogleTest builds a new fixture for every test, so each one
// gets its own rig.
struct PerfTest : ::testing::Test {
  test::Rig rig;
  // Gross weight w kg: all of it zero-fuel weight, tanks empty.
  void weigh(std::int32_t zfw) {
    state.ATR_MSYS_ZFW = zfw;
    rig.sim.vars[pv::kFuelRightTank] = 0;
    rig.sim.vars[pv::kFuelLeftTank] = 0;
    // Has no effect while both tanks are 0, but the gross weight test fills them after this call
    // and relies on 6.7.
    rig.sim.vars[pv::kFuelWeightPerUnit] = 6.7;
  }
  void load(std::int32_t model) {
    // Must be set before the call below, which takes no argument and loads the record for the
    // model in state.
    state.ATR_MSYS_MODEL = model;
    load_performance_record();
  }
};

TEST_F(PerfTest, WeightBandTakesTheNearestBandAndTheLighterAtTheMidpoint) {
  struct Case {
    std::int32_t model, kg, band;
  };
  // Weights beyond the bands take the end band: 17500 gives 4, the last of five, and -5 gives 0. A
  // midpoint goes to the lighter side, so 16450 stays in band 3 and 16451 moves to 4.
  const Case cases[] = {
      {42300, 12000, 0}, {42300, 13500, 0}, {42300, 13501, 1}, {42300, 17500, 4},
      {42300, 16450, 3}, {42300, 16451, 4},  // midpoint of 16000 and 16900
      {72212, 16500, 1}, {72212, 16501, 2}, {72500, 40000, 11}, {72500, -5, 0},
  };
  for (const Case& c : cases) {
    load(c.model);
    weigh(c.kg);
    // The family is dereferenced unchecked, so a new row must name a model that has one.
    EXPECT_EQ(weight_band_index(performance_record(*family_of_model(c.model))), c.band) << c.model << " " << c.kg;
  }
}

TEST_F(PerfTest, GrossWeightAddsBothTanksInKilogramsAndIgnoresNonNumbers) {
  weigh(12000);
  EXPECT_EQ(gross_weight_kg(), 12000);  // empty tanks: the zero-fuel weight
  rig.sim.vars[pv::kFuelRightTank] = 100;
  rig.sim.vars[pv::kFuelLeftTank] = 200;
  EXPECT_EQ(gross_weight_kg(), 12000 + 911);  // trunc(300 x 6.7 x 0.4536) = 911
  // One unreadable tank drops the fuel as a whole: the 100 units still in the right tank are not
  // counted either.
  rig.sim.vars[pv::kFuelLeftTank] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(gross_weight_kg(), 12000);
  // With the zero-fuel weight at its maximum, any fuel would overflow a 32-bit sum, so the result
  // must stop at INT32_MAX.
  rig.sim.vars[pv::kFuelLeftTank] = 1e300;
  state.ATR_MSYS_ZFW = INT32_MAX;
  EXPECT_EQ(gross_weight_kg(), INT32_MAX);
}

TEST_F(PerfTest, TakeoffSpeedsOfTheCurrentModelAndTheSeventy200Variants) {
  std::int32_t v1, vr, v2;
  for (std::int32_t model : {72200, 72201, 72202}) {
    load(model);
    weigh(19000);
    takeoff_speeds(v1, vr, v2);
    EXPECT_EQ(std::tie(v1, vr, v2), std::make_tuple(107, 107, 111)) << model;
  }
  load(42500);
  weigh(18600);
  takeoff_speeds(v1, vr, v2);
  EXPECT_EQ(std::tie(v1, vr, v2), std::make_tuple(110, 110, 115));
  // The weight stays and v1, vr and v2 still hold 110, 110 and 115, so the zeros prove that an
  // unknown model overwrites the outputs.
  state.ATR_MSYS_MODEL = 12345;
  takeoff_speeds(v1, vr, v2);
  EXPECT_EQ(std::tie(v1, vr, v2), std::make_tuple(0, 0, 0));
}

TEST_F(PerfTest, FillingIsRepeatableAndClearsOldBands) {
  ModelPerformance& r = performance_record(PerfFamily::k42300);
  // Plants values in the live record, since r is a reference. Index 7 lies past the five bands 0
  // to 4, so only clearing can remove it.
  r.band_weight[7] = 99;
  r.v2_speed[19] = 99;
  load(42300);
  const ModelPerformance first = r;
  EXPECT_EQ(r.band_weight[7], 0);
  EXPECT_EQ(r.v2_speed[19], 0);
  EXPECT_EQ(r.band_count, 5);
  EXPECT_EQ(r.torque_clb_low, 90.0);
  load(42300);
  // Compares the raw bytes with a copy taken before the second load; r itself is refilled in
  // place.
  EXPECT_EQ(std::memcmp(&first, &r, sizeof r), 0);
  // Row 5 is band 0 of the second half, after the five rows of the first.
  EXPECT_EQ(torque_table(PerfFamily::k42300).cells[5][9][6], 47.7);
}

// The table file as the build reads it.
struct TsvRow {
  std::string family, source;
  int half, band, alt;
  std::vector<double> v;
};

// Splits each data line on whitespace and skips blank lines, remarks and the heading. A file that
// cannot be opened gives an empty list, not an error.
std::vector<TsvRow> read_tsv() {
  std::ifstream in(GP_TORQUE_TSV);
  std::vector<TsvRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("family", 0) == 0) continue;
    std::istringstream f(line);
    TsvRow r;
    f >> r.family >> r.half >> r.band >> r.alt;
    r.v.resize(7);
    for (double& x : r.v) f >> x;
    f >> r.source;
    rows.push_back(r);
  }
  return rows;
}

TEST(TorqueTables, ReferenceRowsAreMarkedAndCompiledUnchanged) {
  using Key = std::tuple<std::string, int, int, int>;
  const std::map<Key, std::vector<double>> reference = {
      {{"42-300", 1, 0, 0}, {90.0, 90.0, 90.0, 90.0, 88.9, 83.1, 77.6}},
      {{"42-300", 1, 0, 5}, {90.0, 86.5, 81.9, 77.4, 73.1, 68.7, 64.2}},
      {{"42-300", 1, 0, 9}, {71.5, 69.5, 66.0, 63.0, 59.6, 55.3, 53.1}},
      {{"42-300", 2, 0, 0}, {90.0, 90.0, 90.0, 84.9, 79.6, 74.5, 69.6}},
      {{"42-300", 2, 0, 9}, {64.1, 62.4, 59.5, 56.5, 53.5, 50.6, 47.7}},
      {{"42-500", 1, 0, 0}, {96.7, 97.7, 98.5, 99.9, 100.9, 95.8, 90.5}},
      {{"72-200", 1, 1, 0}, {102.3, 102.3, 102.3, 102.3, 102.3, 95.9, 91.6}},
      {{"72-212", 2, 0, 0}, {90.1, 90.1, 90.1, 86.3, 81.4, 76.9, 72.6}},
      {{"72-500", 1, 1, 0}, {94.5, 94.5, 94.5, 89.8, 84.7, 80.2, 75.7}},
  };
  test::Rig rig;
  int spec_rows = 0;
  for (const TsvRow& r : read_tsv()) {
    const auto it = reference.find({r.family, r.half, r.band, r.alt});
    // Works in both directions: a row listed above must be marked spec, and a row not listed must
    // be marked generated.
    EXPECT_EQ(r.source, it != reference.end() ? "spec" : "generated") << r.family << " " << r.band << " " << r.alt;
    if (it == reference.end()) continue;
    ++spec_rows;
    EXPECT_EQ(r.v, it->second);
    // The compiled table holds the same row.
    const PerfFamily f = *family_of_model(r.family == "42-300"   ? 42300
                                          : r.family == "42-500" ? 42500
                                          : r.family == "72-200" ? 72200
                                          : r.family == "72-212" ? 72212
                                                                 : 72500);
    fill_performance(f);
    // Halves count from 1 and the second follows all bands of the first: for the 42-300, half 2
    // band 0 is 0 + 1 x 5 = row 5.
    const int row = r.band + (r.half - 1) * performance_record(f).band_count;
    for (int t = 0; t < 7; ++t) EXPECT_EQ(torque_table(f).cells[row][r.alt][t], it->second[t]);
  }
  // Without this count a missing file or a lost reference row would pass unnoticed, as the loop
  // would simply check less.
  EXPECT_EQ(spec_rows, 9);
}

TEST(TorqueTables, ShapeRulesHoldInEveryFamily) {
  test::Rig rig;
  const std::map<PerfFamily, std::vector<double>> plateau = {
      {PerfFamily::k42300, {90.0, 90.0}}, {PerfFamily::k42500, {108.0}}, {PerfFamily::k72200, {102.3, 101.2}},
      {PerfFamily::k72212, {100.0, 90.1}}, {PerfFamily::k72500, {94.5}}};
  for (const auto& [f, tops] : plateau) {
    fill_performance(f);
    const auto& c = torque_table(f).cells;
    const int n = performance_record(f).band_count;
    const int halves = family_has_second_half(f) ? 2 : 1;
    // Stops the test here on a mismatch, because tops[h] is indexed by half below.
    ASSERT_EQ(static_cast<int>(tops.size()), halves);
    for (int h = 0; h < halves; ++h) {
      double largest = 0;
      for (int b = 0; b < n; ++b) {
        const int row = b + h * n;
        for (int a = 0; a < kAltitudePoints; ++a)
          for (int t = 0; t < kTemperaturePoints; ++t) {
            const double v = c[row][a][t];
            const std::string at = std::string(family_name(f)) + " row " + std::to_string(row) + " alt " +
                                   std::to_string(a) + " temp " + std::to_string(t);
            largest = std::max(largest, v);
            EXPECT_GT(v, 0.0) << at;
            // The guards on a, t and b keep the neighbour index from going below zero.
            if (a > 0) {
              EXPECT_LE(v, c[row][a - 1][t]) << at;
            }
            // The 42-500 climbs to its peak before it falls, as in its reference row from 96.7 to
            // 100.9, so the rule against rising is lifted at the three lowest altitude points.
            const bool rising_part = f == PerfFamily::k42500 && a <= 2;
            if (t > 0 && !rising_part) {
              EXPECT_LE(v, c[row][a][t - 1]) << at;
            }
            if (b > 0) {
              EXPECT_GE(v, c[row - 1][a][t]) << at;
            }
            // Row b is the same band in the first half, which the second half may equal but not
            // exceed.
            if (h == 1) {
              EXPECT_LE(v, c[b][a][t]) << at;
            }
          }
      }
      // The top figure must be reached exactly, not just respected as a ceiling.
      EXPECT_EQ(largest, tops[h]) << family_name(f) << " half " << h;
    }
    // The flat-rated families hold the plateau in the cold, low corner.
    if (f != PerfFamily::k42500) {
      EXPECT_EQ(c[0][0][0], tops[0]) << family_name(f);
    }
    if (f == PerfFamily::k42500) {
      EXPECT_LT(c[0][0][0], c[0][0][4]);
    }
    // Rows past the table stay empty.
    if (n * halves < kTorqueRows) {
      // Looks at the first unused row, row 10 for the 42-300 with its two halves of 5. The
      // condition keeps the index inside the array when a family fills it.
      EXPECT_EQ(c[n * halves][0][0], 0.0) << family_name(f);
    }
  }
}

}  // namespace
}  // namespace gp
