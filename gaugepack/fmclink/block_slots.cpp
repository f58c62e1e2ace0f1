#include "gaugepack/fmclink/block_slots.h"

#include <array>
#include <string_view>

#include "platform/winsys/atoms.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

namespace {

using blocks::BlockId;

std::array<BlockSlot, blocks::kBlockCount> g_slots{};

// A word that does not start at 0 in a block's defaults.
struct WordDefault {
  std::string_view field;
  double value;
};

constexpr WordDefault kPanelDefaults[] = {
    {"lnav", -1},        {"vnav", -1},        {"n1_1", 90.9},     {"n1_2", 90.9},        {"Man_n1_1", 95.0},
    {"Man_n1_2", 95.0},  {"max_ga_1", 95.0},  {"max_ga_2", 95.0}, {"v2_plus_20", 181},   {"fmc_power_a", 1},
    {"fmc_power_b", 1},
};
constexpr WordDefault kPanelClear[] = {{"lnav", -1}, {"vnav", -1}};

constexpr WordDefault kPerformanceDefaults[] = {
    {"clbspd", 270},           {"clbmach", 0.76},         {"crzspd", 335},       {"crzmach", 0.78},
    {"desspd", 270},           {"desmach", 0.77},         {"clbtype", 1},        {"tr_alt", 1500},
    {"eng_rating", 24},        {"tgt_altitude", 10000.0}, {"mcp_altitude", 10000.0}, {"gw", 120000},
    {"crz_altitude", 29000.0}, {"sel", 999},              {"step_altitude", 99999},
};

constexpr WordDefault kChangeDefaults[] = {
    {"fltplan_change", 1}, {"panel_change", 1}, {"perf_change", 1}, {"current_point", 1}, {"spd_alt_rest", 250100},
};

double value_of(std::span<const WordDefault> table, std::string_view field) {
  for (const WordDefault& d : table)
    if (d.field == field) return d.value;
  return 0.0;
}

// Writes every word of a block whose fields are plain words: the table's
// value where it names the field, else 0.
template <BlockId B>
void write_words(std::span<const WordDefault> table) {
  const auto view = block_view<B>();
  if (!view) return;
  for (const blocks::FieldInfo& f : blocks::fields(B)) {
    const double v = value_of(table, f.name);
    for (std::size_t i = 0; i < f.count; ++i) {
      const std::size_t offset = f.offset + 4 * i;
      if (f.type == blocks::FieldType::Float32)
        view->set(blocks::F32<B>{offset}, static_cast<float>(v));
      else
        view->set(blocks::I32<B>{offset}, static_cast<std::int32_t>(v));
    }
  }
}

// FM_Flight_Plan field by field in the writers' order; only the idents'
// first bytes and the listed words, and nothing of wpt record offset 48.
void write_flight_plan(std::int32_t current_point, float fix_row_value) {
  namespace fp = blocks::flight_plan;
  const auto v = block_view<BlockId::FlightPlan>();
  if (!v) return;
  v->clear(fp::dept_id);
  v->set(fp::dept_lat, 0.0f);
  v->set(fp::dept_lon, 0.0f);
  v->set(fp::dept_alt, 0);
  v->clear(fp::dest_id);
  v->set(fp::dest_lat, 0.0f);
  v->set(fp::dest_lon, 0.0f);
  v->set(fp::dest_alt, 0);
  v->set(fp::dest_eta, 0.0f);
  v->set(fp::num_wpt, 0);
  v->set(fp::current_point, current_point);
  v->set(fp::num_hold_pt, 0);
  v->set(fp::cur_hold, fp::kNoHold);
  v->clear(fp::fix_info.ident);
  v->set(fp::fix_info.lat, 0.0f);
  v->set(fp::fix_info.lon, 0.0f);
  v->set(fp::fix_info.rows, 0);
  for (std::size_t r = 0; r < fp::kFixRows; ++r) {
    v->set(fp::fix_info.radial[r], fix_row_value);
    v->set(fp::fix_info.distance[r], fix_row_value);
  }
  for (std::size_t k = 0; k < fp::kHoldCount; ++k)
    for (std::size_t w = 0; w < 40; ++w) v->set(fp::hold_pt(k).word(w), 0);
  for (std::size_t i = 0; i < fp::kWptCount; ++i) {
    const std::size_t base = fp::kWptBase + fp::kWptSize * i;
    v->clear(fp::FI{base});
    for (std::size_t off = 8; off <= 44; off += 4) v->set(fp::FP{base + off}, 0);
  }
  for (std::size_t k = 0; k < fp::kRwyCount; ++k) {
    const std::size_t base = fp::kRwyBase + fp::kRwySize * k;
    v->clear(fp::FI{base});
    for (std::size_t off = 8; off < fp::kRwySize; off += 4) v->set(fp::FP{base + off}, 0);
  }
  for (std::size_t w = 0; w < fp::kVptCount; ++w) v->set(fp::vpt[w], 0.0f);
}

void flush_all_six() {
  for (BlockId id : {BlockId::FlightPlan, BlockId::Panel, BlockId::Performance, BlockId::FS2K, BlockId::Change,
                     BlockId::Autopilot})
    block_op(id, kOpFlush);
}

}  // namespace

