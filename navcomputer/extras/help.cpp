#include "navcomputer/extras/help.h"
#include "platform/winsys/paths.h"

#include <QCoreApplication>
#include <QPointer>
#include <array>

#include "navcomputer/extras/help_box.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/app/cdu_window.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"

namespace nc {

namespace {

struct PageFile {
  std::int16_t first, last;
  std::string_view file;
};

// LEGS (200 to 299) is chosen apart, by its modes.
constexpr std::array<PageFile, 21> kPageFiles = {{
    {0, 0, "InitRefIndex.rtf"},     {10, 10, "Ident.rtf"},         {20, 20, "PosInit.rtf"},
    {40, 40, "PerfInit.rtf"},       {50, 50, "PerfLimit.rtf"},     {60, 60, "TakeoffRef.rtf"},
    {80, 80, "ApproachRef.rtf"},    {100, 199, "Rte.rtf"},         {300, 300, "DepArrIndex.rtf"},
    {400, 499, "Dept.rtf"},         {500, 599, "Arr.rtf"},         {600, 600, "Prog.rtf"},
    {700, 799, "SelWaypoint.rtf"},  {800, 800, "FltPlan.rtf"},     {900, 900, "Clb.rtf"},
    {1000, 1000, "Crz.rtf"},        {1100, 1100, "Des.rtf"},       {1200, 1200, "Fix.rtf"},
    {1400, 1400, "N1.rtf"},         {1500, 1599, "RteHold.rtf"},   {9999, 9999, "Settings.rtf"},
}};

std::filesystem::path g_folder;
QPointer<HelpBox> g_box;

void show_help_file(std::string_view file) {
  forget_drawn_texts();
  HelpBox* box = help_box();
  if (!box) return;
  if (!file.empty()) {
    RtfDocument doc;
    // A missing or unreadable file keeps the text shown before.
    if (read_rtf_file((help_folder() / std::string(file)).string(), doc)) box->set_document(std::move(doc));
  }
  box->place_and_style(g_settings.window_scale, g_settings.cdu_intensity);
  box->show();
  box->raise();
}

}  // namespace

std::string_view help_file_name(std::int16_t page, bool hold_at_mode, bool rte_data_mode) {
  if (page >= 200 && page <= 299) {
    if (hold_at_mode) return "LegsHold.rtf";
    if (rte_data_mode) return "RteData.rtf";
    return "Legs.rtf";
  }
  for (const PageFile& f : kPageFiles)
    if (page >= f.first && page <= f.last) return f.file;
  return {};
}

void set_help_folder(std::filesystem::path folder) { g_folder = std::move(folder); }

std::filesystem::path help_folder() {
  if (!g_folder.empty()) return g_folder;
  return ws::started_program_folder() / "Help";
}

HelpBox* help_box(QWidget* face) {
  if (face && g_box && g_box->parentWidget() != face) delete g_box.data();
  if (!g_box) {
    if (!face) face = cdu_view_widget();
    if (!face) return nullptr;
    g_box = new HelpBox(face);
  }
  return g_box.data();
}

void forget_help_box() {
  if (g_box) delete g_box.data();
  g_box = nullptr;
}

void show_general_help() { show_help_file(kGeneralHelpFile); }

void show_page_help() {
  show_help_file(help_file_name(g_frame.current_page, g_flags.legs_hold_at_mode != 0, g_fmc.legs_rte_data == 1));
}

void install_help() {
  MouseServices& m = mouse_services();
  m.help_scroll = [](int sb_code) {
    HelpBox* box = g_box.data();
    return box && box->isVisible() && box->page(sb_code == 3);
  };
  m.hide_help_box = [] {
    if (g_box) g_box->hide();
  };
}

}  // namespace nc
