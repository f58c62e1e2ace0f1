// The flight steps of each VNAV state: climb, cruise (the top of descent is
// vnav_tod.cpp's), path and speed descents, the path capture, the level-offs, the level
// change and the takeoff and go-around guidance, with their speed targets.
#include <algorithm>
#include <cmath>
#include <optional>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_ceilings.h"
#include "gaugepack/guidance/vnav_descent_rate.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "gaugepack/guidance/vnav_route.h"
#include "gaugepack/guidance/vnav_state.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/descent_path.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

using namespace vnav_route;

namespace {

constexpr float kFlightMachAltitude = 26000.0f;
constexpr double kTan3 = 0.05240777928304121;  // tan(3 degrees)

std::int32_t rounded_vs() {
  return saturate_i32(std::trunc(std::trunc(finite_or_nought(sim_sample.sim_vertical_speed) * 0.01f) * 100.0f));
}

// The hold speed while a hold is flown; none once cur_hold names no record.
std::optional<std::int32_t> hold_speed(const Blocks& b) {
  if (b.change.get(chg::hold_status) == 0) return std::nullopt;
  const auto k = fmc_active_hold();
  if (!k) return std::nullopt;
  return b.plan.get(fp::hold_pt(static_cast<std::size_t>(*k)).speed);
}

// The restriction of spd_alt_rest: speed q and altitude h.
struct LevelRestriction {
  std::int32_t q, h;
};
LevelRestriction restriction(const Blocks& b) {
  const std::int32_t r = b.change.get(chg::spd_alt_rest);
  return {r / 1000, (r % 1000) * 100};
}

// The active point's speed constraint, whole knots; none when not positive.
std::optional<std::int32_t> constraint_speed(const Blocks& b, std::int32_t i) {
  const float s = b.plan.get(fp::wpt(static_cast<std::size_t>(i)).speed);
  if (!(s > 0.0f)) return std::nullopt;
  return saturate_i32(s);
}

std::int32_t climb_target(const Blocks& b, float height, float altitude, bool kind_test) {
  if (const auto h = hold_speed(b)) return *h;
  std::int32_t s = height < static_cast<float>(b.perf.get(prf::tr_alt)) ? b.panel.get(pnl::v2_plus_20) : b.perf.get(prf::clbspd);
  const LevelRestriction r = restriction(b);
  if (altitude <= static_cast<float>(r.h) && s > r.q) s = r.q;
  if (b.panel.get(pnl::lnav) == 1) {
    const std::int32_t cur = active_point();
    const auto w = fp::wpt(static_cast<std::size_t>(cur));
    const float crz = b.perf.get(prf::crz_altitude);
    const bool applies = (!kind_test || b.plan.get(w.phase) != 3) && static_cast<float>(b.plan.get(w.alt1)) < crz &&
                         static_cast<float>(b.plan.get(w.alt2)) < crz;
    const auto c = constraint_speed(b, cur);
    if (applies && c && s > *c) s = *c;
  }
  return capped_speed(s);
}

void clear_holds(Blocks& b) {
  b.perf.set(prf::alt_hold, 0);
  b.perf.set(prf::spd_hold, 0);
  b.perf.set(prf::mach_hold, 0);
  b.perf.set(prf::alt_var, 0);
  b.perf.set(prf::vvi_var, 0);
  b.change.set(chg::vguid_flag, 0);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
}

// The altitude the descent to the FMC's present target began at: taken
// when the target is handed over (the cruise level at the top of descent,
// the level of the target before after a level-off).  The descent that
// crosses 10,000 ft slows down there once, whatever targets follow.
float descent_from_ft(const Blocks& b) {
  const float tgt = b.perf.get(prf::tgt_altitude);
  VnavData::DescentFrom& f = vnav_data.descent_from;
  if (!f.set || f.target != tgt) f = {true, tgt, finite_or_nought(sim_sample.sim_altitude)};
  return f.altitude;
}

constexpr float kHoldDescentFpm = 1000.0f;

}  // namespace