BlockSlot& block_slot(BlockId id) { return g_slots[static_cast<std::size_t>(id)]; }

void block_op(BlockId id, std::uint32_t op) {
  BlockSlot& s = block_slot(id);
  const blocks::BlockSpec& spec = blocks::spec(id);
  const auto size = static_cast<std::uint32_t>(spec.size);
  switch (op) {
    case kOpCreate: {
      const ws::HANDLE created = ws::CreateFileMapping(spec.mapping_name, size, ws::PAGE_READWRITE);
      if (created == 0) return;
      // Keep the creation's handle so that the close can release it; a second
      // creation in the same process finds the mapping with its contents.
      if (s.create_handle != 0) ws::CloseHandle(s.create_handle);
      s.create_handle = created;
      if (s.handle != 0) ws::CloseHandle(s.handle);
      s.handle = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, spec.mapping_name);
      s.open = s.handle != 0 ? 1 : 0;
      if (s.atom == 0) s.atom = ws::GlobalAddAtom(spec.atom);
      if (s.view != nullptr) ws::UnmapViewOfFile(s.view);
      s.view = nullptr;
      // A mapping smaller than the block (someone else's under our name)
      // is never mapped: nothing may be read or written past its end.
      if (s.handle != 0 && ws::MappingSize(s.handle) >= size)
        s.view = static_cast<std::byte*>(ws::MapViewOfFile(s.handle, ws::FILE_MAP_ALL_ACCESS, 0, 0, size));
      s.last_unmap = s.view != nullptr ? 0 : 1;
      if (s.view != nullptr) ws::FlushViewOfFile(s.view, size);
      s.open = s.handle != 0 ? 1 : 0;
      return;
    }
    case kOpOpen: {
      const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, spec.mapping_name);
      if (h != 0 && s.handle != 0 && s.handle != h) ws::CloseHandle(s.handle);
      s.handle = h;
      s.open = h != 0 ? 1 : 0;
      return;
    }
    case kOpRemap: {
      if (s.view != nullptr) s.last_unmap = ws::UnmapViewOfFile(s.view) ? 1 : 0;
      if (s.last_unmap != 1) return;  // the old view stays in place
      s.view = nullptr;
      if (s.handle != 0 && ws::MappingSize(s.handle) >= size)
        s.view = static_cast<std::byte*>(ws::MapViewOfFile(s.handle, ws::FILE_MAP_ALL_ACCESS, 0, 0, size));
      // A failed mapping leaves the block unlinked, and the next remap tries again.
      s.last_unmap = s.view != nullptr ? 0 : 1;
      return;
    }
    case kOpFlush:
      if (s.view != nullptr) ws::FlushViewOfFile(s.view, size);
      return;
    case kOpUnmap:
      if (s.view != nullptr) ws::UnmapViewOfFile(s.view);
      s.view = nullptr;
      s.last_unmap = 1;
      return;
    case kOpClose:
      if (s.handle != 0) ws::CloseHandle(s.handle);
      if (s.create_handle != 0) ws::CloseHandle(s.create_handle);
      s.handle = 0;
      s.create_handle = 0;
      s.open = 0;
      return;
    default:
      return;
  }
}

void fm_flight_plan_op(std::uint32_t op) { block_op(BlockId::FlightPlan, op); }
void fm_panel_op(std::uint32_t op) { block_op(BlockId::Panel, op); }
void fm_performance_op(std::uint32_t op) { block_op(BlockId::Performance, op); }
void fm_change_op(std::uint32_t op) { block_op(BlockId::Change, op); }
void fm_fs2k_op(std::uint32_t op) { block_op(BlockId::FS2K, op); }
void fm_autopilot_op(std::uint32_t op) { block_op(BlockId::Autopilot, op); }

bool fmc_link_open_blocks() {
  for (BlockId id : {BlockId::Performance, BlockId::FlightPlan, BlockId::Panel, BlockId::Change, BlockId::FS2K,
                     BlockId::Autopilot}) {
    if (block_slot(id).open != 0) continue;
    block_op(id, kOpCreate);
    if (block_slot(id).open == 0) return false;
  }
  return true;
}

bool fmc_link_all_mapped() {
  for (const BlockSlot& s : g_slots)
    if (s.view == nullptr) return false;
  return true;
}

std::int32_t fmc_link_write_defaults() {
  if (!fmc_link_all_mapped()) return 0;
  write_words<BlockId::Performance>(kPerformanceDefaults);
  write_words<BlockId::Panel>(kPanelDefaults);
  write_words<BlockId::Change>(kChangeDefaults);
  write_flight_plan(1, 99999.0f);
  write_words<BlockId::FS2K>({});
  write_words<BlockId::Autopilot>({});
  flush_all_six();
  return 1;
}

void fmc_link_clear_blocks() {
  if (!fmc_link_all_mapped()) return;
  write_words<BlockId::Performance>({});
  write_words<BlockId::Panel>(kPanelClear);
  write_words<BlockId::Change>({});
  write_flight_plan(0, 0.0f);
  write_words<BlockId::FS2K>({});
  write_words<BlockId::Autopilot>({});
  flush_all_six();
}

void fmc_link_forget_slots() { g_slots.fill(BlockSlot{}); }

}  // namespace gp
