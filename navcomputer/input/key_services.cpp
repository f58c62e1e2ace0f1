#include "navcomputer/input/key_services.h"

#include "navcomputer/link/export_sources.h"

namespace nc {

KeyServices& key_services() {
  static KeyServices s;
  return s;
}

std::int32_t route_point_count() {
  return key_services().point_count ? key_services().point_count() : export_sources().point_count();
}

std::int32_t route_hold_count() {
  return key_services().hold_count ? key_services().hold_count() : export_sources().hold_count();
}

}  // namespace nc
