#include "navcomputer/route/saved_plan_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <span>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/packed_io.h"
#include "platform/runtime/message_sink.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/route/runway_legs.h"
#include "navcomputer/route/saved_plan_blocks.h"
#include "navcomputer/route/saved_plan_numbers.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/profile.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"

namespace nc {
namespace {

constexpr std::size_t kHoldSlot = 164;  // the 168-byte record without its two padding words
constexpr std::size_t kLegsSlot = 10702;
constexpr std::size_t kDefinedFixSlot = 15;  // name (7), latitude, longitude

constexpr SavedPlanSlot kLayout[] = {
    {0, 30, "blank text"},
    {30, 30, "description"},
    {60, 8, "marker"},
    {68, 2, "link down"},
    {72, 4, "window_scale"},
    {78, 4000, "carried texts"},
    {4078, 2, "cdu_hidden"},
    {4080, 2, "key highlight"},
    {4082, 2, "face drawn"},
    {4084, 2, "face repainted"},
    {4086, 2, "cdu_docked"},
    {4088, 2, "knob position"},
    {4090, 2, "knob drawn"},
    {4092, 2, "cdu intensity"},
    {4094, 2, "scroll lock"},
    {4098, 2, "defined_fix_count"},
    {4100, 2, "fix_info_entry_row"},
    {4102, 2, "plan map mode"},
    {4104, 1, "exec_pending"},
    {4105, 2, "route exported"},
    {4107, 2, "re-read counter"},
    {4109, 2, "msg light"},
    {4113, 2, "shown hold"},
    {4115, 2, "hold count"},
    {4119, 2, "clock stall count"},
    {4121, 2, "clock last second"},
    {4123, 2, "cycle current point"},
    {4131, 2, "route_activated"},
    {4139, 4, "highest restriction"},
    {4143, 4, "lowest restriction"},
    {4147, 2, "fix erase prompt"},
    {4149, kRouteRowsFileSize, "RouteRows"},
    {6251, kFixInfoFileSize, "FixInfo"},
    {6418, kDefinedFixSlot * kPilotWaypoints, "defined_fixes"},
    {7918, kFmcStateFileSize, "FmcState"},
    {9092, kEntryFlagsFileSize, "EntryFlags"},
    {9152, kFlightPlanFileSize, "departures FlightPlan"},
    {22101, kComputedPointFileSize, "computed_runway_point"},
    {22120, 36, "VnavPoints"},
    {22156, kFlightPlanFileSize, "working FlightPlan"},
    {35105, 5 * kHoldSlot, "holds"},
    {35925, 12, "descent_page_state"},
    {35937, 14, "climb_page_state"},
    {35951, 36, "cruise_page_state"},
    {35987, 13, "procedure_insert_point"},
    {36000, kProgressDataFileSize, "ProgressData"},
    {36089, kLegsSlot, "LegsList"},
    {46791, 472, "FM_Change"},
    {47263, 108, "FM_Panel"},
    {47371, 120, "FM_Performance"},
    {47491, 6156, "FM_Flight_Plan"},
};

// The words that describe the CDU window itself rather than the plan.
constexpr std::string_view kWindowWords[] = {"cdu_hidden",    "key highlight", "face drawn",
                                             "face repainted", "knob position", "knob drawn",
                                             "cdu intensity", "scroll lock",   "msg light"};

const SavedPlanSlot& plan_slot(std::string_view field) {
  for (const SavedPlanSlot& s : kLayout)
    if (field == s.field) return s;
  std::abort();  // a name missing from the table is a programming fault
}

template <class T>
void put_value(std::string& image, std::string_view field, T value) {
  std::memcpy(image.data() + plan_slot(field).offset, &value, sizeof value);
}
template <class T>
T get_value(std::string_view image, std::string_view field) {
  T value{};
  std::memcpy(&value, image.data() + plan_slot(field).offset, sizeof value);
  return value;
}
template <std::size_t N>
void put_bytes(std::string& image, std::string_view field, const std::array<std::byte, N>& bytes) {
  std::memcpy(image.data() + plan_slot(field).offset, bytes.data(), std::min(N, plan_slot(field).length));
}
template <std::size_t N>
std::span<const std::byte, N> bytes_at(std::string_view image, std::size_t offset) {
  return std::span<const std::byte, N>(reinterpret_cast<const std::byte*>(image.data() + offset), N);
}
template <std::size_t N>
std::span<const std::byte, N> bytes_of(std::string_view image, std::string_view field) {
  return bytes_at<N>(image, plan_slot(field).offset);
}
std::span<const std::byte> slot_bytes(std::string_view image, std::string_view field) {
  const SavedPlanSlot& s = plan_slot(field);
  return {reinterpret_cast<const std::byte*>(image.data() + s.offset), s.length};
}
std::span<std::byte> slot_bytes(std::string& image, std::string_view field) {
  const SavedPlanSlot& s = plan_slot(field);
  return {reinterpret_cast<std::byte*>(image.data() + s.offset), s.length};
}
std::int16_t flag(bool b) { return b ? kTrue : kFalse; }

// The 164-byte hold: the packed record without the words at 14 and 90.
std::array<std::byte, kHoldSlot> pack_hold(const HoldRecord& h) {
  const auto full = pack(h);
  std::array<std::byte, kHoldSlot> out{};
  std::copy_n(full.begin(), 14, out.begin());
  std::copy(full.begin() + 16, full.begin() + 90, out.begin() + 14);
  std::copy(full.begin() + 92, full.end(), out.begin() + 88);
  return out;
}
HoldRecord unpack_hold(std::span<const std::byte, kHoldSlot> in) {
  std::array<std::byte, kHoldRecordFileSize> full{};
  std::copy_n(in.begin(), 14, full.begin());
  std::copy(in.begin() + 14, in.begin() + 88, full.begin() + 16);
  std::copy(in.begin() + 88, in.end(), full.begin() + 92);
  return unpack_hold_record(full);
}

std::string upper_trimmed(std::string_view s) {
  std::string t(rt::trim(s));
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

// The 500 texts of 8 characters a plan carries through memory unchanged.
std::array<std::byte, 4000>& carried_texts() {
  static std::array<std::byte, 4000> texts{};
  return texts;
}

std::map<std::string, SavedPlanSlotOwner, std::less<>>& owners() {
  static std::map<std::string, SavedPlanSlotOwner, std::less<>> table;
  return table;
}

// Everything the load replaces, decoded before anything changes.
struct Staged {
  FlightPlan plan, departures;
  FmcState fmc;
  EntryFlags flags;
  RouteRows rows;
  LegsList legs;
  FixInfo fix;
  ComputedPoint computed;
  ProgressData progress;
  std::array<HoldRecord, kHoldRecords> holds;
  std::array<NamedPoint, kPilotWaypoints> defined_fixes;
  ProcedurePoint insert_point;
  std::int16_t hold_count = 0, shown_hold = 0, fix_row = 0, defined_fix_count = 0;
};

bool plan_sound(const FlightPlan& p) {
  if (!(p.point_count >= 0 && p.point_count <= kLastPlanIndex && p.plan_current_point >= 0 &&
        p.plan_current_point <= kLastPlanIndex))
    return false;
  // The points the pages show: idents without control characters, places on the earth.
  for (std::size_t k = 0; k <= static_cast<std::size_t>(p.point_count); ++k) {
    const std::string_view ident = p.wpt_ident[k].view();
    if (std::any_of(ident.begin(), ident.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return (u < 0x20 && u != 0) || u == 0x7F;
        }))
      return false;
    if (!(std::fabs(p.wpt_lat[k]) <= 90.0f) || !(std::fabs(p.wpt_lon[k]) <= 180.0f)) return false;
  }
  return true;
}

bool rows_sound(const RouteRows& r, std::int16_t point_count) {
  if (r.row_count < -1 || r.row_count >= static_cast<std::int16_t>(kRouteRows)) return false;
  for (std::int16_t k = 0; k <= r.row_count; ++k) {
    const std::int16_t at = r.row_plan_index[static_cast<std::size_t>(k)];
    if (at < 0 || at > point_count) return false;
  }
  return true;
}

// The image's records, or nothing with the reason in `why`.
std::optional<Staged> decode(std::string_view image, std::string& why) {
  const auto refused = [&why](std::string reason) -> std::optional<Staged> {
    why = std::move(reason);
    return std::nullopt;
  };
  if (image.size() != kSavedPlanFileSize)
    return refused(std::to_string(image.size()) + " bytes, not " + std::to_string(kSavedPlanFileSize));
  if (upper_trimmed(image.substr(plan_slot("marker").offset, 8)) != "FMCAIRAC") return refused("no FMCAIRAC marker");
  Staged s;
  s.plan = unpack_flight_plan(bytes_of<kFlightPlanFileSize>(image, "working FlightPlan"));
  s.departures = unpack_flight_plan(bytes_of<kFlightPlanFileSize>(image, "departures FlightPlan"));
  s.fmc = unpack_fmc_state(bytes_of<kFmcStateFileSize>(image, "FmcState"));
  s.flags = unpack_entry_flags(bytes_of<kEntryFlagsFileSize>(image, "EntryFlags"));
  s.rows = unpack_route_rows(bytes_of<kRouteRowsFileSize>(image, "RouteRows"));
  std::array<std::byte, kLegsListFileSize> legs{};  // the tail beyond the slot loads as zeros
  const auto legs_bytes = bytes_of<kLegsSlot>(image, "LegsList");
  std::copy(legs_bytes.begin(), legs_bytes.end(), legs.begin());
  s.legs = unpack_legs_list(legs);
  s.fix = unpack_fix_info(bytes_of<kFixInfoFileSize>(image, "FixInfo"));
  s.computed = unpack_computed_point(bytes_of<kComputedPointFileSize>(image, "computed_runway_point"));
  s.progress = unpack_progress_data(bytes_of<kProgressDataFileSize>(image, "ProgressData"));
  for (std::size_t k = 0; k < kHoldRecords; ++k)
    s.holds[k] = unpack_hold(bytes_at<kHoldSlot>(image, plan_slot("holds").offset + k * kHoldSlot));
  {
    packed::Reader rd(slot_bytes(image, "defined_fixes"));
    for (NamedPoint& p : s.defined_fixes) rd(p.ident), rd(p.lat), rd(p.lon);
  }
  {
    // The insert point's texts beyond the slot load empty.
    packed::Reader rd(slot_bytes(image, "procedure_insert_point"));
    rd(s.insert_point.ident), rd(s.insert_point.lat), rd(s.insert_point.lon);
  }
  s.hold_count = get_value<std::int16_t>(image, "hold count");
  s.shown_hold = get_value<std::int16_t>(image, "shown hold");
  s.fix_row = get_value<std::int16_t>(image, "fix_info_entry_row");
  s.defined_fix_count = get_value<std::int16_t>(image, "defined_fix_count");

  // Every count and index the pages address records with.
  const auto max_legs = static_cast<std::int16_t>(kLegsEntries - 1);
  if (!plan_sound(s.plan) || !plan_sound(s.departures))
    return refused("a route point count, current point, ident or place out of range");
  // A route the gauge cannot carry whole is never flown.
  if (s.plan.point_count > kLastRouteIndex)
    return refused("a route of more points than the gauge carries (99)");
  if (!rows_sound(s.rows, s.plan.point_count)) return refused("a route row out of range");
  if (s.legs.legs_count < 0 || s.legs.legs_count > max_legs) return refused("a count or index out of range");
  if (s.fmc.map_ctr_point < 0 || s.fmc.map_ctr_point > max_legs) return refused("a count or index out of range");
  if (s.hold_count < 0 || s.hold_count > static_cast<std::int16_t>(kHoldRecords)) return refused("a count or index out of range");
  if (s.shown_hold < 0 || s.shown_hold > static_cast<std::int16_t>(kHoldRecords)) return refused("a count or index out of range");
  for (std::int16_t k = 0; k < s.hold_count; ++k) {
    const std::int16_t at = s.holds[static_cast<std::size_t>(k)].plan_index;
    if (at < 0 || at > s.plan.point_count) return refused("a count or index out of range");
  }
  if (s.fix_row < 0 || s.fix_row > 6) return refused("a count or index out of range");
  if (s.defined_fix_count < 0 || s.defined_fix_count > static_cast<std::int16_t>(kPilotWaypoints))
    return refused("defined_fix_count=" + std::to_string(s.defined_fix_count) + ": out of range");
  blocks::Image<blocks::BlockId::Change> change;
  std::memcpy(change.bytes.data(), image.data() + plan_slot("FM_Change").offset, change.bytes.size());
  const std::int32_t current = change.get(blocks::change::current_point);
  if (current != 7777 && (current < 0 || current > kLastPlanIndex))
    return refused("FM_Change current_point=" + std::to_string(current) + ": out of range");
  // Every number the pages and the guidance compute with.
  for (std::string reason : {plan_numbers_refusal(s.plan, "working FlightPlan"),
                             plan_numbers_refusal(s.departures, "departures FlightPlan"),
                             fmc_numbers_refusal(s.fmc),
                             hold_numbers_refusal(std::span(s.holds).first(static_cast<std::size_t>(s.hold_count)))})
    if (!reason.empty()) return refused(std::move(reason));
  // Every copy of a block the gauge reads, whether or not the load sends it.
  for (const blocks::BlockId id : {blocks::BlockId::Change, blocks::BlockId::Panel, blocks::BlockId::Performance,
                                   blocks::BlockId::FlightPlan}) {
    std::string reason = block_copy_refusal(id, slot_bytes(image, blocks::spec(id).mapping_name));
    if (!reason.empty()) return refused(std::move(reason));
  }
  return s;
}

bool is_window_word(std::string_view field) {
  return std::find(std::begin(kWindowWords), std::end(kWindowWords), field) != std::end(kWindowWords);
}

// The CDU window's own words, each taken only within its range.
void apply_window_words(std::string_view image) {
  g_cdu.cdu_hidden = get_value<std::int16_t>(image, "cdu_hidden") != 0;
  g_cdu.key_image_shown = get_value<std::int16_t>(image, "key highlight") != 0;
  g_cdu.msg_lamp_on = get_value<std::int16_t>(image, "msg light") != 0;
  g_frame.scroll_lock_state = get_value<std::int16_t>(image, "scroll lock") != 0;
  const auto knob = get_value<std::int16_t>(image, "knob position");
  const auto drawn = get_value<std::int16_t>(image, "knob drawn");
  if (knob >= 0 && knob <= 7) g_frame.knob_position = knob;
  if (drawn >= 0 && drawn <= 7) g_frame.knob_drawn = drawn;
  // A loaded screen is repainted whole, whatever the file says.
  g_frame.face_drawn = false;
}

}  // namespace

std::span<const SavedPlanSlot> saved_plan_layout() { return kLayout; }

void own_saved_plan_slot(std::string_view field, SavedPlanSlotOwner owner) {
  (void)plan_slot(field);  // the name must be one of the layout's
  owners()[std::string(field)] = std::move(owner);
}

std::function<float()>& window_scale_source() {
  static std::function<float()> source;
  return source;
}

std::string pack_saved_plan(bool link_down) {
  std::string image(kSavedPlanFileSize, '\0');
  const auto put_text = [&](std::string_view field, std::string_view text) {
    const SavedPlanSlot& s = plan_slot(field);
    image.replace(s.offset, s.length, rt::fixed_text(text, s.length));
  };
  put_text("blank text", "");
  put_text("description", std::string(rt::trim(g_plan.origin.icao.view())) + " to " +
                              std::string(rt::trim(g_plan.destination.icao.view())) + " - FMC ONLY");
  put_text("marker", "FMCAIRAC");
  put_value(image, "link down", flag(link_down));
  put_value(image, "window_scale", window_scale_source() ? window_scale_source()() : 0.0F);
  put_bytes(image, "carried texts", carried_texts());
  put_value(image, "cdu_hidden", flag(g_cdu.cdu_hidden));
  put_value(image, "key highlight", flag(g_cdu.key_image_shown));
  put_value(image, "face drawn", flag(g_frame.face_drawn));
  put_value(image, "face repainted", flag(g_frame.face_drawn));
  put_value(image, "cdu_docked", flag(g_frame.cdu_docked));
  put_value(image, "knob position", g_frame.knob_position);
  put_value(image, "knob drawn", g_frame.knob_drawn);
  put_value(image, "scroll lock", flag(g_frame.scroll_lock_state));
  put_value(image, "defined_fix_count", g_pilot_waypoint_count);
  put_value(image, "fix_info_entry_row", g_fix_copy_row);
  put_value(image, "plan map mode", flag(g_frame.plan_map_mode));
  put_value(image, "exec_pending", g_cdu.exec_pending);
  put_value(image, "route exported", g_route_exported);
  put_value(image, "msg light", flag(g_cdu.msg_lamp_on));
  put_value(image, "shown hold", g_current_hold_index);
  put_value(image, "hold count", g_hold_count);
  put_value(image, "route_activated", g_activate_pressed);
  put_value(image, "highest restriction", g_highest_restriction);
  put_value(image, "lowest restriction", g_lowest_restriction);
  put_value(image, "fix erase prompt", g_fix_erase_prompt);
  put_bytes(image, "RouteRows", pack(g_route_rows));
  put_bytes(image, "FixInfo", pack(g_fix_info));
  {
    packed::Writer w(slot_bytes(image, "defined_fixes"));
    for (const NamedPoint& p : g_pilot_waypoints) w(p.ident), w(p.lat), w(p.lon);
  }
  put_bytes(image, "FmcState", pack(g_fmc));
  put_bytes(image, "EntryFlags", pack(g_flags));
  put_bytes(image, "departures FlightPlan", pack(g_plan_departures));
  put_bytes(image, "computed_runway_point", pack(g_computed_point));
  put_bytes(image, "working FlightPlan", pack(g_plan));
  for (std::size_t k = 0; k < kHoldRecords; ++k) {
    const auto h = pack_hold(g_holds[k]);
    std::memcpy(image.data() + plan_slot("holds").offset + k * kHoldSlot, h.data(), kHoldSlot);
  }
  {
    packed::Writer w(slot_bytes(image, "procedure_insert_point"));
    w(g_procedure_point.ident), w(g_procedure_point.lat), w(g_procedure_point.lon);
  }
  put_bytes(image, "ProgressData", pack(g_progress));
  put_bytes(image, "LegsList", pack(g_legs));
  put_bytes(image, "FM_Change", g_read.change.bytes);
  put_bytes(image, "FM_Panel", g_read.panel.bytes);
  put_bytes(image, "FM_Performance", g_read.performance.bytes);
  put_bytes(image, "FM_Flight_Plan", g_read.flight_plan.bytes);
  for (const auto& [field, owner] : owners())
    if (owner.save) owner.save(slot_bytes(image, field));
  return image;
}

bool apply_saved_plan(std::string_view image, bool is_template, std::string* why) {
  std::string reason;
  std::optional<Staged> s = decode(image, reason);
  if (!s) {
    if (why != nullptr) *why = reason;
    return false;
  }
  g_plan = s->plan;
  g_plan_departures = s->departures;
  // ERASE and the LEGS copy start from the loaded route, not the one before.
  g_plan_active = s->plan;
  g_plan_legs = s->plan;
  g_fmc = s->fmc;
  g_flags = s->flags;
  // A plan saved while a modification waited holds the modified route only
  // (the file has no room for the route it modified, and its gauge block is
  // that older route): it loads as the active route, the one the pages
  // showed, and goes to the gauge whole on the point it has active.  A
  // direct-to that waited is taken with it.  So the crew is never left with
  // a modification it can neither execute (a discontinuity) nor erase
  // (there is nothing to return to); a gap stays in the route, to be closed
  // by a modification like any other.
  const bool modified = g_fmc.route_status == 2;
  if (modified) {
    g_fmc.route_status = 1;
    g_flags.route_executed = kTrue;
    g_flags.legs_direct_mode = 0;
  }
  g_fmc_active = g_fmc;
  g_flags_active = g_flags;
  g_route_rows = s->rows;
  g_legs = s->legs;
  g_fix_info = s->fix;
  g_computed_point = s->computed;
  g_progress = s->progress;
  g_holds = s->holds;
  cancel_hold_removal();  // the loaded holds as they were saved
  g_hold_count = s->hold_count;
  g_holds_active = g_holds;
  g_hold_count_active = g_hold_count;
  g_current_hold_index = s->shown_hold;
  g_fix_copy_row = s->fix_row;
  g_pilot_waypoints = s->defined_fixes;
  g_pilot_waypoint_count = s->defined_fix_count;
  g_procedure_point = s->insert_point;
  const auto carried = slot_bytes(image, "carried texts");
  std::copy(carried.begin(), carried.end(), carried_texts().begin());
  if (!is_template) apply_window_words(image);
  g_frame.plan_map_mode = get_value<std::int16_t>(image, "plan map mode") != 0;
  g_cdu.exec_pending = get_value<std::uint8_t>(image, "exec_pending");
  constexpr std::uint8_t kRouteExecBit = 2;  // the route EXEC waiting
  if (modified) g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending & ~kRouteExecBit);
  g_route_exported = get_value<std::int16_t>(image, "route exported");
  g_activate_pressed = get_value<std::int16_t>(image, "route_activated");
  g_highest_restriction = get_value<std::int32_t>(image, "highest restriction");
  g_lowest_restriction = get_value<std::int32_t>(image, "lowest restriction");
  g_fix_erase_prompt = get_value<std::int16_t>(image, "fix erase prompt");
  for (const auto& [field, owner] : owners())
    if (owner.load && !(is_template && is_window_word(field))) owner.load(slot_bytes(image, field));
  reset_legs_plan_index();  // the stored list's build is not known
  reset_flight_latches();   // the loaded flight starts with climb targets

