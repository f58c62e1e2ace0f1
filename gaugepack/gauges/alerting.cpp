// The warning and annunciator gauges of the main panel: master WARNING and
// CAUTION (CAUT), the status lights (ANNP), the low-speed light (BTMP), the
// anti-skid panel (ASKD), the flight-director and GPS switches (FDNG), the
// slip indicator (SIND) and the registration plate (REG).
#include <cstddef>
#include <cstring>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/overhead.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

std::int32_t askd_test_frames = -1;
std::int32_t askd_test_length = 0;

void askd_callback(panel::GAUGEHDR*, std::int32_t service, std::uint32_t) {
  if (service != panel::kPreUpdate || askd_test_frames == -1) return;
  if (++askd_test_frames > askd_test_length) askd_test_frames = -1;
}

namespace {

using namespace parts;
using spots::spot;

constexpr double kAntiSkidGroundLimit = 17.0;
constexpr double kLeftGearDown = 16380.0;

// ---------------------------------------------------------------- CAUT
double master_warning_light(panel::ElementHeader*) {
  if (light_test()) return 0;
  if (!ess() || !state.master_warning) return kLampHidden;
  if (!state.master_warning_chimed) {
    request_sound(kSndWarning);
    state.master_warning_chimed = true;
  }
  return 0;
}

double master_caution_light(panel::ElementHeader*) {
  if (light_test()) return 0;
  if (!ess() || !state.master_caution) return kLampHidden;
  if (!state.master_caution_chimed) {
    if (state.master_caution_silent) {
      state.master_caution_silent = false;
    } else {
      request_sound(kSndDing);
    }
    state.master_caution_chimed = true;
  }
  return 0;
}

struct MasterLights {
  panel::ElementHeader face_el = face(1485);
  panel::ElementIcon warning = icon(1490, 0, 1, 1, master_warning_light, kTileLamp);
  panel::ElementIcon caution = icon(1495, 0, 22, 1, master_caution_light, kTileLamp);
  ElementChain<3> chain{&face_el, &warning.header, &caution.header};
};
MasterLights g_caut;

panel::MOUSERECT g_caut_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(0, 0, 34, 20, GP_MOUSE(request_sound(kSndClickQuiet); sound_requests[kSndWarning] = 0;
                                state.master_warning = false; state.master_warning_chimed = false)),
    spot(0, 22, 34, 20, GP_MOUSE(request_sound(kSndClickQuiet); state.master_caution = false;
                                 state.master_caution_chimed = false)),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- ANNP
struct StatusLights {
  panel::ElementHeader face_el = face(3140);
  panel::ElementIcon no_smoking = icon(3145, 0, 0, 1, GP_VALUE(return lamp(ess(), state.ATR_AICE_NO_SMK)), kTileLamp);
  panel::ElementIcon anti_icing =
      icon(3150, 25, 0, 1,
           GP_VALUE(return lamp(ess(), (state.ATR_AICE_ENG1 || state.ATR_AICE_ENG2 || state.ATR_AICE_AIRFRAME) &&
                                           (state.ATR_MSYS_ELEC_ACW_BUS_1 || state.ATR_MSYS_ELEC_ACW_BUS_2))),
           kTileLamp);
  panel::ElementIcon seat_belts = icon(3155, 0, 28, 1, GP_VALUE(return lamp(ess(), state.ATR_AICE_SEATBELTS)), kTileLamp);
  panel::ElementIcon prop_brake =
      icon(3160, 25, 28, 1, GP_VALUE(return lamp(ess(), state.ATR_ENGS_PROPBRK)), kTileLamp);
  panel::ElementIcon relight = icon(3165, 0, 54, 1, GP_VALUE(return lamp(ess(), state.ATR_ENGS_SWITCH == 5)), kTileLamp);
  panel::ElementIcon crossfeed = icon(3170, 25, 54, 1, GP_VALUE(return lamp(ess(), state.ATR_FUEL_XFEED)), kTileLamp);
  ElementChain<7> chain{&face_el,           &no_smoking.header, &anti_icing.header, &seat_belts.header,
                        &prop_brake.header, &relight.header,    &crossfeed.header};
};
StatusLights g_annp;

// ---------------------------------------------------------------- BTMP
double low_speed_light(panel::ElementHeader*) {
  if (light_test()) return 0;
  if (!ess()) return kLampHidden;
  switch (state.ATR_MFC_TLU) {
    case 2:
      return 0;
    case 1:
      break;
    default:
      return kLampHidden;
  }
  const double kt = sim_var(panel::var::kAirspeed);
  if (kt >= 185.0) state.ATR_BTMP_LO_SPD_OFF = true;
  if (kt <= 180.0) state.ATR_BTMP_LO_SPD_OFF = false;
  return state.ATR_BTMP_LO_SPD_OFF ? kLampHidden : 0;
}

struct LowSpeedPanel {
  panel::ElementHeader face_el = face(3180);
  panel::ElementIcon test = icon(3185, 9, 10, 1, light_test_only_icon, kTileLamp);
  panel::ElementIcon low_speed = icon(3190, 6, 30, 1, low_speed_light, kTileLamp);
  ElementChain<3> chain{&face_el, &test.header, &low_speed.header};
};
LowSpeedPanel g_btmp;

// ---------------------------------------------------------------- ASKD
std::int32_t anti_skid_test(panel::Pixpoint*, std::uint32_t) {
  request_sound(kSndClickQuiet);
  if (askd_test_frames != -1) return 0;
  const double ground_speed = sim_var(panel::var::kGroundSpeed);
  const double left_gear = sim_var(panel::var::kGearLeft);
  const double on_ground = sim_var(panel::var::kOnGround);
  const bool ground_test = ground_speed < kAntiSkidGroundLimit && on_ground != 0;
  const bool air_test = left_gear > kLeftGearDown && on_ground == 0;
  if (ground_test) askd_test_length = 30;
  if (air_test) askd_test_length = 60;
  if (ground_test || air_test) {
    askd_test_frames = 0;
    state.ATR_MSYS_WARN_ANTISKID = true;
    state.master_caution = true;
  }
  return 0;
}

struct AntiSkidPanel {
  panel::ElementHeader face_el = face(3195);
  panel::ElementIcon fault =
      icon(3200, 10, 9, 1, GP_VALUE(return lamp(ess(), !state.ATR_ASKD_POS || askd_test_frames != -1)), kTileLamp);
  panel::ElementIcon off = icon(3205, 13, 31, 1, GP_VALUE(return lamp(ess(), !state.ATR_ASKD_POS)), kTileLamp);
  ElementChain<3> chain{&face_el, &fault.header, &off.header};
};
AntiSkidPanel g_askd;

panel::MOUSERECT g_askd_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(12, 30, 24, 24, GP_MOUSE(request_sound(kSndClickQuiet); state.ATR_ASKD_POS = !state.ATR_ASKD_POS)),
    spot(44, 33, 22, 22, anti_skid_test),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- FDNG
struct DirectorSwitches {
  panel::ElementHeader face_el = face(3000);
  panel::ElementIcon director =
      icon(3005, 24, 26, 2, GP_VALUE(return sim_var(panel::var::kFlightDirector) == 0 ? 1 : 0), img::kTransparent);
  panel::ElementIcon gps =
      icon(3005, 125, 19, 2, GP_VALUE(return sim_var(panel::var::kGpsDrivesNav) != 0 ? 1 : 0), img::kTransparent);
  panel::ElementIcon lit_director = bright(director, true);
  panel::ElementIcon lit_gps = bright(gps);
  ElementChain<5> chain{&face_el, &director.header, &gps.header, &lit_director.header, &lit_gps.header};
};
DirectorSwitches g_fdng;

panel::MOUSERECT g_fdng_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    GP_TIP_SPOT(16, 20, 29, 39, 44432, GP_MOUSE(request_sound(kSndClick); sim_key(panel::key::kFlightDirectorToggle))),
    GP_TIP_SPOT(117, 10, 30, 43, 43853, GP_MOUSE(request_sound(kSndClick); sim_key(panel::key::kGpsDrivesNavToggle))),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

// ---------------------------------------------------------------- SIND
struct SlipIndicator {
  panel::ElementHeader face_el = face(2000);
  panel::ElementSlider ball =
      slider(2005, 40, 2, GP_VALUE(return sim_var(panel::var::kSlip) * 0.307), nullptr, img::kTransparent);
  panel::ElementHeader cover = face(2010, 0, 0, img::kTransparent);
  panel::ElementSlider lit_ball = bright(ball, true);
  panel::ElementHeader lit_cover = bright(cover);
  ElementChain<5> chain{&face_el, &ball.header, &cover, &lit_ball.header, &lit_cover};
};
SlipIndicator g_sind;

// ---------------------------------------------------------------- REG
// The simulator's ATC id may be of any length: the plate shows its first
// six characters.
double registration_text(panel::ElementHeader* e) {
  const char* id = nullptr;
  atc_id_string(&id);
  write_text(e, "%.6s", id != nullptr ? id : "");
  return 0;
}

struct RegistrationPlate {
  panel::ElementHeader face_el = face(2406);
  panel::ElementString plate = [] {
    panel::ElementString s = text(0, 0, 90, 22, kReadoutGrey, "Arial", 6, registration_text, img::kTransparent, nullptr);
    s.font_weight = 700;
    return s;
  }();
  ElementChain<2> chain{&face_el, &plate.header};
};
RegistrationPlate g_reg;

}  // namespace

GP_GAUGE(CAUT, g_caut.chain.head(), g_caut_mouse, nullptr);
GP_GAUGE(ANNP, g_annp.chain.head(), nullptr, nullptr);
GP_GAUGE(BTMP, g_btmp.chain.head(), nullptr, nullptr);
GP_GAUGE(ASKD, g_askd.chain.head(), g_askd_mouse, askd_callback);
GP_GAUGE(FDNG, g_fdng.chain.head(), g_fdng_mouse, sadi_callback);
GP_GAUGE(SIND, g_sind.chain.head(), nullptr, sadi_callback);
GP_GAUGE(REG, g_reg.chain.head(), nullptr, tas_callback);

}  // namespace gp
