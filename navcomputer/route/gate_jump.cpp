#include "navcomputer/route/gate_jump.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/link/fsuipc_link.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/services.h"

namespace nc {

namespace {

constexpr double kTwo32 = 65536.0 * 65536.0;

std::optional<std::int32_t> to_int32(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::nearbyint(v);  // the default rounding: halves to even
  constexpr double kTwo31 = 2147483648.0;
  if (r == kTwo31) return std::numeric_limits<std::int32_t>::min();  // +180 is -180
  if (r < -kTwo31 || r > kTwo31 - 1) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

constexpr const char* kUnableGateJump = "UNABLE GATE JUMP";

}  // namespace

std::optional<std::int32_t> encode_latitude(double latitude) { return to_int32(latitude * 10001750.0 / 90.0); }

std::optional<std::int32_t> encode_longitude(double longitude) { return to_int32(longitude * kTwo32 / 360.0); }

std::optional<std::int32_t> encode_heading(double heading) {
  if (heading > 180.0) heading -= 360.0;
  return to_int32(heading * kTwo32 / 360.0);
}

std::array<std::byte, 8> position_bytes(std::int32_t value) {
  std::array<std::byte, 8> out{};
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(4 + i)] = std::byte((u >> (8 * i)) & 0xFF);
  return out;
}

void jump_to_gate() {
  std::int32_t result = 0;
  fsuipc_close();
  if (!fsuipc_open(0, result)) {
    g_cdu.saved_scratchpad = g_frame.scratchpad;
    g_frame.scratchpad = kUnableGateJump;
    return;
  }
  const auto lat = encode_latitude(g_fmc.gate_lat);
  const auto lon = encode_longitude(g_fmc.gate_lon);
  const auto hdg = encode_heading(g_fmc.gate_heading);
  const auto lat_bytes = position_bytes(lat.value_or(0));
  const auto lon_bytes = position_bytes(lon.value_or(0));
  const std::int16_t slew_on = 1, slew_off = 0;
  const std::int32_t heading = hdg.value_or(0);
  struct Write {
    std::int32_t offset, size;
    const void* data;
    bool valid;
  };
  const Write writes[] = {
      {kOffLatitude, 8, lat_bytes.data(), lat.has_value()}, {kOffLongitude, 8, lon_bytes.data(), lon.has_value()},
      {kOffSlew, 2, &slew_on, true},                        {kOffHeading, 4, &heading, hdg.has_value()},
      {kOffSlew, 2, &slew_off, true},
  };
  for (const Write& w : writes) {
    // A value that has no encoding is not sent: it fails like a refused write.
    const bool ok = w.valid && fsuipc_write(w.offset, w.size, w.data, result) && fsuipc_process(result);
    if (ok) ws::beep();
    else ws::message_box("Failed");
  }
}

std::function<bool(const std::string& path)>& import_fs_plan_service() {
  static std::function<bool(const std::string&)> service;
  return service;
}

std::optional<std::string> co_route_path(const std::string& name) {
  const std::string t(rt::trim(name));
  if (!ws::is_safe_name(t)) return std::nullopt;
  const char* folder = g_frame.fs2002_present == 1 ? "\\flights\\myflts\\" : "\\Pilots\\";
  return g_frame.fs_folder + folder + t + ".pln";
}

std::int16_t import_co_route(const std::string& name) {
  const auto path = co_route_path(name);
  if (!path) return kFalse;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ws::resolve_path(*path), ec)) return kFalse;
  if (import_fs_plan_service() && !import_fs_plan_service()(*path)) {
    g_cdu.saved_scratchpad = g_frame.scratchpad;
    g_frame.scratchpad = "INVALID FLT PLAN FILE";
    g_frame.current_page = 100;
    return kCoRouteRefused;
  }
  g_fmc.co_route = std::string(rt::trim(name));
  g_frame.current_page = 100;
  g_frame.scratchpad.clear();
  return kTrue;
}

}  // namespace nc