void hold_speed_or_mach(float altitude, std::int32_t speed, float mach) {
  auto p = block_view<BlockId::Performance>();
  if (!p) return;
  const bool by_mach = altitude >= kFlightMachAltitude;
  p->set(prf::spd_hold, by_mach ? 0 : 1);
  p->set(prf::spd_var, by_mach ? mach_to_cas(altitude, mach) : capped_speed(speed));
  p->set(prf::mach_hold, by_mach ? 1 : 0);
  p->set(prf::mach_var, by_mach ? finite_or_nought(mach) : 0.0f);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
}

std::int32_t climb_speed_target() {
  auto b = blocks_now();
  if (!b) return 0;
  return climb_target(*b, sim_sample.sim_height_agl, sim_sample.sim_altitude, true);
}

std::int32_t level_off_speed_target() {
  auto b = blocks_now();
  if (!b) return 0;
  return climb_target(*b, vnav_data.target_altitude, vnav_data.target_altitude, false);
}

std::int32_t descent_speed_target() {
  auto b = blocks_now();
  if (!b) return 0;
  if (const auto h = hold_speed(*b)) return *h;
  std::int32_t s = b->perf.get(prf::desspd);
  std::int32_t& memory = vnav_data.descent_speed_memory;
  if (memory == 0) memory = s;
  if (s > memory) s = memory;
  const LevelRestriction r = restriction(*b);
  const float a = sim_sample.sim_altitude;
  const float h = static_cast<float>(r.h);
  const bool approaching = a >= h && a <= h + 1500.0f && vnav_data.target_altitude < h;
  if ((approaching || a < h) && s > r.q) s = r.q;
  if (b->panel.get(pnl::lnav) == 1) {
    const std::int32_t cur = active_point();
    std::optional<std::int32_t> c;
    if (cur > last_point(*b))
      c = cur < 2 ? std::optional<std::int32_t>(250) : constraint_speed(*b, cur - 1);
    else
      c = constraint_speed(*b, cur);
    if (c && *c <= s) {
      const float reach = (finite_or_nought(sim_sample.sim_airspeed) - static_cast<float>(*c)) * 0.1f + 5.0f;
      if (distance_to_point(*b, cur) <= reach) s = *c;
    }
  }
  memory = s;
  return capped_speed(s);
}

void climb_step() {
  auto b = blocks_now();
  if (!b) return;
  b->autopilot.set(ap::ap_mode, 7);
  clear_holds(*b);
  const bool step = b->perf.get(prf::step_trigger) == 1;
  const std::int32_t speed = step ? b->perf.get(prf::crzspd) : climb_speed_target();
  const float mach = step ? b->perf.get(prf::crzmach) : b->perf.get(prf::clbmach);
  if (low()) {
    vertical_take_aircraft();
    return;
  }
  climb_pitch_for_speed(sim_sample.sim_altitude, speed, mach);
  climb_trim_step(1);
}

void cruise_step() {
  auto b = blocks_now();
  if (!b) return;
  const float a = sim_sample.sim_altitude;
  const float T = vnav_data.target_altitude;
  if (b->perf.get(prf::step_trigger) == 1 && std::fabs(a - T) >= 100.0f) {
    vnav_state = a < T ? 0 : 2;
    return;
  }
  if (b->change.get(chg::descent_capture) == 1) {
    vnav_state = 16;
    return;
  }
  const auto hold = hold_speed(*b);
  if (!vnav_data.cruise_setup) {
    b->autopilot.set(ap::ap_mode, 9);
    b->autopilot.set(ap::ap_target_alt, saturate_i32(b->perf.get(prf::crz_altitude)));
    b->autopilot.set(ap::ap_target_vs, 0);
    b->change.set(chg::vguid_flag, 0);
    if (hold) {
      b->perf.set(prf::spd_hold, 1);
      b->perf.set(prf::spd_var, *hold);
      b->perf.set(prf::mach_hold, 0);
      b->perf.set(prf::mach_var, 0.0f);
    } else {
      const bool by_mach = a >= kFlightMachAltitude;
      b->perf.set(prf::spd_hold, by_mach ? 0 : 1);
      b->perf.set(prf::spd_var, b->perf.get(prf::crzspd));
      b->perf.set(prf::mach_hold, by_mach ? 1 : 0);
      b->perf.set(prf::mach_var, by_mach ? b->perf.get(prf::crzmach) : 0.0f);
    }
    fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
    vnav_data.cruise_setup = true;
  } else if (!hold && (b->perf.get(prf::crzspd) != 0 || b->perf.get(prf::crzmach) != 0.0f)) {
    vnav_data.cruise_setup = false;
  }
}

