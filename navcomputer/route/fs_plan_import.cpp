#include "navcomputer/route/fs_plan_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <unordered_map>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/navdata/field_parser.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"

namespace nc {
namespace {

constexpr std::string_view kSection = "flightplan";

// The keys of the "flightplan" section, read in one pass and found by name
// at once (a plan of many waypoints takes time in its size, not its square).
class PlanKeys {
 public:
  explicit PlanKeys(const ws::IniDocument& doc) : entries_(doc.entries(kSection)) {
    by_name_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) by_name_.try_emplace(folded(entries_[i].first), i);
  }

  // A value as the profile wrapper gives it: cut at 254 characters, NULs
  // as blanks, blanks trimmed; empty when missing.
  std::string operator()(std::string_view key) const {
    const auto at = by_name_.find(folded(key));
    if (at == by_name_.end()) return {};
    std::string v = entries_[at->second].second.substr(0, 254);
    std::replace(v.begin(), v.end(), '\0', ' ');
    return std::string(rt::trim(v));
  }

 private:
  // The names as rt::iequals compares them.
  static std::string folded(std::string_view name) { return rt::to_upper(name); }

  std::vector<std::pair<std::string, std::string>> entries_;
  std::unordered_map<std::string, std::size_t> by_name_;  // the first of each name
};

std::string field(const Parser& p, std::int16_t index) { return std::string(rt::trim(p.Field(index))); }

float to_single(std::string_view text) {
  return parse_single(text);  // raises on anything that is not a number
}

bool same_ident(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::toupper(x) == std::toupper(y);
         });
}

// A latitude and longitude that name a place: at most 90 degrees north or
// south and 180 east or west.
bool on_earth(float lat, float lon) { return std::fabs(lat) <= 90.0F && std::fabs(lon) <= 180.0F; }

// An airport's elevation in feet: from below the lowest airport on earth
// (-1,266 ft) to above the highest (14,472 ft), with room to spare.
constexpr long kLowestElevationFt = -2000, kHighestElevationFt = 20000;

