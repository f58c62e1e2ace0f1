#pragma once
// Building blocks of the panel gauges' element records: the record of each
// element kind from its picture, place and value, the failure lists, the
// needle tables made from the dial calibrations, the bright copies of lit
// sets and bounded text for read-outs.

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/gauges/dials.h"
#include "platform/panel/panel.h"

namespace gp::parts {

namespace img = panel::image;

// Failure lists used by the instruments.
inline constexpr panel::FailureRecord kFailNoDraw[] = {{20, 3, 0}, {0, 0, 0}};
inline constexpr panel::FailureRecord kFailZero[] = {{20, 2, 0}, {0, 0, 0}};
inline constexpr panel::FailureRecord kFailHorizon[] = {{4, 2, 0}, {8, 2, 0}, {0, 0, 0}};
inline constexpr panel::FailureRecord kFailHorizonLit[] = {{20, 3, 0}, {4, 2, 0}, {8, 2, 0}, {0, 0, 0}};
// The RMI cards and needles keep their last picture; the ADF needle also
// while the ADF has failed.
inline constexpr panel::FailureRecord kFailFrozen[] = {{20, 1, 0}, {0, 0, 0}};
inline constexpr panel::FailureRecord kFailFrozenAdf[] = {{20, 1, 0}, {5, 1, 0}, {0, 0, 0}};
// The radios' read-outs keep their last text while their own radio has
// failed (5 ADF, 9 COM, 14 and 15 NAV 1 and 2, 16 both NAV, 17 transponder).
inline constexpr panel::FailureRecord kFailAdfReadout[] = {{20, 3, 0}, {5, 1, 0}, {0, 0, 0}};
inline constexpr panel::FailureRecord kFailComReadout[] = {{20, 3, 0}, {9, 1, 0}, {0, 0, 0}};
inline constexpr panel::FailureRecord kFailXpdrReadout[] = {{20, 3, 0}, {17, 1, 0}, {0, 0, 0}};
inline constexpr panel::FailureRecord kFailNav1Readout[] = {{20, 3, 0}, {14, 1, 0}, {16, 1, 0}, {0, 0, 0}};
inline constexpr panel::FailureRecord kFailNav2Readout[] = {{20, 3, 0}, {15, 1, 0}, {16, 1, 0}, {0, 0, 0}};

inline panel::ElementHeader header(panel::ElementKind kind, int picture, int x, int y, std::uint32_t flags,
                                   const panel::FailureRecord* failures = nullptr) {
  panel::ElementHeader h;
  h.element_type = kind;
  h.resource_id = picture;
  h.position = {x, y};
  h.image_flags = flags;
  h.failure_systems = failures;
  return h;
}

inline panel::ElementHeader face(int picture, int x = 0, int y = 0, std::uint32_t flags = 0) {
  return header(panel::kElementStatic, picture, x, y, flags);
}

// A needle's nonlinearity table made from a dial's points (the host fills
// in the angles when it installs the gauge).
template <std::size_t N>
struct NeedleTable {
  std::array<panel::NonlinearityEntry, N> entries{};
  std::size_t count = 0;
  explicit NeedleTable(std::span<const dials::Point> points) {
    for (; count < N && count < points.size(); ++count)
      entries[count] = panel::NonlinearityEntry{{points[count].x, points[count].y}, points[count].value, 0.0};
  }
};

// A needle of a shipped picture turning about the dial's centre.  max_step
// 0 is an unlimited turning rate.
template <std::size_t N>
panel::ElementNeedle needle(int picture, int cx, int cy, NeedleTable<N>& table, panel::ElementCallback cb,
                            double max_step, std::uint32_t flags, const panel::FailureRecord* failures = kFailNoDraw,
                            int variable = 0) {
  panel::ElementNeedle n;
  n.header = header(panel::kElementNeedle, picture, cx, cy, flags | img::kTransparent, failures);
  n.source_var.id = static_cast<std::uint32_t>(variable);
  n.update_cb = cb;
  if (const dials::NeedleShape* s = dials::find_needle(picture)) n.reference = {s->ref_x, s->ref_y};
  n.nonlinearity = table.entries.data();
  n.nonlinearity_count = static_cast<std::int32_t>(table.count);
  n.max_degrees_per_tick = max_step >= 360.0 ? 0.0 : max_step;
  return n;
}

inline panel::ElementIcon icon(int picture, int x, int y, int count, panel::ElementCallback cb, std::uint32_t flags,
                               const panel::FailureRecord* failures = kFailNoDraw) {
  panel::ElementIcon i;
  i.header = header(panel::kElementIcon, picture, x, y, flags, failures);
  i.update_cb = cb;
  i.switch_type = panel::kIconSetCurrent;
  i.picture_count = count;
  i.scale = count - 1;
  return i;
}

// A text read-out; `length` characters at most.
inline panel::ElementString text(int x, int y, int w, int h, std::uint32_t colour, const char* font, int length,
                                 panel::ElementCallback cb, std::uint32_t flags,
                                 const panel::FailureRecord* failures = kFailNoDraw) {
  panel::ElementString s;
  s.header = header(panel::kElementString, -1, x, y, flags, failures);
  s.update_cb = cb;
  s.width = w;
  s.height = h;
  s.fg_color = colour;
  s.font_name = font;
  s.font_weight = 400;
  s.draw_text_flags = 0x25;
  s.max_string_length = length;
  return s;
}

// A vertical drum: a picture strip with a value range.
inline panel::ElementMoving drum(int picture, int x, int y, double min, double max, panel::ElementCallback cb,
                                 std::uint32_t flags, const panel::FailureRecord* failures = kFailNoDraw) {
  panel::ElementMoving m;
  m.header = header(panel::kElementMoving, picture, x, y, flags, failures);
  m.min_y = min;
  m.max_y = max;
  m.update_y_cb = cb;
  return m;
}

inline panel::ElementSlider slider(int picture, int x, int y, panel::ElementCallback x_cb, panel::ElementCallback y_cb,
                                   std::uint32_t flags, int y_variable = 0, double y_scale = 1.0) {
  panel::ElementSlider s;
  s.header = header(panel::kElementSlider, picture, x, y, flags);
  s.update_x_cb = x_cb;
  s.update_y_cb = y_cb;
  s.source_var_y.id = static_cast<std::uint32_t>(y_variable);
  s.scale_y = y_scale;
  return s;
}

// The bright copy of an element of the unlit set: the same record drawn
// unaffected by the night; the head of a lit set starts hidden.
template <class T>
T bright(const T& record, bool head = false) {
  T copy = record;
  copy.header.image_flags |= img::kBright;
  if (head) copy.header.image_flags |= img::kHideTree;
  copy.header.next_element = nullptr;
  return copy;
}
inline panel::ElementHeader bright(const panel::ElementHeader& record, bool head = false) {
  panel::ElementHeader copy = record;
  copy.image_flags |= img::kBright;
  if (head) copy.image_flags |= img::kHideTree;
  copy.next_element = nullptr;
  return copy;
}

// The failure list of what keeps its picture through a panel power failure:
// switch positions and knobs, and the pneumatic instruments' unlit copies.
inline constexpr const panel::FailureRecord* kNoFailureList = nullptr;

// The bright copy of an element that keeps working without panel power: the
// light goes out with the panel power (failure 20), the unlit copy stays.
template <class T>
T lit_by_panel_power(const T& record, bool head = false) {
  T copy = bright(record, head);
  copy.header.failure_systems = kFailNoDraw;
  return copy;
}

// The lit copy of an element with no failure list of its own: the overhead
// panels' flood-lit faces and the crew-alerting panel's buttons, and the RMI
// cards and needles, whose unlit twins alone say what a failure does.
template <class T>
T lit_unlisted(const T& record, bool head = false) {
  T copy = bright(record, head);
  copy.header.failure_systems = kNoFailureList;
  return copy;
}

// The module's saturating truncation (NaN gives 0, values beyond the range
// its ends).
inline std::int32_t to_i32(double v) { return sim_trunc<std::int32_t>(v); }

// Rounded to the nearest whole number, halves away from zero, saturating.
inline std::int32_t round_i32(double v) {
  if (!(v == v)) return 0;
  return to_i32(v < 0 ? v - 0.5 : v + 0.5);
}

inline constexpr std::uint32_t kReadoutGrey = 0x00D0D0D0;   // red 208, green 208, blue 208
inline constexpr std::uint32_t kReadoutOrange = 0x00004EFF;  // red 255, green 78, blue 0

// Writes a formatted text into a read-out, never past its length; an
// element without a buffer is left alone.
void write_text(panel::ElementHeader* element, const char* format, ...) __attribute__((format(printf, 2, 3)));
void clear_text(panel::ElementHeader* element);

}  // namespace gp::parts