void descent_step() {
  auto b = blocks_now();
  if (!b) return;
  if (low()) {
    vertical_take_aircraft();
    return;
  }
  const bool step = b->perf.get(prf::step_trigger) == 1;
  const bool by_speed = step || b->perf.get(prf::destype) == 1;
  const float a = sim_sample.sim_altitude;
  const float tgt = b->perf.get(prf::tgt_altitude);
  float d = 0.0f;
  const float end = descent_end_nm(*b, descent_from_ft(*b));
  if (!step) {
    vnav_data.td_armed = false;
    d = distance_to_reference(*b);
    const float P = std::fmin(static_cast<float>((d - end) * 5280.0 * kTan3 + tgt), b->perf.get(prf::crz_altitude));
    b->change.set(chg::gld_altitude, b->perf.get(prf::destype) == 0 ? saturate_i32(a - P) : 0);
  }
  if (by_speed) {
    b->autopilot.set(ap::ap_mode, 7);
    vnav_state = 2;
    clear_holds(*b);
    const std::int32_t speed = step ? b->perf.get(prf::crzspd) : descent_speed_target();
    const float mach = step ? b->perf.get(prf::crzmach) : b->perf.get(prf::desmach);
    descent_pitch_for_speed(speed, mach);
    descent_trim_step(1);
    return;
  }
  vnav_state = 2;
  hold_speed_or_mach(a, descent_speed_target(), b->perf.get(prf::desmach));
  b->autopilot.set(ap::ap_mode, 10);
  b->autopilot.set(ap::ap_target_alt, saturate_i32(vnav_data.target_altitude));
  // Down to a hold's level in the hold, where the path's distance stands
  // still lap after lap: at a hold's usual rate.  Elsewhere the path, and
  // steeper where a ceiling ahead needs it where its point is passed.
  const float path = hold_level() ? -kHoldDescentFpm : ceilings_met(path_vertical_speed(tgt, a, d, end), a, tgt);
  const float V = give_way_to_speed(path, static_cast<float>(b->perf.get(prf::spd_var)));
  b->autopilot.set(ap::ap_target_vs, saturate_i32(V));
  b->change.set(chg::vguid_flag, 1);
}

void path_capture_step() {
  auto b = blocks_now();
  if (!b) return;
  vnav_data.td_armed = false;
  const float a = sim_sample.sim_altitude;
  const float d = distance_to_reference(*b);
  const float P =
      static_cast<float>((d - descent_end_nm(*b, descent_from_ft(*b))) * 5280.0 * kTan3 + b->perf.get(prf::tgt_altitude));
  b->change.set(chg::gld_altitude, saturate_i32(a - P));
  if (std::fabs(a - P) <= 50.0f) {
    vnav_state = 2;
    b->change.set(chg::descent_capture, 3);
    return;
  }
  vnav_state = 16;
  b->autopilot.set(ap::ap_mode, 10);
  b->autopilot.set(ap::ap_target_alt, saturate_i32(vnav_data.target_altitude));
  b->autopilot.set(ap::ap_target_vs, -1000);
  hold_speed_or_mach(a, descent_speed_target(), b->perf.get(prf::desmach));
  b->change.set(chg::vguid_flag, 0);
}