// ident, latitude, longitude, altitude; nothing when garbled.
std::optional<FsPlanAirport> read_airport(const PlanKeys& value_of, std::string_view id_key,
                                          std::string_view name_key) {
  const std::string line = value_of(id_key);
  if (line.empty()) return std::nullopt;
  Parser p;
  p.Text(line);
  if (p.NumberOfFields() < 4) return std::nullopt;
  FsPlanAirport a;
  a.ident = field(p, 1);
  const auto lat = parse_fs_coordinate(field(p, 2));
  const auto lon = parse_fs_coordinate(field(p, 3));
  if (a.ident.empty() || !lat || !lon || field(p, 2).back() != field(p, 3).back() || !on_earth(*lat, *lon))
    return std::nullopt;
  a.lat = *lat;
  a.lon = *lon;
  try {
    a.elevation = parse_long(field(p, 4));
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
  if (a.elevation < kLowestElevationFt || a.elevation > kHighestElevationFt) return std::nullopt;
  a.name = value_of(name_key);
  return a;
}

std::string point_type(std::string_view type_field) {
  switch (type_field.empty() ? ' ' : type_field.front()) {
    case 'A':
    case 'U': return "USR";
    case 'I': return "ISC";
    case 'V': return "VOR";
    case 'N': return "NDB";
    default: return {};
  }
}

// The fields of a line cut at every comma, each trimmed, empty ones kept in
// their places.
std::vector<std::string> all_fields(std::string_view line) {
  std::vector<std::string> out;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    out.emplace_back(rt::trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// The point of one waypoint line's ident, type, coordinate texts and airway.
std::optional<FsPlanPoint> make_point(std::string ident, std::string_view type, std::string_view lat_text,
                                      std::string_view lon_text, std::string via) {
  FsPlanPoint w;
  w.ident = std::move(ident);
  if (type.size() >= 7 && type.substr(type.size() - 7) == "+LOCWAY")
    w.ident = w.ident.size() > 2 ? w.ident.substr(2) : std::string();
  w.type = point_type(type);
  const auto lat = parse_fs_coordinate(lat_text);
  const auto lon = parse_fs_coordinate(lon_text);
  if (w.ident.empty() || !lat || !lon || lat_text.back() != lon_text.back() || !on_earth(*lat, *lon))
    return std::nullopt;
  w.lat = *lat;
  w.lon = *lon;
  w.via = std::move(via);
  return w;
}

// The short layout: ident, type, latitude, longitude, altitude and an
// optional airway (four or five commas).
std::optional<FsPlanPoint> read_short_waypoint(const std::string& line, bool five_commas) {
  Parser p;
  p.Text(line);
  const bool has_airway = five_commas && line.back() != ',';
  if (p.NumberOfFields() < (has_airway ? 6 : 5)) return std::nullopt;  // an empty field
  return make_point(field(p, 1), field(p, 2), field(p, 3), field(p, 4), has_airway ? field(p, 6) : std::string());
}

// The layout the simulator writes itself (eight commas): region, ident, an
// empty field, the ident again, type, latitude, longitude, altitude and the
// airway.  An airport has no region; the airway may be empty.
std::optional<FsPlanPoint> read_long_waypoint(const std::string& line) {
  const std::vector<std::string> f = all_fields(line);
  const std::string& ident = f[1];
  const std::string& again = f[3];
  // The repeated ident, when given, names the same point; the altitude is
  // a number like the short layout's.
  if (!again.empty() && !same_ident(again, ident)) return std::nullopt;
  if (f[4].empty() || f[7].empty()) return std::nullopt;
  try {
    (void)parse_single(f[7]);
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
  return make_point(ident, f[4], f[5], f[6], f[8]);
}

std::optional<FsPlanPoint> read_waypoint(const std::string& line) {
  switch (std::count(line.begin(), line.end(), ',')) {
    case 4: return read_short_waypoint(line, false);
    case 5: return read_short_waypoint(line, true);
    case 8: return read_long_waypoint(line);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<float> parse_fs_coordinate(std::string_view text) {
  text = rt::trim(text);
  if (text.size() < 2) return std::nullopt;
  const float sign = (text.front() == 'S' || text.front() == 'W') ? -1.0F : 1.0F;
  const bool seconds_form = text.back() == '"';
  if (!seconds_form && text.back() != '\'') return std::nullopt;
  const std::size_t star = text.find('*');
  if (star == std::string_view::npos || star < 1 || star + 2 > text.size() - 1) return std::nullopt;
  const std::string_view degrees = text.substr(1, star - 1);
  // Degrees from 0 to 180, minutes and seconds from 0 to under 60; the sign
  // is the letter's alone.
  auto part = [](std::string_view t, bool is_degrees) {
    const float v = to_single(t);
    if (!std::isfinite(v) || v < 0.0F || (is_degrees ? v > 180.0F : v >= 60.0F)) rt::raise_overflow();
    return v;
  };
  constexpr bool kDegrees = true, kUnder60 = false;
  try {
    double value = part(degrees, kDegrees);
    if (!seconds_form) {
      value += part(text.substr(star + 2, text.size() - 1 - (star + 2)), kUnder60) / 60.0;
    } else {
      const std::size_t apostrophe = text.find('\'', star + 2);
      if (apostrophe == std::string_view::npos || apostrophe + 2 > text.size() - 1) return std::nullopt;
      const float minutes = part(text.substr(star + 2, apostrophe - (star + 2)), kUnder60);
      const float seconds = part(text.substr(apostrophe + 2, text.size() - 1 - (apostrophe + 2)), kUnder60);
      value += (minutes + seconds / 60.0) / 60.0;
    }
    return static_cast<float>(value) * sign;
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
}

std::optional<FsPlan> read_fs_plan(const std::string& ini_text, std::string* fault) {
  auto refuse = [fault](std::string why) -> std::optional<FsPlan> {
    if (fault) *fault = std::move(why);
    return std::nullopt;
  };
  const ws::IniDocument doc(ini_text);
  if (!doc.has_section(kSection)) return refuse("no [flightplan] section");
  FsPlan plan;
  const PlanKeys value_of(doc);
  auto dep = read_airport(value_of, "departure_id", "departure_name");
  if (!dep) return refuse("departure_id: missing, garbled, or a coordinate or the elevation out of range");
  auto dest = read_airport(value_of, "destination_id", "destination_name");
  if (!dest) return refuse("destination_id: missing, garbled, or a coordinate or the elevation out of range");
  plan.departure = std::move(*dep);
  plan.destination = std::move(*dest);
  for (int n = 0;; ++n) {
    const std::string key = "waypoint." + std::to_string(n);
    const std::string line = value_of(key);
    if (line.empty()) break;
    auto w = read_waypoint(line);
    if (!w) return refuse(key + ": garbled or a coordinate out of range");
    const std::string_view ident = rt::trim(std::string_view(w->ident).substr(0, 7));
    if (ident == "TOC" || ident == "TOD") continue;
    if (plan.points.size() > static_cast<std::size_t>(kLastRouteIndex))
      return refuse(key + ": more points than the route holds (99, what the gauge carries)");
    plan.points.push_back(std::move(*w));
  }
  // The waypoint lines run from the departure to the destination; a file
  // cut between lines ends elsewhere.
  if (plan.points.size() < 2 || !same_ident(plan.points.front().ident, plan.departure.ident) ||
      !same_ident(plan.points.back().ident, plan.destination.ident))
    return refuse("the waypoints do not run from departure_id to destination_id");
  return plan;
}

void import_fs_airports(const FsPlan& plan) {
  auto store = [](RouteEnd& end, const FsPlanAirport& a) {
    end.icao = a.ident;
    end.lat = a.lat;
    end.lon = a.lon;
    end.elevation = a.elevation;
    end.name = a.name;
  };
  store(g_plan.origin, plan.departure);
  store(g_plan.destination, plan.destination);
}

void import_fs_waypoints(const FsPlan& plan) {
  for (std::size_t i = 0; i < plan.points.size(); ++i) {
    const FsPlanPoint& w = plan.points[i];
    g_plan.wpt_ident[i] = w.ident;
    g_plan.wpt_name[i] = w.ident;
    g_plan.wpt_type[i] = w.type;
    g_plan.wpt_lat[i] = w.lat;
    g_plan.wpt_lon[i] = w.lon;
    g_plan.wpt_alt1[i] = 0;
    g_plan.wpt_alt2[i] = 0;
    g_plan.wpt_kind[i] = "N";
    g_plan.wpt_via[i] = w.via;
  }
  g_plan.point_count = static_cast<std::int16_t>(plan.points.size() - 1);
}

bool import_fs_plan(const std::string& path) { return import_fs_plan_file(ws::resolve_path(path)); }

bool import_fs_plan_file(const std::filesystem::path& file) {
  // Told once, with the reader's reason ("is not a regular file", "is too
  // large (...)").
  std::string why;
  const std::optional<std::string> raw = ws::read_regular_file(file, &why, ws::kProfileSizeLimit);
  if (!raw) {
    std::cerr << ws::file_failure(file, "refused flight plan: " + why) << "\n";
    return false;
  }
  const ws::ProfileText text = ws::decode_profile_text(*raw);
  if (!text.decoded) {
    std::cerr << ws::file_failure(file, "refused flight plan: not readable as text") << "\n";
    return false;
  }
  std::string fault;
  const std::optional<FsPlan> plan = read_fs_plan(text.text, &fault);
  if (!plan) {
    std::cerr << rt::terminal_safe(file.string()) << ": " << rt::terminal_safe(fault) << "\n";
    return false;
  }

  for (std::size_t i = 0; i < kPlanPoints; ++i) {
    clear_point(g_plan, i);
    g_plan.wpt_freq[i] = with_locale_separator(rt::FixedString<6>("000.00"));
  }
  g_plan.point_count = 0;
  g_plan.total_distance = 0;

  import_fs_airports(*plan);
  if (g_flags.ref_airport_entered == kFalse) {
    g_fmc.ref_airport = g_plan.origin.icao;
    g_fmc.ref_airport_lat = g_plan.origin.lat;
    g_fmc.ref_airport_lon = g_plan.origin.lon;
    g_flags.ref_airport_entered = kTrue;
    if (g_flags.gate_entered == kFalse) {
      g_fmc.gate = "ANY GATE";
      g_fmc.gate_lat = g_plan.origin.lat;
      g_fmc.gate_lon = g_plan.origin.lon;
      g_flags.gate_entered = kTrue;
    }
  }
  import_fs_waypoints(*plan);

  auto place = [](std::size_t slot, const RouteEnd& end) {
    g_plan.wpt_ident[slot] = end.icao.view();
    g_plan.wpt_name[slot] = end.name;
    g_plan.wpt_lat[slot] = end.lat;
    g_plan.wpt_lon[slot] = end.lon;
    g_plan.wpt_alt1[slot] = end.elevation;
    g_plan.wpt_alt2[slot] = 0;
    g_plan.wpt_kind[slot] = "T";
  };
  const auto last = static_cast<std::size_t>(g_plan.point_count);
  place(0, g_plan.origin);
  place(last, g_plan.destination);
  for (std::size_t i = 0; i <= last; ++i) g_plan.connected[i] = kTrue;

  build_legs_list();
  recompute_route();
  return true;
}

}  // namespace nc