  // What the replaced plan still had queued for the gauge is dropped: an
  // entry made just before the load must not overwrite the loaded blocks.
  g_changes.clear();
  // A plan saved with the link down holds stale block copies: the write
  // copies keep theirs, and the loaded route goes to the gauge whole.
  const bool saved_unlinked = get_value<std::int16_t>(image, "link down") != 0;
  if (!saved_unlinked) {
    const auto copy = [&](std::string_view field, auto& block) {
      std::memcpy(block.bytes.data(), image.data() + plan_slot(field).offset, block.bytes.size());
    };
    copy("FM_Change", g_write.change);
    copy("FM_Panel", g_write.panel);
    copy("FM_Performance", g_write.performance);
    copy("FM_Flight_Plan", g_write.flight_plan);
  }
  namespace ch = blocks::change;
  const std::int32_t current = g_write.change.get(ch::current_point);
  g_write.change.set(ch::current_point, is_template ? 7777 : (current == 0 ? 1 : current));
  g_write.change.set(ch::fltplan_change, 2);
  g_write.change.set(ch::panel_change, 2);
  g_write.change.set(ch::perf_change, 2);
  g_write.panel.set(blocks::panel::fmc_visible, g_frame.cdu_docked ? 1 : 0);
  if (modified) {
    const std::int16_t last = std::max<std::int16_t>(g_plan.point_count, 1);
    const std::int16_t point = std::clamp<std::int16_t>(g_plan.plan_current_point, 1, last);
    g_plan.plan_current_point = g_plan_active.plan_current_point = point;
    g_write.change.set(ch::current_point, point);
    g_write.change.set(ch::route_status, 1);
  }
  if (saved_unlinked || modified) {
    g_change_export.set(ch::fltplan_change, 2);
    add_change("FLTP", "ALL");
    add_change("CHNG", "fltplan_change");
  }
  return true;
}

