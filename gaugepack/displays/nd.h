#pragma once
// The navigation display: the full compass rose and the arc pictures with
// their shared parts (bearing pointers, the course group, the data fields
// of the top corners, the ground-speed or time-to-go box, the radar mode,
// the wind arrow).  Everything draws in the 174 x 140 reference frame on a
// canvas whose scale is already set.

#include <cstddef>
#include <cstdint>

#include "gaugepack/displays/efis_frame.h"
#include "gaugepack/displays/efis_pictures.h"
#include "platform/gfx/canvas.h"

namespace gp {

// What a bearing pointer returns while it is not shown.
inline constexpr float kNoPointer = 9999.0f;

// The symbols whose size differs between the rose and the arc, in the
// frame of the picture's centre (y negative toward the top of the compass).
struct NdSymbols {
  gfx::PointF pointer1_circle;  // top-left of the 8 x 8 circle
  gfx::PointF pointer1_lines[4];
  gfx::PointF pointer2_lines[4];
  gfx::PointF pointer2_diamond[4];
  gfx::PointF pointer2_legs[4];
  gfx::PointF course_head[8];
  gfx::PointF course_head_line[2];
  bool course_tail_line;
  gfx::PointF heading_marker[7];
  gfx::PointF track_marker[3];
};
enum class NdPicture : int { rose = 0, arc = 1 };
extern const NdSymbols kNdSymbols[2];

// A bearing pointer's angle from the aircraft's nose, -180 to 180, or
// kNoPointer while its source (ATR_DSPP_BRG1 / 2) shows nothing.
float nd_bearing_pointer(const DisplayUnit& unit, int pointer);
// The course of the course group: the desired track with the RNAV source,
// else the NAV1 course.
float nd_course(const DisplayUnit& unit);
// Course pointer, deviation dots and either the no-signal cross or the
// to/from triangle with the deviation bar, in axes already turned.
void nd_course_group(const DisplayUnit& unit, gfx::Canvas& canvas, NdPicture picture);
// The pointer drawn in axes already turned by its angle.
void nd_draw_pointer(const DisplayUnit& unit, gfx::Canvas& canvas, NdPicture picture, int pointer);
// The legends of both pointers, with the symbols in that pen width.
void nd_bearing_legends(const DisplayUnit& unit, gfx::Canvas& canvas, float pen_width);
// "HDG" and the selected heading at the bottom left.
void nd_selected_heading_text(const DisplayUnit& unit, gfx::Canvas& canvas);

void nd_data_fields(const DisplayUnit& unit, gfx::Canvas& canvas);
void nd_speed_time_box(const DisplayUnit& unit, gfx::Canvas& canvas);
void nd_radar_mode_label(const DisplayUnit& unit, gfx::Canvas& canvas);
void nd_wind_arrow(const DisplayUnit& unit, gfx::Canvas& canvas, NdPicture placement);

// A distance as the data fields show it: one decimal up to 100 nm, whole
// miles above.
void nd_format_distance(double nm, char* out, std::size_t size);

}  // namespace gp
