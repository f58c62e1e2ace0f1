#include "content/procedures/procedure_gen.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"

namespace content {

namespace {

struct Fix {
  std::string ident;
  float lat = 0, lon = 0;
};

float angle_off(float a, float b) { return std::fabs(std::fmod(a - b + 540.0f, 360.0f) - 180.0f); }

// Named fixes (intersections of 5 letters and VORs) around a point, once.
std::vector<Fix> fixes_near(const nc::NavDatabase& db, float lat, float lon, float radius) {
  std::vector<Fix> out;
  std::set<std::string> seen;
  auto consider = [&](std::string_view ident, float flat, float flon, bool plain) {
    const std::string id(rt::trim(ident));
    if (id.empty() || (plain && (id.size() != 5 || !std::all_of(id.begin(), id.end(), ::isalpha)))) return;
    if (nc::dist_course(lat, lon, flat, flon).distance > radius || !seen.insert(id).second) return;
    out.push_back({id, flat, flon});
  };
  for (const auto& x : db.intersections) consider(x.ident.view(), x.lat, x.lon, true);
  for (const auto& v : db.vors) consider(v.ident.view(), v.lat, v.lon, false);
  return out;
}

// The fix nearest to `target` NM out on `course` from a point, within
// `window` degrees of the course and `slack` NM of that distance.
std::optional<Fix> fix_towards(const std::vector<Fix>& fixes, float lat, float lon, float course, float target,
                               float window, float slack, const std::set<std::string>& used) {
  std::optional<Fix> best;
  float best_score = 1e9f;
  for (const auto& f : fixes) {
    if (used.count(f.ident)) continue;
    const auto dc = nc::dist_course(lat, lon, f.lat, f.lon);
    if (dc.distance < 1.0f || angle_off(dc.course, course) > window || std::fabs(dc.distance - target) > slack) continue;
    const float score = std::fabs(dc.distance - target) + angle_off(dc.course, course) * 0.3f;
    if (score < best_score || (score == best_score && f.ident < best->ident)) best_score = score, best = f;
  }
  return best;
}

// The first fix of a SID from a runway end: near the extended centre line,
// about 8 NM out; where none lies there (a runway facing open country), the
// nearest one farther out within the same narrow sector, so that every
// runway end has its departures and none begins with a turn back.
std::optional<Fix> first_fix_ahead(const std::vector<Fix>& fixes, const nc::RunwayRecord& r,
                                   const std::set<std::string>& used) {
  struct Reach {
    float window, target, slack;
  };
  for (const Reach reach : {Reach{25.0f, 8.0f, 6.0f}, Reach{30.0f, 12.0f, 10.0f}, Reach{30.0f, 22.0f, 20.0f}})
    if (auto f = fix_towards(fixes, r.lat, r.lon, r.heading, reach.target, reach.window, reach.slack, used)) return f;
  return std::nullopt;
}

nc::ProcedureFileLeg leg(const Fix& f, char restriction, std::int32_t a1, std::int32_t a2 = 0) {
  return {f.ident, f.lat, f.lon, a1, a2, restriction};
}

std::int32_t round_up(std::int32_t feet, std::int32_t step) { return (feet + step - 1) / step * step; }

// The floor over a SID's first fix: 2500 ft above the field, rounded up to a
// thousand, but no higher than a climb of 500 ft a mile from lift-off (a
// mile past the threshold) reaches there, in whole hundreds, so that a fix
// close to the runway's far end asks for no more than the aircraft can make.
constexpr float kFirstClimbFtPerNm = 500.0f, kLiftOffNm = 1.0f;
std::int32_t first_fix_floor(std::int32_t elev, float distance_nm) {
  const float reach = static_cast<float>(elev) + kFirstClimbFtPerNm * std::max(0.0f, distance_nm - kLiftOffNm);
  return std::min(round_up(elev + 2500, 1000), static_cast<std::int32_t>(std::floor(reach / 100.0f)) * 100);
}

}  // namespace

AirportProcedures make_airport_procedures(const nc::NavDatabase& db, const std::string& icao) {
  AirportProcedures out;
  const auto index = nc::find_airport(db, icao);
  if (!index) return out;
  const auto& apt = db.airports[static_cast<std::size_t>(*index)];
  nc::NavDatabase runways_db(db.data_folder());
  runways_db.load_departure_runways(apt.runway_record, apt.runway_count);
  const auto& runways = runways_db.departure_runways;
  if (runways.empty()) return out;
  const auto fixes = fixes_near(db, apt.lat, apt.lon, 90.0f);
  const std::int32_t elev = apt.elevation;

  // SIDs: one per compass sector that has an exit fix 35-60 NM out.
  std::set<std::string> exits;
  for (int s = 0; s < 8; ++s) {
    const float sector = 45.0f * static_cast<float>(s);
    const auto exit = fix_towards(fixes, apt.lat, apt.lon, sector, 48.0f, 22.5f, 13.0f, exits);
    if (!exit) continue;
    exits.insert(exit->ident);
    const std::string name = exit->ident.substr(0, 5) + std::to_string(1 + s % 9);
    const std::string transition = exit->ident.substr(0, 5);
    // One record a runway end, each leaving along its own runway: every
    // other SID serves only the ends that face the exit, the rest every end
    // (those facing away turn back after their first fix).  One "ALL"
    // record could start ahead of one end only.
    const bool facing_only = s % 2 == 1;
    std::vector<const nc::RunwayRecord*> ends;
    for (const auto& r : runways)
      if (!facing_only || angle_off(r.heading, sector) <= 100.0f) ends.push_back(&r);
    for (const auto* r : ends) {
      std::set<std::string> used{exit->ident};
      const auto first = first_fix_ahead(fixes, *r, used);
      if (!first) continue;
      used.insert(first->ident);
      const float out_nm = nc::dist_course(r->lat, r->lon, first->lat, first->lon).distance;
      std::vector<nc::ProcedureFileLeg> legs{leg(*first, 'A', first_fix_floor(elev, out_nm))};
      const auto fc = nc::dist_course(first->lat, first->lon, exit->lat, exit->lon);
      const int middles = 1 + static_cast<int>(fc.distance > 35.0f);
      for (int m = 1; m <= middles; ++m) {
        const float d = fc.distance * static_cast<float>(m) / static_cast<float>(middles + 1);
        const auto mid = fix_towards(fixes, first->lat, first->lon, fc.course, d, 30.0f, 8.0f, used);
        if (!mid) continue;
        used.insert(mid->ident);
        if (m == 1) legs.push_back(leg(*mid, 'M', round_up(elev + 6000, 1000), round_up(elev + 4000, 1000)));
        else legs.push_back(leg(*mid, 'A', round_up(elev + 7000, 1000)));
      }
      legs.push_back(leg(*exit, s % 3 == 0 ? 'T' : 'B', 10000 + 1000 * (s % 3)));
      out.sids.push_back({name, transition, std::string(rt::trim(r->ident.view())), std::move(legs)});
    }
  }

  // STARs: from an entry fix 40-80 NM out, over one or two fixes, to a
  // fix about 15 NM before the runways; "ALL" records and one per runway
  // end for every other STAR.
  std::set<std::string> entries;
  for (int s = 0; s < 6; ++s) {
    const float sector = 30.0f + 60.0f * static_cast<float>(s);
    const auto entry = fix_towards(fixes, apt.lat, apt.lon, sector, 60.0f, 30.0f, 20.0f, entries);
    if (!entry) continue;
    entries.insert(entry->ident);
    const std::string name = entry->ident.substr(0, 5) + std::to_string(2 + s % 7);
    const bool per_runway = s % 2 == 1;
    std::vector<const nc::RunwayRecord*> ends;
    for (const auto& r : runways) ends.push_back(&r);
    if (!per_runway) ends.resize(1);
    for (const auto* r : ends) {
      std::set<std::string> used{entry->ident};
      // The final fix lies about 15 NM before the runway, on its approach side.
      const float back = std::fmod(r->heading + 180.0f, 360.0f);
      const float lat = per_runway ? r->lat : apt.lat, lon = per_runway ? r->lon : apt.lon;
      const auto final_fix = fix_towards(fixes, lat, lon, per_runway ? back : sector, 15.0f, 40.0f, 6.0f, used);
      if (!final_fix) continue;
      used.insert(final_fix->ident);
      std::vector<nc::ProcedureFileLeg> legs{leg(*entry, 'B', 16000 + 1000 * s, 0)};
      const auto ec = nc::dist_course(entry->lat, entry->lon, final_fix->lat, final_fix->lon);
      if (const auto mid = fix_towards(fixes, entry->lat, entry->lon, ec.course, ec.distance / 2, 30.0f, 10.0f, used)) {
        used.insert(mid->ident);
        legs.push_back(leg(*mid, 'M', round_up(elev + 11000, 1000), round_up(elev + 8000, 1000)));
      }
      legs.push_back(leg(*final_fix, 'A', round_up(elev + 4000, 1000)));
      const std::string rwy = per_runway ? std::string(rt::trim(r->ident.view())) : "ALL";
      out.stars.push_back({name, entry->ident.substr(0, 5), rwy, std::move(legs)});
    }
  }
  return out;
}

}  // namespace content