bool save_fmc_file(const std::string& path, bool link_down) {
  // A name that only reads like a plan already there (its letters folded)
  // must not replace that plan.
  const std::size_t cut = path.find_last_of("\\/");
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (ws::name_folds_onto_another(ws::resolve_path(path).parent_path(), name)) return false;
  if (ws::write_file_atomically(path, pack_saved_plan(link_down))) return true;
  // The page shows its own word for any failed save; the reason is told
  // here, with the file.
  const std::string text = path + ": the plan could not be saved: " + ws::last_write_reason();
  std::fprintf(stderr, "Navcomputer: %s\n", rt::terminal_safe(text).c_str());
  rt::show_message(text);
  return false;
}

namespace {

// The page shows its own word; the file and the reason go to standard error.
void tell_refused(const std::filesystem::path& file, const std::string& why) {
  std::fprintf(stderr, "Navcomputer: %s: the plan is not loaded: %s\n", rt::terminal_safe(file.string()).c_str(),
               why.empty() ? "cannot be read" : rt::terminal_safe(why).c_str());
}

void refuse(std::string_view message) {
  g_cdu.saved_scratchpad = g_frame.scratchpad;
  g_frame.scratchpad = std::string(message);
}

// While all five blocks are linked the loaded write copies go to the gauge
// at once and are read back.
void write_loaded_blocks() {
  const CduServices& s = cdu_services();
  if (!s.all_blocks_linked || !s.all_blocks_linked() || !s.map_shared_block) return;
  for (const char* block : {"Change", "Performance", "Panel", "FltPlan"}) s.map_shared_block(block, 3);
  for (const char* block : {"Change", "Performance", "Panel", "FltPlan"}) s.map_shared_block(block, 2);
}

}  // namespace

