#include "sharedblocks/block_defaults.h"

#include <string_view>

#include "sharedblocks/catalog.h"
#include "sharedblocks/flight_plan.h"

namespace blocks {

namespace {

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

// Every word of a block whose fields are plain words: the table's value
// where it names the field, else 0.
template <BlockId B>
void write_words(std::span<std::byte> bytes, std::span<const WordDefault> table) {
  const View<B> view(bytes);
  for (const FieldInfo& f : fields(B)) {
    const double v = value_of(table, f.name);
    for (std::size_t i = 0; i < f.count; ++i) {
      const std::size_t offset = f.offset + 4 * i;
      if (f.type == FieldType::Float32)
        view.set(F32<B>{offset}, static_cast<float>(v));
      else
        view.set(I32<B>{offset}, static_cast<std::int32_t>(v));
    }
  }
}

// FM_Flight_Plan field by field in the writers' order; only the idents'
// first bytes and the listed words, and nothing of wpt record offset 48.
void write_flight_plan(std::span<std::byte> bytes, std::int32_t current_point, float fix_row_value) {
  namespace fp = flight_plan;
  const View<BlockId::FlightPlan> v(bytes);
  v.clear(fp::dept_id);
  v.set(fp::dept_lat, 0.0f);
  v.set(fp::dept_lon, 0.0f);
  v.set(fp::dept_alt, 0);
  v.clear(fp::dest_id);
  v.set(fp::dest_lat, 0.0f);
  v.set(fp::dest_lon, 0.0f);
  v.set(fp::dest_alt, 0);
  v.set(fp::dest_eta, 0.0f);
  v.set(fp::num_wpt, 0);
  v.set(fp::current_point, current_point);
  v.set(fp::num_hold_pt, 0);
  v.set(fp::cur_hold, fp::kNoHold);
  v.clear(fp::fix_info.ident);
  v.set(fp::fix_info.lat, 0.0f);
  v.set(fp::fix_info.lon, 0.0f);
  v.set(fp::fix_info.rows, 0);
  for (std::size_t r = 0; r < fp::kFixRows; ++r) {
    v.set(fp::fix_info.radial[r], fix_row_value);
    v.set(fp::fix_info.distance[r], fix_row_value);
  }
  for (std::size_t k = 0; k < fp::kHoldCount; ++k)
    for (std::size_t w = 0; w < 40; ++w) v.set(fp::hold_pt(k).word(w), 0);
  for (std::size_t i = 0; i < fp::kWptCount; ++i) {
    const std::size_t base = fp::kWptBase + fp::kWptSize * i;
    v.clear(fp::FI{base});
    for (std::size_t off = 8; off <= 44; off += 4) v.set(fp::FP{base + off}, 0);
  }
  for (std::size_t k = 0; k < fp::kRwyCount; ++k) {
    const std::size_t base = fp::kRwyBase + fp::kRwySize * k;
    v.clear(fp::FI{base});
    for (std::size_t off = 8; off < fp::kRwySize; off += 4) v.set(fp::FP{base + off}, 0);
  }
  for (std::size_t w = 0; w < fp::kVptCount; ++w) v.set(fp::vpt[w], 0.0f);
}

using Table = std::span<const WordDefault>;

void write(BlockId id, std::span<std::byte> bytes, bool defaults) {
  switch (id) {
    case BlockId::Performance:
      return write_words<BlockId::Performance>(bytes, defaults ? Table(kPerformanceDefaults) : Table{});
    case BlockId::Panel:
      return write_words<BlockId::Panel>(bytes, defaults ? Table(kPanelDefaults) : Table(kPanelClear));
    case BlockId::Change:
      return write_words<BlockId::Change>(bytes, defaults ? Table(kChangeDefaults) : Table{});
    case BlockId::FlightPlan:
      return write_flight_plan(bytes, defaults ? 1 : 0, defaults ? 99999.0f : 0.0f);
    case BlockId::FS2K:
      return write_words<BlockId::FS2K>(bytes, {});
    case BlockId::Autopilot:
      return write_words<BlockId::Autopilot>(bytes, {});
  }
}

}  // namespace

void write_block_defaults(BlockId id, std::span<std::byte> bytes) { write(id, bytes, true); }
void write_block_clear(BlockId id, std::span<std::byte> bytes) { write(id, bytes, false); }

}  // namespace blocks
