// FMC SETTINGS: drawing and the line-select keys.  EXEC (bit 128 of the
// pending bits) is the frame's settings execution.

#include "navcomputer/extras/settings_page.h"

#include <QCoreApplication>
#include <string>
#include <string_view>

#include "navcomputer/app/app.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/change.h"

namespace nc {

namespace {

constexpr std::uint8_t kSettingsPendingBit = 128;
constexpr std::string_view kLightingNames[] = {"DAY", "NIGHT", "NIGHT LIGHT", "NIGHT OFF"};

std::string_view lighting_name(std::int16_t mode) {
  return mode >= 0 && mode <= 2 ? kLightingNames[mode] : kLightingNames[3];
}

void put(bool transparent, const gfx::DdFont& font, int slot, std::string_view text, std::int16_t align) {
  cdu_text().put_text(transparent, font, slot, text, align);
}

void changed() { g_page_states.settings_changed = true; }

void toggle(std::int16_t& v) {
  if (v == 0) v = 1;
  else if (v == 1) v = 0;
}

void step_intensity(int delta) {
  std::int16_t& level = g_settings.cdu_intensity;
  int v = level + delta;
  if (v < 14) v = 13;
  if (v >= 255) v = 255;
  level = static_cast<std::int16_t>(v);
  changed();
  render_cdu(false);
}

}  // namespace

std::function<const ConfigFiles*()>& settings_config_files() {
  static std::function<const ConfigFiles*()> files = program_config_files;
  return files;
}

void draw_fmc_settings_page() {
  using namespace line_pos;
  CduText& out = cdu_text();
  const FmcSettings& s = g_settings;
  put(true, out.font_large, title, std::string(rt::trim(s.IdentName)) + " FMC SETTINGS", kAlignCentre);
  put(true, out.font_small, page_number, "1 / 1", kAlignCentre);
  put(true, out.font_small, label_left(1), "STARTUP LIGHTING MODE", kAlignLeft);
  put(true, out.font_large, data_left(1), "< " + std::string(lighting_name(s.startup_lighting_mode)), kAlignLeft);
  put(true, out.font_small, label_right(1), "CURRENT LIGHTING MODE", kAlignRight);
  put(!s.lighting_override, out.font_large, data_right(1),
      std::string(lighting_name(s.current_lighting_mode)) + " >", kAlignRight);
  put(true, out.font_small, label_left(2), "STARTUP IN FLIGHT SIMULATOR", kAlignLeft);
  put(true, out.font_large, data_left(2), s.In_FltSim != 0 ? "< YES" : "< NO", kAlignLeft);
  if (s.lighting_override) {
    put(true, out.font_small, label_right(2), "LIGHTING OVERRIDE", kAlignRight);
    put(true, out.font_large, data_right(2), "CLEAR >", kAlignRight);
  }
  put(true, out.font_small, label_left(3), "PAUSE AT TOP OF DESCENT", kAlignLeft);
  put(true, out.font_large, data_left(3), s.Pause_At_TOD != 0 ? "< YES" : "< NO", kAlignLeft);
  put(true, out.font_small, label_right(3), "LOCK FMC POSITION", kAlignRight);
  put(true, out.font_large, data_right(3), g_page_states.lock_fmc_position != 0 ? "YES >" : "NO >", kAlignRight);
  put(true, out.font_small, label_left(4), "PROMPT ON EXIT", kAlignLeft);
  put(true, out.font_large, data_left(4), s.Prompt_on_Exit == 1 ? "< NO" : "< YES", kAlignLeft);
  put(true, out.font_small, label_right(4), "ALT ACQ MODE", kAlignRight);
  static constexpr std::string_view kProfiles[] = {"HARD >", "MODERATE >", "SOFT >"};
  if (s.alt_acq_mode >= 0 && s.alt_acq_mode <= 2)
    put(true, out.font_large, data_right(4), kProfiles[s.alt_acq_mode], kAlignRight);
  put(true, out.font_small, label_centre(6), "CDU START INTENSITY (ALSO MAY USE KNOB)", kAlignCentre);
  put(true, out.font_large, data_left(6), "< DECREASE", kAlignLeft);
  put(true, out.font_large, data_right(6), "INCREASE >", kAlignRight);
  put(true, out.font_scratchpad, scratchpad, g_frame.scratchpad, kAlignLeft);
  if (g_page_states.settings_changed) g_cdu.exec_pending |= kSettingsPendingBit;
}

void fmc_settings_lsk_1l() {
  std::int16_t& m = g_settings.startup_lighting_mode;
  if (m >= 0 && m <= 3) m = static_cast<std::int16_t>((m + 1) % 4);
  changed();
}
void fmc_settings_lsk_2l() {
  toggle(g_settings.In_FltSim);
  changed();
}
void fmc_settings_lsk_3l() {
  toggle(g_settings.Pause_At_TOD);
  changed();
}
void fmc_settings_lsk_4l() {
  toggle(g_settings.Prompt_on_Exit);
  changed();
}
void fmc_settings_lsk_6l() { step_intensity(-10); }
void fmc_settings_lsk_6r() { step_intensity(+10); }

void fmc_settings_lsk_1r() {
  std::int16_t& m = g_settings.current_lighting_mode;
  if (m >= 0 && m <= 3) m = static_cast<std::int16_t>((m + 1) % 4);
  g_settings.lighting_override = true;
  g_frame.face_drawn = false;
  reload_bitmaps();
  render_cdu(true);
}

void fmc_settings_lsk_2r() { g_settings.lighting_override = false; }

void fmc_settings_lsk_3r() { toggle(g_page_states.lock_fmc_position); }

void fmc_settings_lsk_4r() {
  std::int16_t& p = g_settings.alt_acq_mode;
  if (p < 0 || p > 2) return;
  p = static_cast<std::int16_t>((p + 1) % 3);
  if (const ConfigFiles* files = settings_config_files() ? settings_config_files()() : nullptr)
    write_autopilot_defaults(*files, g_settings);
  g_change_export.set(blocks::change::perf_change, 99);
  add_change("CHNG", "perf_change");
}

void open_fmc_settings(std::int16_t from) {
  if (from != kFmcSettingsPage) g_page_states.previous_page = from;
  g_frame.current_page = kFmcSettingsPage;
}

void register_settings_page() {
  register_page_routine("draw_fmc_settings_page", draw_fmc_settings_page);
  static constexpr struct {
    const char* name;
    void (*handler)();
  } kKeys[] = {
      {"fmc_settings_lsk_1l", fmc_settings_lsk_1l}, {"fmc_settings_lsk_2l", fmc_settings_lsk_2l},
      {"fmc_settings_lsk_3l", fmc_settings_lsk_3l}, {"fmc_settings_lsk_4l", fmc_settings_lsk_4l},
      {"fmc_settings_lsk_6l", fmc_settings_lsk_6l}, {"fmc_settings_lsk_1r", fmc_settings_lsk_1r},
      {"fmc_settings_lsk_2r", fmc_settings_lsk_2r}, {"fmc_settings_lsk_3r", fmc_settings_lsk_3r},
      {"fmc_settings_lsk_4r", fmc_settings_lsk_4r}, {"fmc_settings_lsk_6r", fmc_settings_lsk_6r},
  };
  for (const auto& k : kKeys) register_lsk_handler(k.name, k.handler);
}

}  // namespace nc

namespace {
void install_settings_page() { nc::register_settings_page(); }
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_settings_page)
