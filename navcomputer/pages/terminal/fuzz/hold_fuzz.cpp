// Arbitrary hold records (courses, speeds, altitudes, positions at the
// poles, NaN) and simulator values through the construction and the
// progress: both end, and every exported value is finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/terminal/hold_build.h"
#include "navcomputer/pages/terminal/hold_progress.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "sharedblocks/fs2k.h"

namespace {

// Hands out the fuzz bytes in order, each take continuing where the last one stopped. The bytes
// are not copied, so they must outlive the object.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  T take() {
    T v{};
    std::uint8_t bytes[sizeof(T)] = {};
    // Once the data runs out the remaining bytes stay zero, so a short input still fills every
    // field: an int32 taken with two bytes left gets those two and two zeros.
    for (std::size_t i = 0; i < sizeof(T) && pos_ < size_; ++i) bytes[i] = data_[pos_++];
    // Copying the bytes avoids an unaligned or wrongly typed read, and lets a float take on any
    // bit pattern.
    std::memcpy(&v, bytes, sizeof(T));
    return v;
  }
  // A float that is often one of the awkward values.
  float value() {
    const std::uint8_t pick = take<std::uint8_t>();
    // Picks 5 to 7 take four raw bytes, which may form an infinity, a NaN or a denormal. An
    // exhausted input yields pick 0, so every later value is NaN.
    switch (pick % 8) {
      case 0: return NAN;
      case 1: return 90.0f;
      case 2: return -90.0f;
      case 3: return 1e-30f;
      case 4: return static_cast<float>(take<std::int16_t>());
      default: return take<float>();
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Aborts by itself rather than through assert, so the checks also hold in builds that define
// NDEBUG.
void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fp = blocks::flight_plan;
  namespace fs = blocks::fs2k;
  Input in(data, size);
  // Holds and plan start afresh, so a failure does not depend on holds or a route left by an
  // earlier input.
  nc::g_holds = {};
  // One to five holds: a byte of 7 gives 1 + 7 % 5 = 3. There is always at least one to build.
  nc::g_hold_count = static_cast<std::int16_t>(1 + in.take<std::uint8_t>() % 5);
  nc::g_plan = nc::FlightPlan{};
  nc::g_plan.point_count = static_cast<std::int16_t>(in.take<std::uint8_t>() % 100);
  // Any 16-bit value, so the active point may be negative or far past the route.
  nc::g_plan.plan_current_point = in.take<std::int16_t>();
  for (std::size_t k = 0; k < 4; ++k) nc::g_plan.leg_fuel[k] = in.value();
  for (std::size_t k = 0; k < static_cast<std::size_t>(nc::g_hold_count); ++k) {
    nc::HoldRecord& h = nc::g_holds[k];
    h.turn_dir = (in.take<std::uint8_t>() & 1) ? "R" : "L";
    h.inbd_crs = in.value();
    h.fix_lat = in.value();
    h.fix_lon = in.value();
    h.leg_dist = in.value();
    h.tgt_spd = in.value();
    h.hold_alt = in.take<std::int32_t>();
    h.plan_index = in.take<std::int16_t>();
    h.executed = nc::kTrue;
  }
  nc::g_plan.leg_course[2] = in.value();
  nc::g_read.fs2k.set(fs::sim_latitude, in.value());
  nc::g_read.fs2k.set(fs::sim_longitude, in.value());
  nc::g_read.fs2k.set(fs::sim_ground_speed, in.value());
  nc::g_read.fs2k.set(fs::sim_fuel_weight, in.value());
  nc::g_read.fs2k.set(fs::sim_fuel_flow, in.value());
  nc::g_read.fs2k.set(fs::sim_hour, in.take<std::int32_t>());
  nc::g_read.fs2k.set(fs::sim_minute, in.take<std::int32_t>());

  for (std::int16_t k = 0; k < nc::g_hold_count; ++k) {
    // The calls get a copy, so nothing they do to the index can disturb the loop counter.
    std::int16_t index = k;
    nc::build_hold(index);
    nc::calc_hold_progress(index);
    const nc::HoldRecord& h = nc::g_holds[static_cast<std::size_t>(k)];
    // The time is hours and minutes in one number: 2359 passes, 1260 fails on its minutes.
    check(h.fix_eta >= 0 && h.fix_eta < 2400 && h.fix_eta % 100 < 60);
    check(h.hold_avail >= 0 && h.hold_avail <= nc::kMaxHoldAvail);
  }
  // Drops the queued changes so they do not pile up over many inputs; the checks below read the
  // export image instead.
  nc::g_changes.clear();
  const auto& x = nc::g_flight_plan_export;
  for (std::size_t k = 0; k < static_cast<std::size_t>(nc::g_hold_count); ++k) {
    const auto r = fp::hold_pt(k);
    for (std::size_t c = 0; c < 4; ++c) check(std::isfinite(x.get(r.corner_lat[c])) && std::isfinite(x.get(r.corner_lon[c])));
    const float crs = x.get(r.inbound_course);
    // Both 0 and 360 are accepted as north.
    check(std::isfinite(crs) && crs >= 0 && crs <= 360);
    check(std::isfinite(x.get(r.entry_last)));
    for (std::size_t e = 0; e < 6; ++e) check(std::isfinite(x.get(r.entry_lat[e])) && std::isfinite(x.get(r.entry_lon[e])));
    for (std::size_t g = 0; g < 3; ++g) check(std::isfinite(x.get(r.guide_lat[g])) && std::isfinite(x.get(r.guide_lon[g])));
  }
  return 0;
}
