/*
 * Checks how queued field names turn into block contents. Each test puts the gauge's values in a
 * fake host and the program's in the export records, queues names with add_change, and then calls
 * drain, which refreshes g_read from the host and leaves the merged result in g_write. The host
 * itself is not written, so it keeps the gauge's values for the next drain. The route tests also
 * supply an ExportSources object, from which the flight plan fields are taken.
 */
#include <gtest/gtest.h>

#include <map>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/link/tests/fake_host.h"

namespace {

using namespace nc;
using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace pf = blocks::performance;
namespace pn = blocks::panel;
namespace ch = blocks::change;

// The "gauge side": blocks the refresh reads from, and a count of refreshes.
struct QueueTest : ::testing::Test {
  void SetUp() override {
    // The records are program-wide, so values from an earlier test would otherwise still be there.
    test::reset_frame_globals();
    host.create_all();
  }
  void TearDown() override { test::reset_frame_globals(); }

  // Stands in for the main cycle's drain: the callback counts the refreshes of each block and
  // copies the host's bytes to g_read. The counts add up over all drains of one test.
  void drain() {
    export_changes(g_changes, [this](BlockId id) {
      ++refreshes[id];
      const auto src = host.block(id);
      std::copy(src.begin(), src.end(), g_read.bytes(id).begin());
    });
  }

