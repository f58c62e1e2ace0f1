/*
 * Pins the byte layout of the shared blocks and the lookups of their catalog. Layout tests write
 * through typed handles into a block image and compare the raw bytes at offsets spelled out as
 * numbers, so a mistake in the tables cannot hide behind a matching mistake in the reader. Catalog
 * tests go the other way, from names and sections to blocks and fields, and check a single-field
 * copy between two images. The images start zeroed, which the expectations on untouched bytes rely
 * on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sharedblocks/aliases.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "sharedblocks/codes.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace {

using namespace blocks;

// Reads the image's bytes directly, bypassing the handles under test. The caller keeps off + n
// within the block, since nothing here checks it.
template <BlockId B>
std::vector<std::uint8_t> raw(const Image<B>& img, std::size_t off, std::size_t n) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::to_integer<std::uint8_t>(img.bytes[off + i]));
  return out;
}

using Bytes = std::vector<std::uint8_t>;

TEST(SharedBlockLayout, WordsAreLittleEndianAtTheirOffsets) {
  Image<BlockId::Panel> p;
  p.set(panel::lnav, -1);
  p.set(panel::fmc_visible, 0x01020304);
  // 1.0f has the bits 0x3F800000, so its lowest byte, 00, comes first and 3F last.
  p.set(panel::n1_1, 1.0f);
  EXPECT_EQ(raw(p, 0, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(raw(p, 76, 4), (Bytes{0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(raw(p, 32, 4), (Bytes{0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(p.get(panel::lnav), -1);
  EXPECT_FLOAT_EQ(p.get(panel::n1_1), 1.0f);
}

// Each record field lands at the byte offset the wire format gives.
TEST(SharedBlockLayout, FlightPlanRecordsSitAtTheirOffsets) {
  struct Case {
    const char* what;
    std::size_t expected;
    // The handle type admits only integer fields, so one bit pattern serves the whole table;
    // floats and idents are checked separately below.
    I32<BlockId::FlightPlan> field;
  };
  // The expected offsets are base plus stride times index plus member. The hold flag of wpt 98 is
  // at 52 + 5096 + 48 = 5196, the last word before the runways at 5200.
  std::vector<Case> cases = {
      {"num_wpt", 44, flight_plan::num_wpt},
      {"current_point", 48, flight_plan::current_point},
      {"wpt 0 type", 52 + 16, flight_plan::wpt(0).type_code},
      {"wpt 1 frequency", 104 + 44, flight_plan::wpt(1).frequency},
      {"wpt 98 hold flag", 52 + 52 * 98 + 48, flight_plan::wpt(98).hold_flag},
      {"num_hold_pt", 5304, flight_plan::num_hold_pt},
      {"cur_hold", 5308, flight_plan::cur_hold},
      {"hold 0 turn", 5312 + 36, flight_plan::hold_pt(0).turn_dir},
      {"hold 4 speed", 5312 + 160 * 4 + 40, flight_plan::hold_pt(4).speed},
      {"hold 3 word 39", 5312 + 160 * 3 + 156, flight_plan::hold_pt(3).word(39)},
      {"fix_info rows", 6128, flight_plan::fix_info.rows},
  };
  // Going through the 99 points exposes a wrong stride, which record 0 alone would not show.
  for (std::size_t i = 0; i < 99; ++i) cases.push_back({"wpt alt1", 52 + 52 * i + 28, flight_plan::wpt(i).alt1});
  for (const Case& c : cases) {
    // A fresh image for each case keeps an earlier write from satisfying a later check.
    Image<BlockId::FlightPlan> fp;
    // Four different bytes reveal a reversed order as well as a shifted offset.
    fp.set(c.field, 0x7A7B7C7D);
    EXPECT_EQ(raw(fp, c.expected, 4), (Bytes{0x7D, 0x7C, 0x7B, 0x7A})) << c.what;
  }

  Image<BlockId::FlightPlan> fp;
  fp.set(flight_plan::rwy(0).ident, "RW25R");
  fp.set(flight_plan::rwy(1).opp_heading, 2.0f);
  fp.set(flight_plan::vpt[flight_plan::kVptTodLat], 2.0f);
  fp.set(flight_plan::fix_info.radial[2], 2.0f);
  fp.set(flight_plan::hold_pt(2).guide_lon[2], 2.0f);
  EXPECT_EQ(raw(fp, 5200, 6), (Bytes{'R', 'W', '2', '5', 'R', 0}));
  // 2.0f is 0x40000000, hence the single 40 at the end. The radial at 6152 is the block's last
  // word, ending at its size of 6156.
  for (std::size_t off : {5200 + 32 + 28, 5264 + 8, 6152, 5312 + 320 + 120})
    EXPECT_EQ(raw(fp, off, 4), (Bytes{0x00, 0x00, 0x00, 0x40})) << off;
}

TEST(SharedBlockLayout, IdentsAreNulPaddedAndCutAtEightBytes) {
  Image<BlockId::FlightPlan> fp;
  fp.set(flight_plan::dept_id, "EDDF");
  EXPECT_EQ(raw(fp, 0, 8), (Bytes{'E', 'D', 'D', 'F', 0, 0, 0, 0}));
  // Point 3 starts 3 * 52 = 156 bytes into the records. Seven characters still leave room for one
  // NUL.
  fp.set(flight_plan::wpt(3).ident, "ABCDEFG");
  EXPECT_EQ(raw(fp, 52 + 156, 8), (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}));
  fp.set(flight_plan::dest_id, "LONGIDENTX");
  // Eight characters fill the ident with no NUL, so the reader has to stop at the width as well as
  // at a terminator.
  EXPECT_EQ(fp.get(flight_plan::dest_id), "LONGIDEN");
  EXPECT_EQ(fp.get(flight_plan::dest_lat), 0.0f) << "nothing spills past the ident";

  // Emptying sets only the first byte; the reader stops there.
  fp.view().clear(flight_plan::dept_id);
  EXPECT_EQ(fp.get(flight_plan::dept_id), "");
  // The old letters stay behind the NUL, so idents that read alike may differ in their raw bytes.
  EXPECT_EQ(raw(fp, 0, 4), (Bytes{0, 'D', 'D', 'F'}));
}

TEST(SharedBlockLayout, ViewsAndIndexesAreBoundsChecked) {
  // One byte less than the 108 of the panel block, the nearest size that must be refused.
  std::vector<std::byte> short_block(107);
  EXPECT_THROW(View<BlockId::Panel>{std::span<std::byte>(short_block)}, std::length_error);
  EXPECT_THROW((void)flight_plan::wpt(99), std::out_of_range);
  EXPECT_THROW((void)flight_plan::rwy(2), std::out_of_range);
  EXPECT_THROW((void)flight_plan::hold_pt(5), std::out_of_range);
  EXPECT_THROW((void)change::eta[99], std::out_of_range);
  // A hold record is 160 bytes, or 40 words, so 39 is the last valid index.
  EXPECT_THROW((void)flight_plan::hold_pt(0).word(40), std::out_of_range);
}

TEST(SharedBlockCatalog, BlocksNamesAtomsAndSections) {
  struct Case {
    BlockId id;
    const char* mapping;
    std::size_t size;
    const char* atom;
    const char* name;
    const char* section;
  };
  const Case cases[] = {
      {BlockId::FlightPlan, "FM_Flight_Plan", 6156, "QNVLINKFMC", "FltPlan", "FLTP"},
      {BlockId::Panel, "FM_Panel", 108, "QNVLINKPANEL", "Panel", "PANL"},
      {BlockId::Performance, "FM_Performance", 120, "QNVLINKPERF", "Performance", "PERF"},
      {BlockId::Change, "FM_Change", 472, "QNVLINKCHNG", "Change", "CHNG"},
      {BlockId::FS2K, "FM_FS2K", 96, "QNVLINKFS2K", "FS2K", ""},
      {BlockId::Autopilot, "FM_Autopilot", 24, "QNVLINKAUTOPILOT", "", ""},
  };
  for (const Case& c : cases) {
    const BlockSpec& s = spec(c.id);
    EXPECT_EQ(s.mapping_name, c.mapping);
    EXPECT_EQ(s.size, c.size);
    EXPECT_EQ(block_size(c.id), c.size);
    EXPECT_EQ(s.atom, c.atom);
    EXPECT_EQ(s.block_name, c.name);
    EXPECT_EQ(s.section, c.section);
    // An empty name or section marks a block that has none, so there is nothing to look up.
    if (*c.name) {
      EXPECT_EQ(block_by_name(c.name), c.id);
    }
    if (*c.section) {
      EXPECT_EQ(block_by_section(c.section), c.id);
    }
    // Every named field lies inside its block.
    for (const FieldInfo& f : fields(c.id)) EXPECT_LE(f.end(), c.size) << f.name;
  }
  // Section lookup is case-sensitive: PERF is found, perf is not.
  EXPECT_FALSE(block_by_section("perf"));
  EXPECT_FALSE(block_by_name("Autopilot"));
}

TEST(SharedBlockCatalog, FieldLookupIsExactAndCopiesOnlyThatField) {
  ASSERT_NE(find_field(BlockId::Performance, "clbspd"), nullptr);
  EXPECT_EQ(find_field(BlockId::Performance, "CLBSPD"), nullptr);
  EXPECT_EQ(find_field(BlockId::Panel, "cdu_power"), nullptr);
  const FieldInfo* eta = find_field(BlockId::Change, "eta");
  ASSERT_NE(eta, nullptr);
  EXPECT_EQ(eta->offset, 36u);
  // 99 floats of 4 bytes: the copy covers bytes 36 to 431.
  EXPECT_EQ(eta->width, 396u);

  Image<BlockId::Change> src, dst;
  // The fill leaves no source byte zero, so a zero in the destination means the copy did not reach
  // it.
  for (auto& b : src.bytes) b = std::byte{0xAB};
  copy_field(*eta, src.bytes, dst.bytes);
  EXPECT_EQ(dst.get(change::hold_status), 0);
  EXPECT_EQ(dst.get(change::fmc_message), 0);
  // The first and last elements show that the copy spans the full array, not just one word.
  EXPECT_NE(dst.get(change::eta[0]), 0.0f);
  EXPECT_NE(dst.get(change::eta[98]), 0.0f);
}

TEST(SharedBlockCatalog, EveryAliasNamesAFieldOfItsBlock) {
  for (const Alias& a : aliases()) {
    // Names with a dot or bracket reach into a record, while find_field is asked here only for
    // whole fields.
    const auto dot = a.name.find_first_of(".[");
    if (dot != std::string_view::npos) continue;  // record members
    EXPECT_NE(find_field(a.block, a.name), nullptr) << a.name;
  }
}

TEST(SharedBlockCodes, FmcVisibleStates) {
  for (int v : {0, 1, 2, 4, 5, 6, 7, 8, 9}) EXPECT_TRUE(fmc_visible::known(v)) << v;
  // The 3 is a gap inside the range, so a plain test for 0 to 9 would fail here.
  for (int v : {-1, 3, 10, 99999}) EXPECT_FALSE(fmc_visible::known(v)) << v;
}

}  // namespace
