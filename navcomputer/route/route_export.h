// The route's side of the frame: the export sources over the working plan
// and the holds, the CDU services that read the route, and the hooks the
// start-up installs.
#pragma once

#include <cstdint>

#include "navcomputer/link/export_sources.h"

namespace nc {

class RouteExportSources : public ExportSources {
 public:
  std::int32_t point_count() const override;
  RouteEndExport origin() const override;
  RouteEndExport destination() const override;
  RoutePointExport point(std::int32_t index) const override;
  void set_point_freq(std::int32_t index, const std::string& freq) override;
  VnavExport vnav() const override;
  std::int32_t hold_count() const override;
  void stage_holds() override;
  FixInfoExport fix_info() const override;
};

RouteExportSources& route_export_sources();

// Route slots still free (a route holds at most 99 points, what the gauge
// carries).
std::int32_t free_route_slots();

// Installs the current-point hooks, the export sources, the CDU services
// and the reset of the hold table among the start values.
void install_route_hooks();

}  // namespace nc