  test::FakeHost host;
  std::map<BlockId, int> refreshes;
};

TEST_F(QueueTest, OneFieldQueuedTwiceIsRefreshedOnceAndCarriesTheLastValue) {
  host.view<BlockId::Performance>().set(pf::crzspd, 300);  // the gauge's own value
  g_performance_export.set(pf::clbspd, 250);
  add_change("PERF", "clbspd");
  g_performance_export.set(pf::clbspd, 280);
  // The section name matches despite its spaces and lower case, so this is the same entry as
  // before. The value is read from the export record at the drain, which is why 280 and not 250
  // arrives.
  add_change(" perf ", "clbspd");
  EXPECT_EQ(g_changes.size(), 1u);
  EXPECT_TRUE(g_changes.dirty().performance);
  drain();
  EXPECT_EQ(refreshes[BlockId::Performance], 1);
  EXPECT_EQ(g_write.performance.get(pf::clbspd), 280);
  EXPECT_EQ(g_write.performance.get(pf::crzspd), 300) << "fields not queued keep the gauge's value";
  EXPECT_EQ(g_changes.size(), 0u);
}

TEST_F(QueueTest, AllOnThePanelWritesTheBlockBackUnchanged) {
  auto gauge = host.view<BlockId::Panel>();
  gauge.set(pn::lnav, 1);
  gauge.set(pn::n1_1, 88.5f);
  gauge.set(pn::fmc_power_a, 1);
  // The export disagrees with the gauge on purpose: had ALL copied the panel's export fields, lnav
  // would come out as -1 instead of 1.
  g_panel_export.set(pn::lnav, -1);
  add_change("PANL", "ALL");
  drain();
  // The drain empties the queue but leaves the dirty flag up, since the caller still has to write
  // the block.
  EXPECT_TRUE(g_changes.dirty().panel);
  EXPECT_TRUE(std::equal(g_write.panel.bytes.begin(), g_write.panel.bytes.end(), host.block(BlockId::Panel).begin()));
}

TEST_F(QueueTest, ItemsMatchExactlyAndSkipTheGaugesOwnWords) {
  g_panel_export.set(pn::fmc_power_a, 0);
  host.view<BlockId::Panel>().set(pn::fmc_power_a, 1);
  g_change_export.set(ch::vguid_flag, 5);
  g_performance_export.set(pf::oat, 15);
  add_change("PANL", "fmc_power_a");
  add_change("CHNG", "vguid_flag");
  // Unlike the section, the item is case-sensitive: OAT is not oat, so the 15 set above does not
  // arrive. The unknown section XXXX marks nothing as dirty for the flight plan.
  add_change("PERF", "OAT");
  add_change("XXXX", "oat");
  EXPECT_FALSE(g_changes.dirty().flight_plan);
  drain();
  EXPECT_EQ(g_write.panel.get(pn::fmc_power_a), 1);
  EXPECT_EQ(g_write.change.get(ch::vguid_flag), 0);
  EXPECT_EQ(g_write.performance.get(pf::oat), 0);
  EXPECT_EQ(refreshes.count(BlockId::FlightPlan), 0u);
}

// Queues only oat, yet expects the ratings, types, selected temperature and tr_alt to be set too.
// The rating follows 24 - 2 * to_rating, so 1 gives 22. A tr_alt of 800 in the block is kept,
// while 0 is replaced by 1500.
TEST_F(QueueTest, EveryPerfEntrySetsRatingsTypesAndTemperature) {
  struct Case {
    std::int16_t to_rating;
    std::int32_t eng_rating;
    std::int16_t sel_entered;
    std::int32_t sel;
    std::int32_t block_tr_alt;
    std::int32_t tr_alt;
  };
  const Case cases[] = {
      {0, 24, kFalse, 999, 0, 1500},
      {1, 22, kTrue, 42, 0, 1500},
      {2, 20, kFalse, 999, 800, 800},
      {7, 24, kFalse, 999, 0, 1500},  // another rating leaves the gauge's word
  };
  for (const Case& c : cases) {
    host.view<BlockId::Performance>().set(pf::eng_rating, 24);
    host.view<BlockId::Performance>().set(pf::tr_alt, c.block_tr_alt);
    g_fmc.to_rating = c.to_rating;
    g_fmc.clb_rating = 2;
    g_fmc.des_path_mode = 1;
    g_fmc.tr_alt = 1500;
    g_fmc.sel_temp = 42;
    g_flags.sel_temp_entered = c.sel_entered;
    g_performance_export.set(pf::oat, 21);
    add_change("PERF", "oat");
    drain();
    const auto& w = g_write.performance;
    EXPECT_EQ(w.get(pf::eng_rating), c.eng_rating) << c.to_rating;
    EXPECT_EQ(w.get(pf::clbtype), 2);
    EXPECT_EQ(w.get(pf::destype), 1);
    EXPECT_EQ(w.get(pf::sel), c.sel);
    EXPECT_EQ(w.get(pf::tr_alt), c.tr_alt);
    EXPECT_EQ(w.get(pf::oat), 21);
  }
}

TEST_F(QueueTest, TheQueueNeverOverflows) {
  // Unknown item names still take up entries, which is how the queue is filled to its 1000.
  for (int i = 0; i < 1000; ++i) add_change("PANL", "bogus" + std::to_string(i));
  EXPECT_EQ(g_changes.size(), 1000u);
  add_change("PANL", "lnav");
  // The queue is full, so lnav is dropped, but bogus3 is already in it and counts as a duplicate.
  // That is why dropped is 1 and not 2.
  add_change("PANL", "bogus3");
  EXPECT_EQ(g_changes.size(), 1000u);
  EXPECT_EQ(g_changes.dropped(), 1u);
  drain();
  EXPECT_EQ(g_changes.size(), 0u);
  // A thousand entries for one block still cost a single refresh.
  EXPECT_EQ(refreshes[BlockId::Panel], 1);
}

// A route of 300 nm: top of climb at 40, top of descent 90 nm before the end.
class TestRoute : public ExportSources {
 public:
  // Point 0 is the origin and is not counted, so five points give a count of 4.
  std::int32_t point_count() const override { return static_cast<std::int32_t>(points.size()) - 1; }
  RouteEndExport origin() const override { return {"EDDF", 50.0f, 8.5f, 364}; }
  RouteEndExport destination() const override { return {"LOWW", 48.1f, 16.6f, 600}; }
  RoutePointExport point(std::int32_t i) const override { return points.at(static_cast<std::size_t>(i)); }
  // Lets the export write a reformatted frequency back into the route, which the separator test
  // reads afterwards.
  void set_point_freq(std::int32_t i, const std::string& f) override { points.at(static_cast<std::size_t>(i)).freq = f; }
  VnavExport vnav() const override { return {1, 2, 3, 4, 40, 90, 300}; }
  std::int32_t hold_count() const override { return holds; }
  FixInfoExport fix_info() const override { return {"ABC", 1.0f, 2.0f, 1, {100000.0f, 0, 0}, {90.0f, 0, 0}}; }

