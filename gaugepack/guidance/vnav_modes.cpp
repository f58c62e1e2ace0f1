#include "gaugepack/guidance/vnav_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/file_replace.h"
#include "platform/winsys/paths.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

namespace {

using blocks::BlockId;
namespace ap = blocks::autopilot;
namespace chg = blocks::change;
namespace pnl = blocks::panel;
namespace prf = blocks::performance;

constexpr float kModesMachAltitude = 26000.0f;

void log_vnav_state(std::int32_t s) {
  const std::filesystem::path p = ws::resolve_path(kVnavLogFile, ws::sim_root());
  // Appended only to a regular file of its own name: O_NONBLOCK keeps a FIFO
  // in its place from holding the cycle until something reads it, and a link
  // planted there is not followed (the log is emptied at its limit, which
  // would empty the file the link names).  Either is named once.
  // Its folder is walked to as every writer's is: another user's link on the
  // way is not written through.
  std::string walk_why;
  const std::optional<ws::WriteFolder> folder = ws::open_write_folder(p, &walk_why, false);
  const int fd = folder ? ::openat(folder->fd(), folder->name().c_str(),
                                   O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666)
                        : -1;
  const int error = errno;
  struct stat st {};
  static bool told = false;
  const auto refuse = [&](const char* why) {
    if (!std::exchange(told, true)) std::fprintf(stderr, "gaugepack: VNAV log not written: %s\n", ws::file_failure(p, why).c_str());
  };
  if (!folder && !walk_why.empty()) {
    refuse(walk_why.c_str());
  } else if (fd < 0) {
    refuse(error == ELOOP ? "is a symbolic link" : error == EISDIR ? "is a folder" : std::strerror(error));
  } else if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    refuse("is not a regular file");
    ::close(fd);
  } else if (fd >= 0 && st.st_size >= kVnavLogLimitBytes && ::ftruncate(fd, 0) != 0) {
    ::close(fd);  // full and not to be emptied: the line is lost
  } else if (std::FILE* f = fd >= 0 ? ::fdopen(fd, "a") : nullptr) {
    errno = 0;
    std::fprintf(f, "%s - %d\n", "Current VNAV Mode", s);
    // A line that does not reach the log is told (once) as a refusal is.
    const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    const int flush_error = errno;
    if (std::fclose(f) != 0 || !flushed) refuse(std::strerror(flushed ? errno : flush_error));
  } else if (fd >= 0) {
    ::close(fd);
  }
  vnav_data.last_logged = s;
}

void trim_follows_simulator() {
  if (sim_sample.sim_autopilot_on != 0) return;
  const std::int32_t t = sim_trunc<std::int32_t>(sim_sample.sim_trim_value);
  vertical.trim_value = t > kTrimLimit ? kTrimLimit : t < -kTrimLimit ? -kTrimLimit : t;
}

// The MCP altitude lowered under the aircraft while the climb's top of
// descent, alerted, still lies ahead and no descent has begun: a descent
// the lowered altitude began a moment before the alert goes on down, never
// back up into a cruise whose top of descent would then not start it.
bool mcp_lowered_for_climb_descent(const blocks::View<BlockId::Performance>& p) {
  return vnav_data.climb_tod_alerted && !vnav_data.td_passed && vnav_data.td_armed &&
         p.get(prf::mcp_altitude) < sim_sample.sim_altitude;
}

// Transitions by state: what a state becomes given the altitude and target.
enum class Rule { ClimbOrDescend, Cruise, ResumeClimb, ResumeClimbOrCruise, ResumeDescent, ResumeDescentOrCruise, Keep, Reset };

struct Transition {
  std::int32_t state;
  Rule rule;
};

constexpr Transition kTransitions[] = {
    {-1, Rule::ClimbOrDescend}, {0, Rule::ClimbOrDescend}, {2, Rule::ClimbOrDescend},
    {1, Rule::Cruise},          {3, Rule::ResumeClimb},    {5, Rule::ResumeClimbOrCruise},
    {4, Rule::ResumeDescent},   {6, Rule::ResumeDescentOrCruise}, {10, Rule::Keep},
    {11, Rule::Keep},           {16, Rule::Keep},
};

}  // namespace

