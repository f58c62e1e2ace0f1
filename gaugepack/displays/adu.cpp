#include "gaugepack/displays/adu.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "platform/gfx/element_pictures.h"

namespace gp {

char aplt_nav_tooltip[kAplNavTooltipSize] = "";

namespace {

enum AduVar : int { vAduNav1Freq = 24, vAduNav1Deviation = 40, vAduGsDeviation = 41, vAduNav1Signal = 49, vAduAltitude = 74,
                 vAduAltitudeHold = 108, vAduApAltitude = 109 };

bool nav1_is_ils() {
  const double v = sim_var(vAduNav1Freq);
  return is_ils_frequency(static_cast<std::uint32_t>(saturate_i32(v)));
}

void text(gfx::Canvas& c, const std::string& s, std::uint32_t argb, float x, float y, bool right = false) {
  if (s.empty()) return;
  gfx::StringFormat f;
  f.align = right ? gfx::Align::far : gfx::Align::near;
  f.line_align = gfx::Align::near;
  c.draw_string(s, gfx::Font{"Dedoz Iziru", 8, 0}, {x, y}, f, gfx::Brush{argb});
}

void apply_scale(gfx::Canvas& c, std::int32_t w, std::int32_t h) {
  float scale = 0.99f;
  if (w != 120 || h != 53) {
    const float sx = static_cast<float>(w) * 0.008333334f;
    const float sy = static_cast<float>(h) * 0.018867925f;
    scale = sx < sy ? sx : sy;
  }
  c.scale(scale, scale);
}

// Step 7: the active lateral mode, clearing the armed lateral mode once the
// needle has come in.
std::string lateral_mode() {
  AircraftState& s = state;
  switch (s.ATR_MSYS_APLT_HMODE) {
    case 1: return "HDG HI";
    case 2: {
      const double d = std::fabs(sim_var(vAduNav1Deviation));
      if (nav1_is_ils()) {
        if (d < 120) return d > 40 ? "LOC*" : "LOC";
      } else if (d < 120) {
        s.ATR_MSYS_APLT_HARM = 0;
        return d > 40 ? "VOR*" : "VOR";
      }
      return s.ATR_MSYS_APLT_HARM == 1 ? "HDG HI" : "";
    }
    case 3: {
      const double d = std::fabs(sim_var(vAduNav1Deviation));
      if (d < 120) {
        s.ATR_MSYS_APLT_HARM = 0;
        return d > 40 ? "LOC*" : "LOC";
      }
      return s.ATR_MSYS_APLT_HARM == 1 ? "HDG HI" : "";
    }
    case 4: return "BC";
    case 5: return "LNAV";
    default: return "";
  }
}

const char* altitude_text(double e) { return e < 50 ? "ALT " : e < 250 ? "ALT*" : ""; }

}  // namespace

void adu_draw_on(gfx::Canvas& c, std::int32_t width, std::int32_t height) {
  AircraftState& s = state;
  apply_scale(c, width, height);
  c.set_smoothing(gfx::smoothing_high_quality);
  c.set_text_rendering(gfx::text_anti_alias);
  c.clear(kAduBackground);
  if (!s.ATR_MSYS_ELEC_DC_ESS_BUS) return;

  // Line 1: selected altitude and approach category.
  text(c, "ALT SEL", kAduLabel, 30, 0);
  text(c, gfx::format_text("%5d FT", s.ATR_MSYS_ALT_SEL), kAduLabel, 120, 0, true);
  if (s.ATR_MSYS_APLT_HMODE == 3) {
    if (s.aplt_cat2_capable) text(c, "CAT2", kAduLabel, 2, 0);
    else if (nav1_is_ils() && sim_var(vAduNav1Signal) > 0) text(c, "CAT1", kAduLabel, 2, 0);
  }

  // Line 2: the last message whose flag is set.
  const char* message = "";
  if (s.ATR_MSYS_APLT_GROUND) message = "NO ENGAGEMENT ON GND";
  if (s.aplt_msg_check_nav_source) message = "CHECK NAV SOURCE";
  if (s.aplt_msg_cat2_invalid) message = "CAT2 INVALID";
  text(c, message, kAduMessage, 2, 13);

  // Line 3: armed modes.
  std::string armed;
  if (s.ATR_MSYS_APLT_HMODE == 2 && std::fabs(sim_var(vAduNav1Deviation)) > 120) {
    armed = nav1_is_ils() ? "LOC" : "VOR";
  } else if (s.ATR_MSYS_APLT_HMODE == 3) {
    armed = gfx::format_text("%3s     %3s", std::fabs(sim_var(vAduNav1Deviation)) >= 120 ? "LOC" : "",
                             std::fabs(sim_var(vAduGsDeviation)) >= 119 ? "GS" : "");
  }
  text(c, armed, kAduLabel, 2, 26);

  // Line 4: active modes, the target of IAS or vertical speed, and the
  // altitude capture.
  const std::string lateral = lateral_mode();
  const std::int32_t vmode = s.ATR_MSYS_APLT_VMODE;
  // VNAV flies the pitch with no vertical mode of the panel's.
  std::string vertical = vmode == 0 && s.aplt_vnav_engaged ? "VNAV" : "";
  if (vmode != 0) {
    const double altitude = sim_var(vAduAltitude);
    const double ap_altitude = sim_var(vAduApAltitude);
    const double e = std::fabs(altitude - (s.ATR_MSYS_APLT_ALT_HOLD ? ap_altitude : s.ATR_MSYS_ALT_SEL));
    // The capture takes over a climb or descent the mode logic has begun (a
    // vertical speed sent): a mode pressed since, not yet taken up by its
    // tick, is not swallowed before it is flown (the altitude hold it was
    // pressed from would stay, off the selected altitude).
    if ((vmode == 1 || vmode == 2) && e < 250 && s.aplt_vs_sent) {
      s.ATR_MSYS_APLT_VMODE = 3;  // captured: the mode logic levels off on its next tick
    } else if (vmode == 1) {
      text(c, gfx::format_text(" IAS %+4d", s.ATR_MSYS_APLT_IAS), kAduActive, 120, 39, true);
      text(c, gfx::format_text("%5s", lateral.c_str()), kAduActive, 2, 39);
      return;
    } else if (vmode == 2) {
      text(c, gfx::format_text("VS %+5d FPM", s.ATR_MSYS_APLT_VS / 100 * 100), kAduActive, 120, 39, true);
      text(c, gfx::format_text("%5s", lateral.c_str()), kAduActive, 2, 39);
      return;
    } else if (vmode == 3) {
      vertical = altitude_text(e);
      if (e >= 250 && sim_var(vAduAltitudeHold) != 0) vertical = altitude_text(std::fabs(ap_altitude - altitude));
    } else if (vmode == 4) {
      const double g = std::fabs(sim_var(vAduGsDeviation));
      if (g < 119) {
        s.ATR_MSYS_APLT_VARM = 0;
        vertical = g > 40 ? "GS*" : "GS";
      } else {
        vertical = s.ATR_MSYS_APLT_VARM == 1 ? "ALT" : "";
      }
    } else {
      return;
    }
  }
  text(c, gfx::format_text("%5s    %4s", lateral.c_str(), vertical.c_str()), kAduActive, 2, 39);
}

void aplt_draw_display(panel::ElementHeader* element) {
  if (element == nullptr) return;
  // One canvas per frame, gone before the frame ends.
  if (const std::unique_ptr<gfx::Canvas> canvas = gfx::canvas_for_dc(element->image_data.dc))
    adu_draw_on(*canvas, element->image_data.width, element->image_data.height);
  element->image_flags &= ~panel::image::kSurfaceTaken;
}

void aplt_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) {
  switch (service) {
    case panel::kPreUpdate: {
      const char* tip = state.ATR_DSPP_RNAV ? "NAV Hold Switch. Current Source: LNAV"
                                            : "NAV Hold Switch. Current Source: VOR/LOC";
      std::snprintf(aplt_nav_tooltip, sizeof aplt_nav_tooltip, "%s", tip);
      break;
    }
    case panel::kPreDraw: aplt_draw_display(element_at_depth(gauge, 1)); break;
    default: break;
  }
}

}  // namespace gp