namespace {

enum class LevelOff { Climb, CruiseClimb, Descent, CruiseDescent };

struct LevelOffRow {
  LevelOff kind;
  std::int32_t state;  // the level-off state when it captures
  bool to_cruise;      // always captures (8); else only at the target altitude
};

constexpr LevelOffRow kLevelOffs[] = {
    {LevelOff::Climb, 3, false},
    {LevelOff::CruiseClimb, 10, true},
    {LevelOff::Descent, 4, false},
    {LevelOff::CruiseDescent, 11, true},
};

void level_off(LevelOff kind) {
  auto b = blocks_now();
  if (!b) return;
  const LevelOffRow& row = kLevelOffs[static_cast<int>(kind)];
  const float T = vnav_data.target_altitude;
  // At the route's target (a descent floor included) VNAV levels off and
  // stays engaged; elsewhere (the MCP altitude) it hands over.
  if (row.to_cruise || T == vnav_route_target()) {
    vnav_state = row.state;
    b->autopilot.set(ap::ap_mode, 8);
  } else {
    vnav_state = -1;
    b->panel.set(pnl::vnav, 0);
    b->autopilot.set(ap::ap_mode, 6);
  }
  std::int32_t speed = b->perf.get(prf::crzspd);
  float mach = b->perf.get(prf::crzmach);
  switch (kind) {
    case LevelOff::Climb:
      speed = level_off_speed_target();
      mach = b->perf.get(prf::clbmach);
      b->panel.set(pnl::n1_request, 0);
      break;
    case LevelOff::Descent: {
      speed = constraint_speed(*b, active_point()).value_or(0);
      mach = b->perf.get(prf::desmach);
      std::int32_t& memory = vnav_data.descent_speed_memory;
      if (memory == 0 || speed <= memory) memory = speed;
      break;
    }
    case LevelOff::CruiseClimb:
    case LevelOff::CruiseDescent:
      if (b->perf.get(prf::step_trigger) == 1) b->perf.set(prf::step_trigger, 0);
      break;
  }
  // Levelled in a hold, at the hold's speed.
  if (const auto h = hold_speed(*b); h && hold_level()) speed = *h;
  b->autopilot.set(ap::ap_target_vs, rounded_vs());
  b->autopilot.set(ap::ap_target_alt, saturate_i32(T));
  b->change.set(chg::vguid_flag, 0);
  hold_speed_or_mach(T, speed, mach);
  fmc_mark_changed(BlockId::Panel, ChangeKind::Acknowledge);
}

// A cruise this far from a hold's level flies to it.
constexpr float kHoldLevelBandFt = 250.0f;

float capture_band(float target) {
  const float factor = target <= 10000.0f ? 1.0f : target <= 15000.0f ? 0.75f : 0.5f;
  return finite_or_nought(sim_sample.sim_vertical_speed) * factor;
}

// Levels off from state 0 (climbing) or 2 and 16 (descending).
void begin_level_off(const Blocks& b, bool climbing) {
  const bool cruise = vnav_data.target_altitude == b.perf.get(prf::crz_altitude);
  if (climbing) level_off(cruise ? LevelOff::CruiseClimb : LevelOff::Climb);
  else level_off(cruise ? LevelOff::CruiseDescent : LevelOff::Descent);
}

}  // namespace

void vertical_take_aircraft() {
  const std::int32_t t = sim_trunc<std::int32_t>(sim_sample.sim_trim_value);
  vertical.trim_value = t > kTrimLimit ? kTrimLimit : t < -kTrimLimit ? -kTrimLimit : t;
  const float pitch = sim_sample.sim_pitch_up;
  if (std::isfinite(pitch)) vertical.pitch_command = pitch < kPitchMin ? kPitchMin : pitch > kPitchMax ? kPitchMax : pitch;
}

void vnav_flight_step() {
  auto b = blocks_now();
  if (!b) return;
  const float a = sim_sample.sim_altitude;
  // In a hold VNAV keeps the hold's level: from the cruise a level
  // elsewhere is climbed or descended to, and a level reached by the
  // transitions alone (states 5 and 6, which fly nothing) is captured, as
  // is the hold's level in place of the cruise level being captured
  // (states 10 and 11, which no new target moves on): a hold begun in the
  // climb's last few hundred feet levels at its own level, not above it.
  if (const std::optional<float> h = hold_level()) {
    const bool levelling = vnav_state == 5 || vnav_state == 6 || vnav_state == 10 || vnav_state == 11;
    if (vnav_state == 1 && std::fabs(a - *h) > kHoldLevelBandFt) {
      vnav_state = a < *h ? 0 : 2;
    } else if (levelling && b->autopilot.get(ap::ap_target_alt) != saturate_i32(*h)) {
      return begin_level_off(*b, a < *h);
    }
  }
  const float edge = vnav_data.target_altitude - capture_band(vnav_data.target_altitude);
  switch (vnav_state) {
    case 0:
      if (a > edge) return begin_level_off(*b, true);
      climb_step();
      break;
    case 1:
      cruise_step();
      top_of_descent_step();
      break;
    case 2:
      if (a < edge) return begin_level_off(*b, false);
      descent_step();
      break;
    case 16:
      if (a < edge) {
        b->change.set(chg::descent_capture, 3);
        return begin_level_off(*b, false);
      }
      path_capture_step();
      break;
    default:
      break;
  }
  const bool descending = vnav_state == 2 || vnav_state == 4 || vnav_state == 6 || vnav_state == 11;
  const float plat = b->plan.get(fp::vpt[fp::kVptTodLat]), plon = b->plan.get(fp::vpt[fp::kVptTodLon]);
  if (descending && plat != -90.0f && plon != 0.0f) {
    b->plan.set(fp::vpt[fp::kVptTodLat], -90.0f);
    b->plan.set(fp::vpt[fp::kVptTodLon], 0.0f);
  }
}