float vnav_target_altitude_step() {
  const auto p = block_view<BlockId::Performance>();
  if (!p) return vnav_data.target_altitude;
  // In a hold the hold's level, whatever the MCP altitude: the crew lowers
  // it at a top of descent that falls in the hold.
  if (const std::optional<float> h = hold_level()) return *h;
  const float t = vnav_route_target(), c = p->get(prf::crz_altitude);
  const float a = sim_sample.sim_altitude;
  // Lowered under the aircraft at the climb's top-of-descent alert, the MCP
  // altitude is the descent's clearance: the climb goes on to the point.
  const float m = mcp_lowered_for_climb_descent(*p) ? c : p->get(prf::mcp_altitude);
  float r = std::fabs(a - t) <= 200.0f ? t : a < t ? std::fmin(m, t) : std::fmax(m, t);
  if (t == c) r = std::fmin(m, c);
  return std::fmin(r, c);
}

float step_climb_target_altitude() {
  const auto p = block_view<BlockId::Performance>();
  if (!p) return vnav_data.target_altitude;
  const float s = static_cast<float>(p->get(prf::step_altitude)), m = p->get(prf::mcp_altitude);
  return sim_sample.sim_altitude < s ? std::fmin(s, m) : std::fmax(s, m);
}

void vnav_state_transitions() {
  const auto p = block_view<BlockId::Performance>();
  if (!p) return;
  const float a = sim_sample.sim_altitude;
  const float T = vnav_data.target_altitude;
  const bool near_cruise = std::fabs(a - p->get(prf::crz_altitude)) <= kNearCruiseFt;
  const bool target_changed = T != vnav_data.previous_target;
  const auto cruise_check = [&] { return near_cruise ? 1 : vnav_data.td_passed ? 6 : 5; };
  Rule rule = Rule::Reset;
  for (const Transition& t : kTransitions)
    if (t.state == vnav_state) rule = t.rule;
  switch (rule) {
    case Rule::ClimbOrDescend:
      if (std::fabs(a - T) <= 250.0f) vnav_state = cruise_check();
      else if (a < T) vnav_state = 0;
      else if (a > T) vnav_state = 2;
      break;
    case Rule::Cruise: vnav_state = cruise_check(); break;
    case Rule::ResumeClimb: if (target_changed) vnav_state = 0; break;
    case Rule::ResumeClimbOrCruise: vnav_state = target_changed ? 0 : near_cruise ? 1 : 5; break;
    case Rule::ResumeDescent: if (target_changed) vnav_state = 2; break;
    case Rule::ResumeDescentOrCruise: vnav_state = target_changed ? 2 : near_cruise ? 1 : 6; break;
    case Rule::Keep: break;
    case Rule::Reset: vnav_state = -1; break;
  }
}

std::int32_t vnav_mcp_disconnect() {
  auto p = block_view<BlockId::Performance>();
  auto panel = block_view<BlockId::Panel>();
  if (!p || !panel) return 0;
  const float a = sim_sample.sim_altitude;
  const float mcp = p->get(prf::mcp_altitude);
  if (!((vnav_state == 0 && mcp < a) || (vnav_state == 2 && mcp > a))) return 0;
  if (mcp_lowered_for_climb_descent(*p)) return 0;
  panel->set(pnl::vnav, 0);
  // The vertical guidance holds the altitude it hands over to: the VNAV
  // mode it flew (a climb by pitch, a descent at a vertical speed with no
  // capture of its own) would otherwise fly on through every level.
  if (auto autopilot = block_view<BlockId::Autopilot>()) autopilot->set(ap::ap_mode, 4);
  p->set(prf::alt_hold, 1);
  p->set(prf::alt_var, saturate_i32(a));
  p->set(prf::vvi_var, 0);
  const bool by_mach = a >= kModesMachAltitude;
  p->set(prf::spd_hold, by_mach ? 0 : 1);
  p->set(prf::spd_var, by_mach ? 0 : saturate_i32(sim_sample.sim_airspeed));
  p->set(prf::mach_hold, by_mach ? 1 : 0);
  p->set(prf::mach_var, by_mach && std::isfinite(sim_sample.sim_mach) ? sim_sample.sim_mach : 0.0f);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
  fmc_mark_changed(BlockId::Panel, ChangeKind::Reread);
  return 1;
}