  std::vector<RoutePointExport> points;
  std::int32_t holds = 0;
};

// Builds a route point with fixed altitudes of 5000 and 7000; a test names just what it varies.
RoutePointExport pt(const char* id, const char* type, float cum, const char* freq, const char* kind = "N",
                    std::int16_t speed = 250) {
  RoutePointExport p;
  p.ident = id;
  p.type = type;
  p.cum_distance = cum;
  p.freq = freq;
  p.kind = kind;
  p.target_speed = speed;
  p.alt1 = 5000;
  p.alt2 = 7000;
  return p;
}

TEST_F(QueueTest, RouteExportEncodesPhasesFrequenciesAndRestrictions) {
  for (char sep : {'.', ','}) {
    g_decimal_separator = sep;
    TestRoute route;
    route.points = {pt("EDDF", "APT", 0, std::string(6, '\0').c_str()), pt("TAU", "VOR", 39.9f, "113.90", "A"),
                    pt("ABCDEFG", "ISC", 40, "000.00", "M", 1250), pt("XYZ", "NDB", 209.9f, "000.00", "T"),
                    pt("RW29", "RWY", 210, "110.50", "B")};
    // A C string ends at its first zero byte, so pt received an empty text for this point. The six
    // zero bytes have to be put in here.
    route.points[0].freq.assign(6, '\0');
    set_export_sources(&route);
    // Marks the origin's type before the export: APT has no code of its own in this table, so the
    // 9 must survive.
    g_flight_plan_export.set(fp::wpt(0).type_code, 9);
    export_route_points();
    const auto& x = g_flight_plan_export;
    EXPECT_EQ(x.get(fp::dept_id), "EDDF");
    EXPECT_EQ(x.get(fp::dept_alt), 364);
    EXPECT_EQ(x.get(fp::num_wpt), 4);
    // The climb ends at 40 and the descent starts at 300 - 90 = 210. A point exactly on a limit
    // belongs to the next phase: 39.9 is 1, 40 is 2, 209.9 is 2 and 210 is 3.
    const std::int32_t phases[] = {1, 1, 2, 2, 3};
    const std::int32_t types[] = {9, 0, 1, 2, 3};
    const std::int32_t restrictions[] = {0, 1, 4, 3, 2};
    // The separator is dropped and the digits read as one number, so 113.90 becomes 11390 with
    // either separator.
    const std::int32_t freqs[] = {0, 11390, 0, 0, 11050};
    for (std::size_t i = 0; i < 5; ++i) {
      const auto r = fp::wpt(i);
      EXPECT_EQ(x.get(r.phase), phases[i]) << i;
      EXPECT_EQ(x.get(r.type_code), types[i]) << i;
      EXPECT_EQ(x.get(r.restriction), restrictions[i]) << i;
      EXPECT_EQ(x.get(r.frequency), freqs[i]) << i << " separator " << sep;
    }
    EXPECT_EQ(x.get(fp::wpt(2).ident), "ABCDEFG");
    // The route's speed of 1250 comes out as 250.
    EXPECT_FLOAT_EQ(x.get(fp::wpt(2).speed), 250.0f);
    EXPECT_EQ(x.get(fp::wpt(2).alt2), 7000);
    EXPECT_EQ(route.points[0].freq, sep == '.' ? "000.00" : "000,00");
    EXPECT_EQ(route.points[1].freq, sep == '.' ? "113.90" : "113,90");
    // The route ends with this pass of the loop, so the pointer to it must be taken back first.
    set_export_sources(nullptr);
  }
  // reset_frame_globals does not touch the separator, so a comma left here would reach later
  // tests.
  g_decimal_separator = '.';
}

TEST_F(QueueTest, AllKeepsTheGaugesCurrentHoldUnlessOneWasQueued) {
  TestRoute route;
  route.points = {pt("EDDF", "APT", 0, "000.00"), pt("TAU", "VOR", 10, "113.90")};
  route.holds = 1;
  set_export_sources(&route);
  host.view<BlockId::FlightPlan>().set(fp::cur_hold, 0);
  g_flight_plan_export.set(fp::cur_hold, 99);
  g_flight_plan_export.set(fp::hold_pt(0).speed, 210);
  g_flight_plan_export.set(fp::hold_pt(1).speed, 230);
  add_change("FLTP", "ALL");
  drain();
  EXPECT_EQ(g_write.flight_plan.get(fp::cur_hold), 0);
  EXPECT_EQ(g_write.flight_plan.get(fp::num_hold_pt), 1);
  EXPECT_EQ(g_write.flight_plan.get(fp::hold_pt(0).speed), 210);
  EXPECT_EQ(g_write.flight_plan.get(fp::wpt(1).ident), "TAU");
  EXPECT_EQ(g_write.flight_plan.get(fp::fix_info.ident), "ABC");
  EXPECT_FLOAT_EQ(g_write.flight_plan.get(fp::fix_info.distance[0]), 100000.0f);
  // The route gives 0 for this radial, and the export turns it into 100000.
  EXPECT_FLOAT_EQ(g_write.flight_plan.get(fp::fix_info.radial[1]), 100000.0f);

  add_change("FLTP", "ALL");
  add_change("FLTP", "cur_hold");
  drain();
  // Queued by name beside ALL, cur_hold now comes from the export. 99 is accepted although the
  // route has just one hold.
  EXPECT_EQ(g_write.flight_plan.get(fp::cur_hold), 99);

  // An out-of-range hold index is not sent.
  g_flight_plan_export.set(fp::cur_hold, 7);
  add_change("FLTP", "cur_hold");
  drain();
  // The 7 is refused, so the gauge's 0 from the latest refresh stays.
  EXPECT_EQ(g_write.flight_plan.get(fp::cur_hold), 0);
  set_export_sources(nullptr);
}

}  // namespace