bool load_fmc_file(const std::string& path) { return load_fmc_file_at(ws::resolve_path(path)); }

bool load_fmc_file_at(const std::filesystem::path& file) {
  // A plan file has one size: a larger one is refused unread.
  std::string why;
  const std::optional<std::string> bytes = ws::read_regular_file(file, &why, kSavedPlanFileSize);
  if (!bytes || !apply_saved_plan(*bytes, false, &why)) {
    tell_refused(file, why);
    refuse("INVALID - OLD FILE FORMAT");
    return false;
  }
  write_loaded_blocks();
  rebuild_after_load();
  // ERASE and LEGS ERASE return to the plan as loaded and rebuilt.
  g_plan_active = g_plan;
  g_plan_legs = g_plan;
  g_fmc_active = g_fmc;
  g_flags_active = g_flags;
  g_frame.scratchpad = "FMC LOADED";
  return true;
}

bool load_empty_fmc(const std::string& path) {
  const std::filesystem::path file = ws::resolve_path(path);
  std::error_code ec;
  const bool exists = std::filesystem::exists(file, ec);
  const std::optional<std::string> bytes =
      exists ? ws::read_regular_file(file, nullptr, kSavedPlanFileSize) : std::string();
  if (!bytes) {
    refuse("INVALID ENTRY");  // there, but not readable
    return false;
  }
  // The transition altitude is the configuration's, which no template holds.
  const std::int32_t trans_alt = g_fmc.trans_alt;
  std::string why;
  if (!apply_saved_plan(*bytes, true, &why)) {
    tell_refused(file, why);
    refuse("INVALID - OLD FILE FORMAT");
    return false;
  }
  if (trans_alt >= 500) g_fmc.trans_alt = g_fmc_active.trans_alt = trans_alt;
  write_loaded_blocks();
  return true;
}

}  // namespace nc