void vnav_mode_step() {
  auto p = block_view<BlockId::Performance>();
  auto panel = block_view<BlockId::Panel>();
  if (!p || !panel) return;
  descent_phase_step();
  const std::int32_t lvl = panel->get(pnl::lvl_change);
  if (panel->get(pnl::vnav) == 1) {
    if (vnav_state == -1) vertical_take_aircraft();
    // A top of descent met in the climb first: once passed, the target
    // below is the descent's in the same cycle.
    climb_top_of_descent_step();
    const std::int32_t trigger = p->get(prf::step_trigger);
    if (trigger == 0) {
      vnav_data.previous_target = vnav_data.target_altitude;
      vnav_data.target_altitude = vnav_target_altitude_step();
    } else if (trigger == 1) {
      vnav_data.target_altitude = step_climb_target_altitude();
    }
    vnav_state_transitions();
    if (vnav_mcp_disconnect() == 1) return;
    vnav_flight_step();
    trim_follows_simulator();
    vnav_data.toga_engaged = false;
  } else if (lvl == 1 || lvl == 2) {
    vnav_data.cruise_setup = false;
    vnav_data.toga_engaged = false;
    level_change_step();
    trim_follows_simulator();
  } else {
    vnav_data.cruise_setup = false;
    if (panel->get(pnl::n1_request) != 0) {
      takeoff_go_around_step();
    } else {
      vnav_state = -1;
      vnav_data.toga_engaged = false;
    }
  }
  if (vnav_state != vnav_data.last_logged) log_vnav_state(vnav_state);
}

void vnav_phase_step() {
  auto p = block_view<BlockId::Performance>();
  if (!p) return;
  std::int32_t mode = 0;
  switch (vnav_state) {
    case 0: case 3: case 10: case 12: case 14:
      if (sim_sample.sim_height_agl < static_cast<float>(p->get(prf::tr_alt)))
        mode = p->get(prf::sel) == 999 && p->get(prf::eng_rating) == 24 ? 1 : 2;
      else if (sim_sample.sim_altitude >= 15000.0f)
        mode = 6;
      else
        mode = p->get(prf::clbtype) == 0 ? 3 : 4;
      break;
    case 1: case 5: case 6: mode = 5; break;
    case 7: mode = 7; break;
    default: mode = 0;
  }
  p->set(prf::vnav_mode, mode);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
}

namespace {

struct StatusRow {
  decltype(chg::climb_status) field;
  std::int32_t states[4];
};

bool in_states(const std::int32_t (&states)[4], std::int32_t s) {
  for (std::int32_t x : states)
    if (x == s) return true;
  return false;
}

}  // namespace

void vnav_status_step() {
  auto c = block_view<BlockId::Change>();
  auto panel = block_view<BlockId::Panel>();
  if (!c || !panel) return;
  static const StatusRow kRows[] = {
      {chg::climb_status, {0, 3, 10, 0}},
      {chg::cruise_status, {1, 1, 1, 1}},
      {chg::descent_status, {2, 4, 11, 16}},
  };
  const std::int32_t v = panel->get(pnl::vnav);
  for (const StatusRow& r : kRows) {
    const std::int32_t now = c->get(r.field);
    const bool in = in_states(r.states, vnav_state);
    if (now == 0 && v == 1 && in) c->set(r.field, 1);
    else if (now == 1 && (v == 0 || !in)) c->set(r.field, 0);
  }
}

}  // namespace gp
