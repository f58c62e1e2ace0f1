#include "navcomputer/link/change_queue.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "navcomputer/link/export_sources.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"

namespace nc {

ChangeQueue g_changes;
BlockCopies g_read;
BlockCopies g_write;
blocks::Image<BlockId::FlightPlan> g_flight_plan_export;
blocks::Image<BlockId::Panel> g_panel_export;
blocks::Image<BlockId::Performance> g_performance_export;
blocks::Image<BlockId::Change> g_change_export;

std::span<std::byte> BlockCopies::bytes(BlockId id) {
  switch (id) {
    case BlockId::FlightPlan: return flight_plan.bytes;
    case BlockId::Panel: return panel.bytes;
    case BlockId::Performance: return performance.bytes;
    case BlockId::Change: return change.bytes;
    case BlockId::FS2K: return fs2k.bytes;
    case BlockId::Autopilot: break;
  }
  return {};
}

namespace {

namespace fp = blocks::flight_plan;
namespace pf = blocks::performance;

ExportSources g_empty_sources;
ExportSources* g_sources = &g_empty_sources;

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Re-writes an ident of an image trimmed and NUL-padded.
template <BlockId B> void tidy_ident(blocks::Image<B>& img, blocks::Ident<B> f) {
  img.set(f, trim(img.get(f)));
}

void copy_bytes(std::span<const std::byte> src, std::span<std::byte> dst, std::size_t offset, std::size_t n) {
  std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(offset), n, dst.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::int32_t hold_count() { return std::clamp(export_sources().hold_count(), 0, 5); }

void copy_hold_records_to_write() {
  const auto n = static_cast<std::size_t>(hold_count());
  copy_bytes(g_flight_plan_export.bytes, g_write.flight_plan.bytes, fp::kHoldBase, n * fp::kHoldSize);
}

void build_fix_info() {
  const FixInfoExport fix = export_sources().fix_info();
  auto& w = g_write.flight_plan;
  w.set(fp::fix_info.ident, trim(fix.ident));
  w.set(fp::fix_info.lat, fix.lat);
  w.set(fp::fix_info.lon, fix.lon);
  w.set(fp::fix_info.rows, fix.rows);
  const std::int32_t rows = std::clamp(fix.rows, 0, 3);
  for (std::size_t r = 0; r < fp::kFixRows; ++r) {
    const bool used = static_cast<std::int32_t>(r) < rows;
    w.set(fp::fix_info.radial[r], used ? fix.radial[r] : fp::kFixRowUnused);
    w.set(fp::fix_info.distance[r], used ? fix.distance[r] : fp::kFixRowUnused);
  }
}

void tidy_runway_idents(blocks::Image<BlockId::FlightPlan>& img) {
  for (std::size_t k = 0; k < fp::kRwyCount; ++k) tidy_ident(img, fp::rwy(k).ident);
}

// One FLTP item.  `kept_cur_hold` is the value restored after the last entry.
void apply_flight_plan_item(std::string_view item, std::int32_t& kept_cur_hold) {
  auto& x = g_flight_plan_export;
  auto& w = g_write.flight_plan;
  if (item == "dept_id" || item == "dest_id") {
    const auto f = item == "dept_id" ? fp::dept_id : fp::dest_id;
    w.set(f, trim(x.get(f)));
  } else if (item == "num_hold_pt") {
    x.set(fp::num_hold_pt, hold_count());
    w.set(fp::num_hold_pt, hold_count());
  } else if (item == "cur_hold") {
    const std::int32_t v = x.get(fp::cur_hold);
    if ((v >= 0 && v < static_cast<std::int32_t>(fp::kHoldCount)) || v == fp::kNoHold) {
      kept_cur_hold = v;
      w.set(fp::cur_hold, v);
    }
  } else if (item == "rwy") {
    copy_bytes(x.bytes, w.bytes, fp::kRwyBase, fp::kRwyCount * fp::kRwySize);
    tidy_runway_idents(w);
  } else if (item == "hold_pt") {
    copy_hold_records_to_write();
  } else if (item == "fix_info") {
    build_fix_info();
  } else if (item == "ALL") {
    export_route_points();
    w.bytes = x.bytes;
    tidy_runway_idents(w);
    build_fix_info();
  } else if (item == "vpt" || item == "dept_lat" || item == "dept_lon" || item == "dept_alt" || item == "dest_lat" ||
             item == "dest_lon" || item == "dest_alt" || item == "dest_eta" || item == "num_wpt" ||
             item == "current_point") {
    blocks::copy_field(*blocks::find_field(BlockId::FlightPlan, item), x.bytes, w.bytes);
  }
}

// The words of FM_Panel and FM_Change that Navcomputer never writes.
bool has_item(BlockId id, std::string_view name) {
  if (id == BlockId::Panel) return name != "n1_request" && name != "fmc_power_a" && name != "fmc_power_b";
  if (id == BlockId::Change) return name != "vguid_flag";
  return true;
}

void copy_item(BlockId id, std::string_view name, std::span<const std::byte> from) {
  const blocks::FieldInfo* f = blocks::find_field(id, name);
  if (f && has_item(id, name)) blocks::copy_field(*f, from, g_write.bytes(id));
}

// The text read as a number with the given decimal separator; 0 when none.
double parse_decimal(std::string_view text, char separator) {
  std::string s(trim(text));
  for (char& c : s)
    if (c == separator) c = '.';
  double v = 0;
  const char* b = s.data();
  if (!s.empty() && s[0] == '+') ++b;
  std::from_chars(b, s.data() + s.size(), v);
  return v;
}

}  // namespace

ExportSources& export_sources() { return *g_sources; }
void set_export_sources(ExportSources* sources) { g_sources = sources ? sources : &g_empty_sources; }

void ChangeQueue::add(std::string_view section, std::string_view field) {
  const std::string_view sec = trim(section), fld = trim(field);
  const std::string key = upper(sec);
  std::string waiting_key = key;
  waiting_key += '\0';
  waiting_key += fld;
  if (waiting_.count(waiting_key)) return;
  if (count_ >= kChangeQueueCapacity) {
    ++dropped_;
    return;
  }
  entries_[count_++] = {std::string(sec), std::string(fld)};
  waiting_.insert(std::move(waiting_key));
  if (key == "PERF") dirty_.performance = true;
  else if (key == "PANL") dirty_.panel = true;
  else if (key == "FLTP") dirty_.flight_plan = true;
  else if (key == "CHNG") dirty_.change = true;
}

void add_change(std::string_view section, std::string_view field) { g_changes.add(section, field); }

void apply_perf_side_effects() {
  auto& w = g_write.performance;
  switch (g_fmc.to_rating) {
    case 0: w.set(pf::eng_rating, 24); break;
    case 1: w.set(pf::eng_rating, 22); break;
    case 2: w.set(pf::eng_rating, 20); break;
    default: break;
  }
  w.set(pf::clbtype, g_fmc.clb_rating);
  w.set(pf::destype, g_fmc.des_path_mode);
  if (w.get(pf::tr_alt) == 0) w.set(pf::tr_alt, g_fmc.tr_alt);
  w.set(pf::sel, g_flags.sel_temp_entered ? g_fmc.sel_temp : 999);
}

void export_changes(ChangeQueue& queue, const RefreshBlock& refresh) {
  if (queue.size() < 1) return;
  bool refreshed[blocks::kBlockCount] = {};
  bool flight_plan_seen = false;
  std::int32_t kept_cur_hold = 0;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const ChangeEntry& e = queue.at(i);
    const auto id = blocks::block_by_section(upper(trim(e.section)));
    if (!id || *id == BlockId::FS2K || *id == BlockId::Autopilot) continue;
    const auto slot = static_cast<std::size_t>(*id);
    if (!refreshed[slot]) {
      refreshed[slot] = true;
      refresh(*id);
      const auto from = g_read.bytes(*id);
      std::copy(from.begin(), from.end(), g_write.bytes(*id).begin());
      if (*id == BlockId::FlightPlan) {
        flight_plan_seen = true;
        kept_cur_hold = g_write.flight_plan.get(fp::cur_hold);
      }
    }
    switch (*id) {
      case BlockId::FlightPlan: apply_flight_plan_item(e.field, kept_cur_hold); break;
      case BlockId::Panel: copy_item(*id, e.field, g_panel_export.bytes); break;
      case BlockId::Performance:
        apply_perf_side_effects();
        copy_item(*id, e.field, g_performance_export.bytes);
        break;
      case BlockId::Change: copy_item(*id, e.field, g_change_export.bytes); break;
      default: break;
    }
  }
  if (flight_plan_seen) g_write.flight_plan.set(fp::cur_hold, kept_cur_hold);
  queue.clear();
}

void export_route_points() {
  ExportSources& src = export_sources();
  auto& x = g_flight_plan_export;
  const RouteEndExport o = src.origin(), d = src.destination();
  x.set(fp::dept_id, trim(o.icao));
  x.set(fp::dept_lat, o.lat);
  x.set(fp::dept_lon, o.lon);
  x.set(fp::dept_alt, o.elevation);
  x.set(fp::dest_id, trim(d.icao));
  x.set(fp::dest_lat, d.lat);
  x.set(fp::dest_lon, d.lon);
  x.set(fp::dest_alt, d.elevation);

  // A route holds points 0 to 98 at most, what the block carries (every
  // entry refuses a further point): it travels whole.  The bound only keeps
  // a damaged count inside the record.
  const std::int32_t count = std::clamp(src.point_count(), 0, 99);
  const std::int32_t last = std::min<std::int32_t>(count, fp::kWptCount - 1);
  x.set(fp::dest_eta, src.point(count).eta);
  x.set(fp::num_wpt, last);

  const VnavExport v = src.vnav();
  x.set(fp::vpt[fp::kVptTocLat], v.toc_lat);
  x.set(fp::vpt[fp::kVptTocLon], v.toc_lon);
  x.set(fp::vpt[fp::kVptTodLat], v.tod_lat);
  x.set(fp::vpt[fp::kVptTodLon], v.tod_lon);

  if (count >= 1) {
    for (std::int32_t i = 0; i <= last; ++i) {
      RoutePointExport p = src.point(i);
      const auto r = fp::wpt(static_cast<std::size_t>(i));
      x.set(r.ident, trim(p.ident));
      x.set(r.lat, p.lat);
      x.set(r.lon, p.lon);
      if (p.type == "VOR") x.set(r.type_code, 0);
      else if (p.type == "ISC") x.set(r.type_code, 1);
      else if (p.type == "NDB") x.set(r.type_code, 2);
      else if (p.type == "RWY") x.set(r.type_code, 3);
      x.set(r.eta, p.eta);
      const std::string_view k = p.kind.empty() ? std::string_view() : std::string_view(p.kind).substr(0, 1);
      x.set(r.restriction, k == "A" ? 1 : k == "B" ? 2 : k == "T" ? 3 : k == "M" ? 4 : 0);
      x.set(r.alt1, p.alt1);
      x.set(r.alt2, p.alt2);
      std::int32_t phase = 2;
      if (p.cum_distance < v.toc_distance) phase = 1;
      else if (p.cum_distance >= v.total_distance - v.tod_distance) phase = 3;
      x.set(r.phase, phase);
      const float speed = static_cast<float>(p.target_speed);
      x.set(r.speed, p.target_speed >= 1001 ? speed - 1000.0f : speed);

      std::string freq = p.freq;
      bool changed = false;
      if (freq == std::string(6, '\0')) {
        freq = "000.00";
        changed = true;
      }
      std::replace(freq.begin(), freq.end(), '.', g_decimal_separator);
      if (changed || freq != p.freq) src.set_point_freq(i, freq);
      const double hz = std::nearbyint(parse_decimal(freq, g_decimal_separator) * 100.0);
      x.set(r.frequency, std::isfinite(hz) && std::fabs(hz) < 2.0e9 ? static_cast<std::int32_t>(hz) : 0);
      x.set(r.hold_flag, p.hold);
    }
  }
  src.stage_holds();
  const std::int32_t holds = hold_count();
  x.set(fp::num_hold_pt, holds);
  copy_hold_records_to_write();
}

}  // namespace nc
