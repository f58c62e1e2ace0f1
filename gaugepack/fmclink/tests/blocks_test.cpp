// The six blocks byte by byte: defaults, clear values, creation, the remap
// that fails and a foreign mapping under one of our names.
#include <cstring>

#include "gaugepack/fmclink/tests/link_fixture.h"
#include "sharedblocks/panel.h"

namespace gp::test {
namespace {

using blocks::BlockId;

constexpr std::byte kFill{0xAB};

struct Bytes {
  std::vector<std::byte> b;
  explicit Bytes(std::size_t n, std::byte fill = kFill) : b(n, fill) {}
  void i32(std::size_t off, std::int32_t v) { std::memcpy(&b[off], &v, 4); }
  void f32(std::size_t off, float v) { std::memcpy(&b[off], &v, 4); }
  void zero_words(std::size_t from, std::size_t to) {
    for (std::size_t o = from; o < to; o += 4) i32(o, 0);
  }
};

std::vector<std::byte> contents(BlockId id) {
  const BlockSlot& s = block_slot(id);
  return {s.view, s.view + blocks::block_size(id)};
}

void fill_all() {
  for (const auto& spec : blocks::kBlocks) std::memset(block_slot(spec.id).view, 0xAB, spec.size);
}

// FM_Flight_Plan as the writers leave it, by the offsets of the wire format.
Bytes expected_flight_plan(std::int32_t current_point, float fix_rows) {
  Bytes e(6156);
  e.b[0] = std::byte{0};
  e.zero_words(8, 20);
  e.b[20] = std::byte{0};
  e.zero_words(28, 48);
  e.i32(48, current_point);
  for (std::size_t i = 0; i < 99; ++i) {
    const std::size_t r = 52 + 52 * i;
    e.b[r] = std::byte{0};
    e.zero_words(r + 8, r + 48);  // offset 48 of the record is left alone
  }
  for (std::size_t k = 0; k < 2; ++k) {
    e.b[5200 + 32 * k] = std::byte{0};
    e.zero_words(5200 + 32 * k + 8, 5200 + 32 * k + 32);
  }
  e.zero_words(5264, 5304);
  e.i32(5304, 0);
  e.i32(5308, 99);
  e.zero_words(5312, 6112);
  e.b[6112] = std::byte{0};
  e.zero_words(6120, 6132);
  for (std::size_t o = 6132; o < 6156; o += 4) e.f32(o, fix_rows);
  return e;
}

TEST_F(LinkTest, DefaultsAreWrittenFieldByFieldAndNothingElse) {
  connect();
  fill_all();
  ASSERT_EQ(fmc_link_write_defaults(), 1);

  EXPECT_EQ(contents(BlockId::FlightPlan), expected_flight_plan(1, 99999.0f).b);

  Bytes panel(108);
  panel.zero_words(0, 108);
  panel.i32(0, -1);
  panel.i32(4, -1);
  for (std::size_t o : {32u, 36u}) panel.f32(o, 90.9f);
  for (std::size_t o : {40u, 44u, 52u, 56u}) panel.f32(o, 95.0f);
  panel.i32(88, 181);
  panel.i32(92, 1);
  panel.i32(96, 1);
  EXPECT_EQ(contents(BlockId::Panel), panel.b);

  Bytes perf(120);
  perf.zero_words(0, 120);
  perf.i32(0, 270);
  perf.f32(4, 0.76f);
  perf.i32(8, 335);
  perf.f32(12, 0.78f);
  perf.i32(16, 270);
  perf.f32(20, 0.77f);
  perf.i32(24, 1);
  perf.i32(28, 1500);
  perf.i32(32, 24);
  perf.f32(48, 10000.0f);
  perf.f32(52, 10000.0f);
  perf.i32(56, 120000);
  perf.f32(60, 29000.0f);
  perf.i32(68, 999);
  perf.i32(116, 99999);
  EXPECT_EQ(contents(BlockId::Performance), perf.b);

  Bytes change(472);
  change.zero_words(0, 472);
  for (std::size_t o : {0u, 4u, 8u, 12u}) change.i32(o, 1);
  change.i32(468, 250100);
  EXPECT_EQ(contents(BlockId::Change), change.b);

  EXPECT_EQ(contents(BlockId::FS2K), std::vector<std::byte>(96));
  EXPECT_EQ(contents(BlockId::Autopilot), std::vector<std::byte>(24));
}

TEST_F(LinkTest, ClearValuesCloseTheLink) {
  connect();
  fill_all();
  fmc_link_clear_blocks();

  EXPECT_EQ(contents(BlockId::FlightPlan), expected_flight_plan(0, 0.0f).b);
  Bytes panel(108);
  panel.zero_words(0, 108);
  panel.i32(0, -1);
  panel.i32(4, -1);
  EXPECT_EQ(contents(BlockId::Panel), panel.b);
  EXPECT_EQ(contents(BlockId::Performance), std::vector<std::byte>(120));
  EXPECT_EQ(contents(BlockId::Change), std::vector<std::byte>(472));
  EXPECT_EQ(contents(BlockId::FS2K), std::vector<std::byte>(96));
  EXPECT_EQ(contents(BlockId::Autopilot), std::vector<std::byte>(24));
}

TEST_F(LinkTest, OpeningCreatesTheSixNamedBlocksAndTheirAtoms) {
  EXPECT_TRUE(fmc_link_open_blocks());
  for (const auto& spec : blocks::kBlocks) {
    const BlockSlot& s = block_slot(spec.id);
    EXPECT_EQ(s.open, 1) << spec.mapping_name;
    EXPECT_NE(s.view, nullptr) << spec.mapping_name;
    EXPECT_EQ(ws::MappingSize(s.handle), spec.size) << spec.mapping_name;
    EXPECT_NE(ws::GlobalFindAtom(spec.atom), 0) << spec.atom;
  }
  // Open blocks are skipped: a second opening creates nothing new.
  const std::byte* panel = block_slot(BlockId::Panel).view;
  EXPECT_TRUE(fmc_link_open_blocks());
  EXPECT_EQ(block_slot(BlockId::Panel).view, panel);
}

TEST_F(LinkTest, ASecondCreationFindsTheMappingWithItsContents) {
  connect();
  view<BlockId::Panel>().set(blocks::panel::lnav, 42);
  std::vector<BlockSlot> old;
  for (const auto& spec : blocks::kBlocks) old.push_back(block_slot(spec.id));
  fmc_link_forget_slots();  // a module loaded again, the mappings still held

  ASSERT_TRUE(fmc_link_open_blocks());
  EXPECT_EQ(view<BlockId::Panel>().get(blocks::panel::lnav), 42);
  for (const BlockSlot& s : old) {
    ws::UnmapViewOfFile(s.view);
    ws::CloseHandle(s.handle);
    ws::CloseHandle(s.create_handle);
  }
}

TEST_F(LinkTest, AFailedRemapLeavesTheBlockUnlinkedAndTheNextRemapLinksIt) {
  connect();
  BlockSlot& s = block_slot(BlockId::Autopilot);
  const ws::HANDLE good = s.handle;
  s.handle = 0xDEAD;  // a handle that maps nothing
  block_op(BlockId::Autopilot, kOpRemap);
  EXPECT_EQ(s.view, nullptr);
  EXPECT_EQ(fmc_link_write_defaults(), 0) << "never written through a missing view";
  fmc_link_clear_blocks();
  fmc_link_cycle();  // the change step remaps FM_Autopilot and maps nothing again

  s.handle = good;
  block_op(BlockId::Autopilot, kOpRemap);
  EXPECT_NE(s.view, nullptr);
  EXPECT_EQ(fmc_link_write_defaults(), 1);
}

TEST_F(LinkTest, AForeignSmallerMappingUnderOurNameIsNeverMapped) {
  const ws::HANDLE foreign = ws::CreateFileMapping("FM_Panel", 8);
  ASSERT_NE(foreign, 0u);
  fmc_callback(nullptr, 14, 0);
  EXPECT_EQ(block_slot(BlockId::Panel).view, nullptr);
  EXPECT_EQ(fmc_link.defaults_written, 0);
  fmc_link_cycle();  // stops after the window-state step
  EXPECT_EQ(fmc_launch_click(nullptr, 0), 0);
  EXPECT_TRUE(started.empty());
  ws::CloseHandle(foreign);
}

TEST_F(LinkTest, UnknownOperationNumbersDoNothing) {
  connect();
  const BlockSlot before = block_slot(BlockId::Change);
  fm_change_op(6);
  fm_change_op(0xFFFFFFFFu);
  EXPECT_EQ(block_slot(BlockId::Change).view, before.view);
  EXPECT_EQ(block_slot(BlockId::Change).handle, before.handle);
}

}  // namespace
}  // namespace gp::test
