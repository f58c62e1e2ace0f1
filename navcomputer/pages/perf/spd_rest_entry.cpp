// The speed restriction entry.

#include "navcomputer/pages/perf/spd_rest_entry.h"

#include <cmath>
#include <string_view>

#include "navcomputer/frame/cdu_keys.h"
#include "navcomputer/frame/change_queue.h"
#include "navcomputer/frame/fmc_state.h"
#include "navcomputer/frame/frame_globals.h"
#include "navcomputer/frame/link_state.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/numeric.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"

namespace nc {
namespace {

namespace ch = blocks::change;
constexpr double kLowestAltitude = 1000, kHighestAltitude = 99999;

void send() {
  // Speed and altitude travel in one number, speed x 1000 plus the altitude in hundreds of feet:
  // 250 kt at 10000 ft is 250100. Halves round to even, so 10450 ft is sent as 104 and 10550 ft as
  // 106.
  const double word = vnav::spd_rest_speed * 1000.0 + rt::round_half_even(vnav::spd_rest_alt / 100.0);
  g_change_export.set(ch::spd_alt_rest, static_cast<std::int32_t>(word));
  add_change("CHNG", "spd_alt_rest");
}

enum class Outcome { stored, refused };

Outcome enter(std::string_view pad) {
  const std::size_t slash = pad.find('/');
  // The part not typed keeps the value in force, but both are checked below: "/12000" is refused
  // if the present speed lies outside the climb limits.
  double speed = vnav::spd_rest_speed, alt = vnav::spd_rest_alt;
  if (slash == std::string_view::npos) {
    speed = std::trunc(rt::text_to_double(pad));
  } else if (slash == 0) {
    alt = std::trunc(rt::text_to_double(pad.substr(1)));
  } else {
    speed = std::trunc(rt::text_to_double(pad.substr(0, slash)));
    alt = std::trunc(rt::text_to_double(pad.substr(slash + 1)));
  }
  // The negated form refuses NaN too. Nothing is stored until both parts pass, so a refusal or a
  // run-time error leaves the old pair whole.
  if (!(speed >= g_fmc.min_clb_spd && speed <= g_fmc.max_clb_spd)) return Outcome::refused;
  if (!(alt >= kLowestAltitude && alt <= kHighestAltitude)) return Outcome::refused;
  vnav::spd_rest_speed = static_cast<std::int32_t>(speed);
  vnav::spd_rest_alt = static_cast<std::int32_t>(alt);
  return Outcome::stored;
}

}  // namespace

void enter_spd_rest(const std::string& entry) {
  if (rt::trim(entry) == "DELETE") {
    vnav::spd_rest_speed = vnav::kDefaultSpdRestSpeed;
    vnav::spd_rest_alt = vnav::kDefaultSpdRestAlt;
    send();
    g_frame.scratchpad.clear();
    return;
  }
  Outcome outcome = Outcome::refused;
  if (!rt::trap_and_leave([&] { outcome = enter(entry); })) {
    show_fmc_message("INVALID ENTRY");
    return;
  }
  if (outcome == Outcome::stored) {
    send();
    // The entry may be the scratchpad itself, so it is cleared only after its last use.
    g_frame.scratchpad.clear();
  } else {
    show_fmc_message("INVALID ENTRY");
  }
  vnav::calc_target_speeds();
}

}  // namespace nc