void level_change_step() {
  auto b = blocks_now();
  if (!b) return;
  const float a = sim_sample.sim_altitude;
  const float mcp = b->perf.get(prf::mcp_altitude);
  if (a == mcp || vnav_state == 14 || vnav_state == 15) return;
  const float edge = mcp - capture_band(mcp);
  const bool climbing = a < mcp;
  if (climbing ? a > edge : a < edge) {
    vnav_state = climbing ? 14 : 15;
    // The capture: a vertical speed capture of the MCP altitude.
    b->autopilot.set(ap::ap_target_vs, rounded_vs());
    b->autopilot.set(ap::ap_mode, 6);
    b->autopilot.set(ap::ap_target_alt, saturate_i32(mcp));
    const bool by_mach = mcp >= kFlightMachAltitude;
    b->perf.set(prf::spd_hold, by_mach ? 0 : 1);
    b->perf.set(prf::mach_hold, by_mach ? 1 : 0);
    vnav_state = -1;
    b->panel.set(pnl::lvl_change, 0);
    b->change.set(chg::vguid_flag, 0);
    fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
    fmc_mark_changed(BlockId::Panel, ChangeKind::Acknowledge);
    return;
  }
  b->autopilot.set(ap::ap_mode, 5);
  vnav_state = climbing ? 12 : 13;
  const std::int32_t kind = b->panel.get(pnl::lvl_change);
  if (low()) {
    vertical_take_aircraft();
    return;
  }
  if (kind != 1 && kind != 2) return;
  const std::int32_t speed = b->perf.get(prf::spd_var);
  const float mach = b->perf.get(prf::mach_var) * 0.01f;
  clear_holds(*b);
  level_change_pitch_for_speed(speed, mach, kind);
  if (climbing) climb_trim_step(1);
  else descent_trim_step(1);
}

void takeoff_go_around_step() {
  auto b = blocks_now();
  if (!b) return;
  clear_holds(*b);
  const std::int32_t S = climb_speed_target();
  const std::int32_t request = b->panel.get(pnl::n1_request);
  if (request == 1) {
    vnav_state = 7;
    // On the runway the flight director's -10 lies below the command limit.
    if (low())
      vertical.pitch_command = sim_sample.sim_airspeed < 80.0f ? -10.0f : 15.0f;
    else if (sim_sample.sim_vertical_speed < 500.0f)
      vertical.pitch_command = 15.0f;
    else
      takeoff_pitch_for_speed(S);
    b->change.set(chg::FltDir_Vertical, vertical.pitch_command);
    return;
  }
  if (request != 2) return;
  if (!vnav_data.toga_engaged) {
    vertical_take_aircraft();
    vnav_data.toga_engaged = true;
  }
  const float mcp = b->perf.get(prf::mcp_altitude);
  vnav_data.target_altitude = mcp;
  if (vnav_state == 3) return;
  if (sim_sample.sim_altitude > mcp - std::fabs(finite_or_nought(sim_sample.sim_vertical_speed) * 0.5f)) {
    vnav_state = 3;
    level_off(LevelOff::Climb);
  } else {
    vnav_state = 7;
    climb_step();
  }
}

}  // namespace gp
