// What the route export needs of the route record, the VNAV points, the
// hold list and the FIX INFO record, which other parts of the program own.
// They install an implementation with set_export_sources; until then the
// route is empty and there are no holds and no fix.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nc {

struct RouteEndExport {
  std::string icao;
  float lat = 0, lon = 0;
  std::int32_t elevation = 0;
};

struct RoutePointExport {
  std::string ident;       // wpt_ident
  float lat = 0, lon = 0;  // wpt_lat, wpt_lon
  std::string type;        // wpt_type: "VOR", "ISC", "NDB", "RWY", ...
  float eta = 0;           // wpt_eta
  std::string kind;        // wpt_kind: "A", "B", "T", "M", "N"
  std::int32_t alt1 = 0, alt2 = 0;
  float cum_distance = 0;
  std::int16_t target_speed = 0;
  std::string freq;        // wpt_freq, six characters
  std::int16_t hold = 0;   // wpt_hold
};

struct VnavExport {
  float toc_lat = 0, toc_lon = 0, tod_lat = 0, tod_lon = 0;
  float toc_distance = 0, tod_distance = 0, total_distance = 0;
};

struct FixInfoExport {
  std::string ident;
  float lat = 0, lon = 0;
  std::int32_t rows = 0;  // rows in use, 0 to 3
  std::array<float, 3> distance{}, radial{};  // in the block's order
};

class ExportSources {
 public:
  virtual ~ExportSources() = default;
  virtual std::int32_t point_count() const { return 0; }  // index of the last route point
  virtual RouteEndExport origin() const { return {}; }
  virtual RouteEndExport destination() const { return {}; }
  virtual RoutePointExport point(std::int32_t) const { return {}; }
  // The route record keeps the frequency text as the export rewrote it.
  virtual void set_point_freq(std::int32_t, const std::string&) {}
  virtual VnavExport vnav() const { return {}; }
  virtual std::int32_t hold_count() const { return 0; }
  // Writes the holds to fly into the export image's hold records (the
  // whole route sent carries the holds that go with it).
  virtual void stage_holds() {}
  virtual FixInfoExport fix_info() const { return {}; }
};

ExportSources& export_sources();
// nullptr restores the empty sources.  The caller keeps the object alive.
void set_export_sources(ExportSources* sources);

}  // namespace nc
