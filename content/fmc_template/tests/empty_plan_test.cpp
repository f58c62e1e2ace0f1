// The empty-plan template as the build ships it, and the full route clear
// that loads it, on a gauge side of five blocks in memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "content/fmc_template/empty_plan.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/link/link.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/link/tests/fake_host.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/saved_plan_file.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "sharedblocks/block_defaults.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace nc::test {
namespace {

namespace ch = blocks::change;
using blocks::BlockId;

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, which the size check in the first test reports.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads the file on the first call and keeps it. The tests that damage the template work on
// copies, so the later cases still start from the same bytes.
const std::string& shipped() {
  static const std::string bytes = slurp(EMPTY_FMC);
  return bytes;
}

// Compares the file with a freshly generated image, then loads it and looks at the globals. The
// size assertion comes first because substr(60, 8) throws on a text shorter than 60 bytes. The
// generator itself overwrites the globals, so it has to run before apply_saved_plan, not between
// the load and the checks.
TEST(EmptyPlanTemplate, TheShippedFileIsTheProgramsStartState) {
  ASSERT_EQ(shipped().size(), kSavedPlanFileSize) << EMPTY_FMC;
  EXPECT_EQ(shipped(), content::empty_plan_image()) << "the file is what the generator writes";
  EXPECT_EQ(shipped().substr(60, 8), "FMCAIRAC");

  ASSERT_TRUE(apply_saved_plan(shipped(), true));
  // A local state filled by the program's own start function supplies the expected values, so a
  // changed cost index or altitude limit needs no edit here.
  FmcState start;
  apply_start_values(start);
  EXPECT_EQ(g_plan, FlightPlan{});
  EXPECT_EQ(g_fmc.route_status, -1);
  EXPECT_EQ(g_fmc.cost_index, start.cost_index);
  EXPECT_EQ(g_fmc.max_crz_alt, start.max_crz_alt);
  EXPECT_EQ(g_fmc.trans_alt, 18000);
  // The start value is 256 blanks, not an empty text.
  EXPECT_EQ(g_fmc.co_route.view(), std::string(256, ' '));
  EXPECT_EQ(g_flags.cost_index_entered, kTrue);
  EXPECT_EQ(g_hold_count, 0);
  // The gauge's defaults as the block images; the loader's change codes.
  EXPECT_EQ(g_write.flight_plan, blocks::default_image<BlockId::FlightPlan>());
  EXPECT_EQ(g_write.performance, blocks::default_image<BlockId::Performance>());
  EXPECT_EQ(g_write.panel.get(blocks::panel::lnav), -1);
  EXPECT_EQ(g_write.change.get(ch::current_point), 7777);
  EXPECT_EQ(g_write.change.get(ch::spd_alt_rest), 250100);
}

// Gives each test its own copy of the template and points the load hook of clear_route at it, so a
// test can damage the file freely. Linking the gauge blocks is a separate step, link(), which only
// the linked test takes.
class FullClearTest : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    file_ = folder_->path() / "empty.fmc";
    std::ofstream(file_, std::ios::binary) << shipped();
    // Empties every hook before setting one, so nothing set by an earlier test takes part.
    clear_route_hooks() = {};
    clear_route_hooks().load_empty_fmc = [this] { return load_empty_fmc(file_.string()); };
    // Zeroed block copies make sure that values found there later were put there during the test.
    g_read = {};
    g_write = {};
    g_cdu = {};
    g_frame.cdu_docked = false;
  }
  // The load hook captures this fixture, so it must be gone before the fixture is.
  void TearDown() override {
    clear_route_hooks() = {};
    RouteTest::TearDown();
  }
  // The gauge side: five blocks in memory, linked as the program links them.
  void link() {
    host_.create_all();
    link_.link_to_gauge();
    ASSERT_TRUE(link_.all_linked());
    // clear_route has no access to link_; these services lead its calls to the blocks in memory.
    cdu_services().all_blocks_linked = [this] { return link_.all_linked(); };
    cdu_services().map_shared_block = [this](std::string_view block, int mode) {
      link_.map_shared_block(static_cast<BlockMode>(mode), block);
    };
    cdu_services().arm_panel_resend = [this](std::int16_t v, std::int16_t l) { resend_ = {v, l}; };
  }
  // Each value differs from the template's: 31000 against 0, status 1 against -1, and 6000 against
  // 18000. After a clear the value itself tells whether the template or the earlier state won.
  void some_route() {
    run("route EDDF FFM FUL EDDH");
    run("addhold 2");
    g_fmc.crz_alt = 31000;
    g_fmc.trans_alt = 6000;
    g_fmc.route_status = 1;
  }

  std::filesystem::path file_;
  FakeHost host_;
  // Built from host_, so it must stay declared after it: members are constructed in the order of
  // declaration.
  GaugeLink link_{host_};
  // Starts at -1 so that a recorded 0 proves that the resend was armed.
  std::pair<int, int> resend_{-1, -1};
};

