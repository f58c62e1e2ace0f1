// FMC SETTINGS (page 9999): the program's settings on the CDU screen, changed
// by the line-select keys and saved by EXEC.
#pragma once

#include <cstdint>
#include <functional>

namespace nc {

struct ConfigFiles;

inline constexpr std::int16_t kFmcSettingsPage = 9999;

void draw_fmc_settings_page();
void fmc_settings_lsk_1l();
void fmc_settings_lsk_2l();
void fmc_settings_lsk_3l();
void fmc_settings_lsk_4l();
void fmc_settings_lsk_6l();
void fmc_settings_lsk_1r();
void fmc_settings_lsk_2r();
void fmc_settings_lsk_3r();
void fmc_settings_lsk_4r();
void fmc_settings_lsk_6r();

// Opens the page over `from` (the page EXEC returns to).
void open_fmc_settings(std::int16_t from);

// The configuration files 4R writes the preset into (the running program's
// by default; tests point it elsewhere).
std::function<const ConfigFiles*()>& settings_config_files();

void register_settings_page();

}  // namespace nc
