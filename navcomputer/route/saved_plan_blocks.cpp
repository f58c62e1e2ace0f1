#include "navcomputer/route/saved_plan_blocks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "sharedblocks/flight_plan.h"

namespace nc {
namespace {

namespace fp = blocks::flight_plan;

struct Words {
  std::span<const std::byte> bytes;
  std::string block;
  std::string why;

  float real(std::size_t offset) const {
    float v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }
  std::int32_t whole(std::size_t offset) const {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }
  // False (and the reason kept) for the first word found wanting.
  bool finite(const std::string& field, std::size_t offset) {
    const float v = real(offset);
    if (std::isfinite(v)) return true;
    why = block + " " + field + "=" + (std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf") + ": not a finite number";
    return false;
  }
  bool within(const std::string& field, std::size_t offset, double low, double high) {
    if (!finite(field, offset)) return false;
    const double v = real(offset);
    if (v >= low && v <= high) return true;
    char text[96];
    std::snprintf(text, sizeof text, "=%.10g: out of range %g to %g", v, low, high);
    why = block + " " + field + text;
    return false;
  }
  bool count(const std::string& field, std::size_t offset, std::int32_t low, std::int32_t high,
             std::optional<std::int32_t> also = std::nullopt) {
    const std::int32_t v = whole(offset);
    if ((v >= low && v <= high) || v == also) return true;
    why = block + " " + field + "=" + std::to_string(v) + ": out of range " + std::to_string(low) + " to " +
          std::to_string(high) + (also ? " or " + std::to_string(*also) : "");
    return false;
  }
  bool place(const std::string& field, std::size_t lat, std::size_t lon) {
    return within(field + " lat", lat, -90, 90) && within(field + " lon", lon, -180, 180);
  }
};

// The route's records: each real word of them, and their places.
bool flight_plan_records(Words& w) {
  for (std::size_t i = 0; i < fp::kWptCount; ++i) {
    const fp::Wpt p = fp::wpt(i);
    const std::string name = "wpt " + std::to_string(i);
    if (!w.place(name, p.lat.offset, p.lon.offset) || !w.finite(name + " eta", p.eta.offset) ||
        !w.finite(name + " speed", p.speed.offset))
      return false;
  }
  for (std::size_t k = 0; k < fp::kRwyCount; ++k) {
    const fp::Rwy r = fp::rwy(k);
    const std::string name = "rwy " + std::to_string(k);
    if (!w.place(name, r.lat.offset, r.lon.offset) || !w.place(name + " opposite", r.opp_lat.offset, r.opp_lon.offset) ||
        !w.finite(name + " heading", r.heading.offset) || !w.finite(name + " opp_heading", r.opp_heading.offset))
      return false;
  }
  for (std::size_t k = 0; k < fp::kHoldCount; ++k) {
    const fp::HoldPt h = fp::hold_pt(k);
    const std::string name = "hold_pt " + std::to_string(k);
    for (std::size_t c = 0; c < 4; ++c)
      if (!w.place(name + " corner " + std::to_string(c), h.corner_lat[c].offset, h.corner_lon[c].offset)) return false;
    if (!w.finite(name + " inbound_course", h.inbound_course.offset) || !w.finite(name + " entry_last", h.entry_last.offset))
      return false;
    for (std::size_t e = 0; e < 6; ++e)
      if (!w.place(name + " entry " + std::to_string(e), h.entry_lat[e].offset, h.entry_lon[e].offset)) return false;
    for (std::size_t g = 0; g < 3; ++g)
      if (!w.place(name + " guide " + std::to_string(g), h.guide_lat[g].offset, h.guide_lon[g].offset)) return false;
  }
  const fp::FixInfo& f = fp::fix_info;
  if (!w.place("fix_info", f.lat.offset, f.lon.offset) || !w.count("fix_info rows", f.rows.offset, 0, 3)) return false;
  for (std::size_t r = 0; r < fp::kFixRows; ++r)
    if (!w.finite("fix_info distance " + std::to_string(r), f.distance[r].offset) ||
        !w.finite("fix_info radial " + std::to_string(r), f.radial[r].offset))
      return false;
  return w.place("dept", fp::dept_lat.offset, fp::dept_lon.offset) &&
         w.place("dest", fp::dest_lat.offset, fp::dest_lon.offset) &&
         w.count("num_wpt", fp::num_wpt.offset, 0, static_cast<std::int32_t>(fp::kWptCount)) &&
         w.count("num_hold_pt", fp::num_hold_pt.offset, 0, static_cast<std::int32_t>(fp::kHoldCount)) &&
         w.count("cur_hold", fp::cur_hold.offset, 0, static_cast<std::int32_t>(fp::kHoldCount) - 1, fp::kNoHold);
}

}  // namespace

std::string block_copy_refusal(blocks::BlockId id, std::span<const std::byte> bytes) {
  Words w{bytes, std::string(blocks::spec(id).mapping_name), {}};
  if (bytes.size() != blocks::spec(id).size) return w.block + ": " + std::to_string(bytes.size()) + " bytes";
  // Every real field of the block's table, each of its words.
  for (const blocks::FieldInfo& f : blocks::fields(id)) {
    if (f.type != blocks::FieldType::Float32) continue;
    for (std::size_t k = 0; k < f.count; ++k)
      if (!w.finite(std::string(f.name) + (f.count > 1 ? " " + std::to_string(k) : ""), f.offset + 4 * k))
        return w.why;
  }
  if (id == blocks::BlockId::FlightPlan && !flight_plan_records(w)) return w.why;
  return {};
}

}  // namespace nc
