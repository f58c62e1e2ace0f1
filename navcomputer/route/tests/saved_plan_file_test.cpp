// Saved plans: the layout, the round trip through a file, and the refusal
// of files that are short, long, foreign or carry counts out of range.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "navcomputer/frame/cdu_state.h"
#include "navcomputer/frame/cruise_latch.h"
#include "navcomputer/frame/fmc_state.h"
#include "navcomputer/frame/frame_globals.h"
#include "navcomputer/frame/link_state.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/saved_plan_file.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "platform/winsys/profile.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"

namespace nc::test {
namespace {

namespace ch = blocks::change;

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SavedPlanLayout, SlotsAreOrderedDisjointAndFillTheFile) {
  std::size_t end = 0;
  for (const SavedPlanSlot& s : saved_plan_layout()) {
    SCOPED_TRACE(s.field);
    EXPECT_GE(s.offset, end);
    end = s.offset + s.length;
  }
  EXPECT_EQ(end, kSavedPlanFileSize);
}

class SavedPlanTest : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    run("route EDDF FFM FUL EDDH");
    g_cdu = {};
    g_read = {};
    g_write = {};
    file_ = folder_->path() / "TRIP1.fmc";
  }
  std::filesystem::path file_;
};

TEST_F(SavedPlanTest, HeaderAndSentinelsAtTheirPositions) {
  g_fmc.co_route = "SENTINEL";
  g_read.change.set(ch::current_point, 0x1234);
  g_holds[4].hold_fix = "HOLD5";
  const std::string image = pack_saved_plan(false);
  ASSERT_EQ(image.size(), 53647u);
  EXPECT_EQ(image.substr(0, 30), std::string(30, ' '));
  EXPECT_EQ(image.substr(30, 30), "EDDF to EDDH - FMC ONLY" + std::string(7, ' '));
  EXPECT_EQ(image.substr(60, 8), "FMCAIRAC");
  EXPECT_EQ(image.substr(22156, 4), "EDDF") << "working plan's origin";
  EXPECT_EQ(image.substr(35105 + 4 * 164, 5), "HOLD5");
  std::int32_t current = 0;
  std::memcpy(&current, image.data() + 46791 + 12, 4);
  EXPECT_EQ(current, 0x1234);
}

TEST_F(SavedPlanTest, RoundTripThroughAFile) {
  std::ofstream(file_, std::ios::binary) << std::string(60000, 'x');  // a longer old file
  g_frame.cdu_docked = true;
  ASSERT_TRUE(save_fmc_file(file_.string(), false));
  EXPECT_EQ(std::filesystem::file_size(file_), 53647u);
  const FlightPlan saved = g_plan;
  const FmcState fmc = g_fmc;

  run("route EDDH HAM EDDF");  // something else, then load
  g_frame.scratchpad = "TYPED";
  flight_latches().cruise_reached = true;
  ASSERT_TRUE(load_fmc_file(file_.string()));
  EXPECT_FALSE(flight_latches().cruise_reached);
  EXPECT_EQ(g_frame.scratchpad, "FMC LOADED");
  EXPECT_TRUE(g_plan == saved);
  EXPECT_TRUE(g_fmc == fmc);
  EXPECT_TRUE(g_plan_active == saved) << "ERASE returns to the loaded route";
  EXPECT_EQ(g_write.change.get(ch::current_point), 1) << "0 becomes 1";
  EXPECT_EQ(g_write.change.get(ch::fltplan_change), 2);
  EXPECT_EQ(g_write.change.get(ch::panel_change), 2);
  EXPECT_EQ(g_write.change.get(ch::perf_change), 2);
  EXPECT_EQ(g_write.panel.get(blocks::panel::fmc_visible), 1);
}

TEST_F(SavedPlanTest, DamagedFilesAreRefusedAndChangeNothing) {
  const std::string good = pack_saved_plan(false);
  auto with16 = [&](std::size_t offset, std::int16_t v) {
    std::string s = good;
    std::memcpy(s.data() + offset, &v, 2);
    return s;
  };
  const std::size_t point_count = 22156 + plan_field_offset("point_count");
  struct Case {
    const char* what;
    std::string image;
  };
  const Case cases[] = {
      {"53646 bytes", good.substr(0, 53646)},
      {"53648 bytes", good + '\0'},
      {"a wrong marker", std::string(good).replace(60, 8, "FMCAIRAX")},
      {"point count 120", with16(point_count, 120)},
      {"point count -1", with16(point_count, -1)},
      {"hold count 9", with16(4115, 9)},
      {"shown hold -3", with16(4113, -3)},
      {"LEGS count 300", with16(36089, 300)},
      {"FIX INFO row 40", with16(4100, 40)},
  };
  run("route EDDH HAM EDDF");
  const auto plan = pack(g_plan);
  const auto fmc = g_fmc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(apply_saved_plan(c.image, false));
    EXPECT_EQ(pack(g_plan), plan);
    EXPECT_TRUE(g_fmc == fmc);
  }
  EXPECT_TRUE(apply_saved_plan(std::string(good).replace(60, 8, "fmcairac"), false)) << "any case";

  g_frame.scratchpad = "P1";
  EXPECT_FALSE(load_fmc_file((folder_->path() / "missing.fmc").string()));
  EXPECT_EQ(g_frame.scratchpad, "INVALID - OLD FILE FORMAT");
  EXPECT_EQ(g_cdu.saved_scratchpad, "P1");
}

TEST_F(SavedPlanTest, APlanSavedUnlinkedLeavesTheBlockCopies) {
  g_read.panel.set(blocks::panel::fmc_visible, 1);  // stale read copies
  const std::string image = pack_saved_plan(true);
  g_write.performance.bytes.fill(std::byte{0x5A});
  ASSERT_TRUE(apply_saved_plan(image, false));
  EXPECT_EQ(g_write.performance.bytes[0], std::byte{0x5A});
  EXPECT_EQ(g_write.change.get(ch::fltplan_change), 2);
  EXPECT_EQ(g_write.change.get(ch::current_point), 1);
  ASSERT_TRUE(apply_saved_plan(image, true));
  EXPECT_EQ(g_write.change.get(ch::current_point), 7777) << "the template";
}

TEST_F(SavedPlanTest, FailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(save_fmc_file(file_.string(), false));
  const std::string old = slurp(file_);
  run("route EDDH HAM EDDF");
  for (ws::WriteFault f : {ws::WriteFault::short_write, ws::WriteFault::fail_sync, ws::WriteFault::fail_rename}) {
    ws::inject_write_fault(f);
    EXPECT_FALSE(save_fmc_file(file_.string(), false));
    EXPECT_EQ(slurp(file_), old);
  }
  EXPECT_FALSE(save_fmc_file((folder_->path() / "no folder" / "x.fmc").string(), false));
}

}  // namespace
}  // namespace nc::test
