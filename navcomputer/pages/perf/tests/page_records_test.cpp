/*
 * Checks how a change on a flight phase page alters its state, and how page records are packed
 * into bytes. A change on an active page must reach the page record, its copy in the FMC state,
 * the exported block and the change queue together. The packing tests write a record and read it
 * back, then look at single bytes, because a round trip alone would not notice a layout changed
 * equally in writer and reader.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/route/packed_io.h"
#include "navcomputer/route/recompute.h"
#include "sharedblocks/change.h"

namespace nc {
namespace {

namespace ch = blocks::change;

class PageState : public ::testing::Test {
 protected:
  void SetUp() override {
    g_changes.clear();
    g_change_export = {};
  }
  std::vector<std::string> queued() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < g_changes.size(); ++i) out.push_back(g_changes.at(i).field);
    return out;
  }
};

// State 3 becomes 2 and is sent; any other state tried becomes 0 and sends nothing.
TEST_F(PageState, ActivePageBecomesModWithItsStatusQueued) {
  struct Case {
    FlightPhasePage page;
    std::int16_t* record;
    std::int16_t* copy;
    blocks::I32<blocks::BlockId::Change> status;
    const char* name;
  };
  const Case cases[] = {
      {FlightPhasePage::climb, &g_clb_page.clb_page_state, &g_fmc.clb_state, ch::climb_status, "climb_status"},
      {FlightPhasePage::cruise, &g_crz_page.crz_page_state, &g_fmc.crz_state, ch::cruise_status, "cruise_status"},
      {FlightPhasePage::descent, &g_des_page.des_page_state, &g_fmc.des_state, ch::descent_status,
       "descent_status"},
  };
  for (const Case& c : cases) {
    // The framework runs SetUp once per test, so it is called by hand to keep one case's queue out
    // of the next.
    SetUp();
    *c.record = 3;
    modify_page_state(c.page);
    EXPECT_EQ(*c.record, 2) << c.name;
    EXPECT_EQ(*c.copy, 2) << c.name;
    EXPECT_EQ(g_change_export.get(c.status), 2) << c.name;
    EXPECT_EQ(queued(), std::vector<std::string>{c.name});
    // State 2 is among them: a second change does not keep it at 2. The copy starts at 3, so its 0
    // must have been written.
    for (std::int16_t other : {0, 1, 2, 7}) {
      SetUp();
      *c.record = other;
      *c.copy = 3;
      modify_page_state(c.page);
      EXPECT_EQ(*c.record, 0) << c.name << " from " << other;
      EXPECT_EQ(*c.copy, 0) << c.name << " from " << other;
      EXPECT_TRUE(queued().empty()) << c.name << " from " << other;
    }
  }
}

// N is both the buffer's length and the size demanded at compile time, so a field added to a
// packed form stops the build here.
template <class R, std::size_t N>
R round_trip(const R& r) {
  static_assert(packed::size_of<R> == N);
  std::array<std::byte, N> bytes{};
  packed::Writer w(bytes);
  w(r);
  R back{};
  packed::Reader rd(bytes);
  rd(back);
  return back;
}

TEST(PageRecords, PackedFormsRoundTrip) {
  const ClimbPageRecord clb{3, 2, 0.74f, 280, 25000};
  EXPECT_EQ((round_trip<ClimbPageRecord, 14>(clb)), clb);
  const CruisePageRecord crz{2, 1, 0.78f, 290, 31000, -1, 0, 35000, -1, -1.5f, 123.4f, 1432.75f};
  EXPECT_EQ((round_trip<CruisePageRecord, 36>(crz)), crz);
  const DescentPageRecord des{0, 1, 1, 0.7f, 250};
  EXPECT_EQ((round_trip<DescentPageRecord, 12>(des)), des);
  EXPECT_EQ((round_trip<CruisePageRecord, 36>(kEmptyPlanCruisePage)), kEmptyPlanCruisePage);

  // The flags travel as the 16-bit values -1 and 0.
  std::array<std::byte, 36> bytes{};
  packed::Writer w(bytes);
  w(crz);
  // The first flag starts at byte 14, after fields of 2, 2, 4, 2 and 4 bytes.
  EXPECT_EQ(bytes[14], std::byte{0xFF});
  EXPECT_EQ(bytes[15], std::byte{0xFF});
  EXPECT_EQ(bytes[16], std::byte{0});
}

TEST(PageRecords, VnavPointsPackedForm) {
  static_assert(packed::size_of<VnavPoints> == 36);
  VnavPoints v{10.5f, 20.25f, 50.5f, 9.0f, 53.0f, 10.0f};
  v.spare8 = 4;
  std::array<std::byte, 36> bytes{};
  packed::Writer w(bytes);
  w(v);
  // The TOC latitude is the fourth word, after the distances and a spare word.
  EXPECT_EQ(bytes[8], std::byte{0});
  // The fourth word starts at byte 3 * 4 = 12. The bytes are read in the host's own order.
  EXPECT_EQ(std::bit_cast<float>(std::array<std::byte, 4>{bytes[12], bytes[13], bytes[14], bytes[15]}), 50.5f);
  VnavPoints back;
  packed::Reader rd(bytes);
  rd(back);
  EXPECT_EQ(back, v);
}

}  // namespace
}  // namespace nc