TEST_F(FullClearTest, LinkedClearLoadsTheTemplateAndRewritesTheGaugeDefaults) {
  link();
  some_route();
  // Marks the gauge's side with values that the clear has to overwrite.
  host_.view<BlockId::FlightPlan>().set(blocks::flight_plan::num_wpt, 3);
  host_.view<BlockId::Panel>().set(blocks::panel::fmc_visible, 1);
  clear_route("ALL");

  EXPECT_EQ(g_plan.point_count, 0);
  EXPECT_EQ(g_plan.origin, RouteEnd{});
  EXPECT_EQ(g_hold_count, 0);
  EXPECT_EQ(g_fmc.crz_alt, 0);
  EXPECT_EQ(g_fmc.route_status, -1);
  // The template holds 18000, so 6000 shows that the clear keeps this entry instead of taking the
  // file's.
  EXPECT_EQ(g_fmc.trans_alt, 6000) << "the configuration's";
  EXPECT_EQ(g_plan_active, g_plan) << "ERASE does not bring the route back";
  EXPECT_EQ(g_fmc_active, g_fmc);
  const auto change = host_.view<BlockId::Change>();
  EXPECT_EQ(change.get(ch::current_point), 7777);
  EXPECT_EQ(change.get(ch::fltplan_change), 2);
  EXPECT_EQ(change.get(ch::perf_change), 2);
  const blocks::Image<BlockId::FlightPlan> defaults = blocks::default_image<BlockId::FlightPlan>();
  EXPECT_TRUE(std::equal(defaults.bytes.begin(), defaults.bytes.end(), host_.block(BlockId::FlightPlan).begin()));
  EXPECT_EQ(host_.view<BlockId::Panel>().get(blocks::panel::fmc_visible), 0) << "floating CDU";
  EXPECT_EQ(resend_.first, 0) << "fmc_visible as the template's write left it";
  EXPECT_EQ(g_read.change.get(ch::current_point), 7777) << "read back";
}

TEST_F(FullClearTest, ADamagedOrMissingTemplateChangesNothing) {
  some_route();
  const FlightPlan route = g_plan;
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* message;
  };
  const Case cases[] = {
      {"missing", [this] { std::filesystem::remove(file_); }, "INVALID - OLD FILE FORMAT"},
      {"cut short", [this] { std::ofstream(file_, std::ios::binary) << shipped().substr(0, 53000); },
       "INVALID - OLD FILE FORMAT"},
      {"point count 200",
       [this] {
         std::string s = shipped();
         const std::int16_t bad = 200;
         // Overwrites two bytes in place. The length stays right, so the refusal has to come from
         // the count's value and not from the size.
         std::memcpy(s.data() + 22156 + plan_field_offset("point_count"), &bad, 2);
         std::ofstream(file_, std::ios::binary) << s;
       },
       "INVALID - OLD FILE FORMAT"},
      {"a folder", [this] {
         // The file has to go first, as create_directory does not replace a regular file.
         std::filesystem::remove(file_);
         std::filesystem::create_directory(file_);
       },
       "INVALID ENTRY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a whole template, whatever the one before left, so the damages do not
    // add up.
    std::filesystem::remove_all(file_);
    std::ofstream(file_, std::ios::binary) << shipped();
    c.damage();
    // Typed text must survive in saved_scratchpad while the message takes its place.
    g_frame.scratchpad = "TYPED";
    clear_route("");
    EXPECT_EQ(g_plan, route);
    EXPECT_EQ(g_frame.scratchpad, c.message);
    EXPECT_EQ(g_cdu.saved_scratchpad, "TYPED");
  }
}

}  // namespace
}  // namespace nc::test
