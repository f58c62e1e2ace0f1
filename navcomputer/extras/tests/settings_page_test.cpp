// FMC SETTINGS: what the page shows, each key's step and limits, the
// lighting override, the profile preset written to both files, and EXEC.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "navcomputer/extras/settings_page.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "sharedblocks/change.h"

namespace nc::test {
namespace {

namespace fsys = std::filesystem;
using namespace line_pos;

// Runs the page against real config files in a temporary folder of its own. Tests call the key
// handlers directly, then draw() and read the texts and the EXEC light from the result. SetUp
// itself writes only two fields of g_settings, so a test that depends on another one sets it
// first.
class SettingsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    cdu_ = std::make_unique<Cdu>();
    dir_ = fsys::temp_directory_path() / ("settings_page_" + std::to_string(::getpid()));
    // The folder is named after the process id, which the system can reuse, so leftovers of an
    // earlier run are removed first.
    fsys::remove_all(dir_);
    fsys::create_directories(dir_);
    files_ = ConfigFiles::for_executable(dir_ / "Navcomputer");
    // This hook and the next hold a pointer to the fixture. TearDown has to clear both before the
    // fixture is destroyed, or a later call would reach a dead object.
    settings_config_files() = [this] { return &files_; };
    key_services().write_config = [this] { write_config(files_, g_settings); };
    g_page_states = {};
    g_changes.clear();
    g_settings.IdentName = "ATR ";
    g_settings.cdu_intensity = 200;
    // The page that EXEC returns to after saving; ExecSavesAndReturns checks for this number.
    g_page_states.previous_page = 600;
    g_frame.current_page = kFmcSettingsPage;
    register_settings_page();
  }
  void TearDown() override {
    settings_config_files() = nullptr;
    key_services() = {};
    cdu_.reset();
    fsys::remove_all(dir_);
  }
  void draw() {
    // Without this, records from an earlier draw could answer for positions the page no longer
    // fills.
    cdu_->text.clear_records();
    draw_fmc_settings_page();
  }
  const TextItem* item(int position) const { return cdu_->item_at(position); }
  std::string text(int position) const { return cdu_->text_at(position); }
  // The bit is brought up to date by drawing, so tests call draw() after a key and before asking.
  bool exec_lit() const { return (g_cdu.exec_pending & 128) != 0; }

  std::unique_ptr<Cdu> cdu_;
  fsys::path dir_;
  ConfigFiles files_;
};

TEST_F(SettingsPage, ShowsTheSettings) {
  g_settings.startup_lighting_mode = 2;
  // Outside the 0 to 3 that the lighting keys step through, and still drawn, as NIGHT OFF. In the
  // same way the 2 in In_FltSim below is drawn as YES.
  g_settings.current_lighting_mode = 9;
  g_settings.In_FltSim = 2;  // from an edited file
  g_settings.Prompt_on_Exit = 1;
  g_settings.alt_acq_mode = 1;
  draw();
  EXPECT_EQ(text(title), "ATR FMC SETTINGS");
  EXPECT_EQ(text(page_number), "1 / 1");
  EXPECT_EQ(text(data_left(1)), "< NIGHT LIGHT");
  EXPECT_EQ(text(data_right(1)), "NIGHT OFF >");
  EXPECT_EQ(text(data_left(2)), "< YES");
  EXPECT_EQ(text(data_right(2)), "<none>");
  EXPECT_EQ(text(data_left(3)), "< NO");
  EXPECT_EQ(text(data_right(3)), "NO >");
  EXPECT_EQ(text(data_left(4)), "< NO");
  EXPECT_EQ(text(data_right(4)), "MODERATE >");
  EXPECT_EQ(text(label_centre(6)), "CDU START INTENSITY (ALSO MAY USE KNOB)");
  EXPECT_FALSE(exec_lit());
}

TEST_F(SettingsPage, KeysStepTheirValues) {
  // The intensity keys move by 10 and stop at 13 and 255: 24 gives 14, 20 gives 13 and 250 gives
  // 255. Lighting runs from 0 to 3 and back to 0, and the yes/no settings flip between 0 and 1. A
  // value outside those sets, such as 7 or 2, is left as it is.
  const struct {
    void (*key)();
    std::int16_t* value;
    std::int16_t from, to;
  } cases[] = {
      {fmc_settings_lsk_6l, &g_settings.cdu_intensity, 20, 13},
      {fmc_settings_lsk_6l, &g_settings.cdu_intensity, 13, 13},
      {fmc_settings_lsk_6l, &g_settings.cdu_intensity, 23, 13},
      {fmc_settings_lsk_6l, &g_settings.cdu_intensity, 24, 14},
      {fmc_settings_lsk_6r, &g_settings.cdu_intensity, 250, 255},
      {fmc_settings_lsk_6r, &g_settings.cdu_intensity, 200, 210},
      {fmc_settings_lsk_1l, &g_settings.startup_lighting_mode, 0, 1},
      {fmc_settings_lsk_1l, &g_settings.startup_lighting_mode, 2, 3},
      {fmc_settings_lsk_1l, &g_settings.startup_lighting_mode, 3, 0},
      {fmc_settings_lsk_1l, &g_settings.startup_lighting_mode, 7, 7},
      {fmc_settings_lsk_2l, &g_settings.In_FltSim, 0, 1},
      {fmc_settings_lsk_2l, &g_settings.In_FltSim, 2, 2},
      {fmc_settings_lsk_3l, &g_settings.Pause_At_TOD, 1, 0},
      {fmc_settings_lsk_4l, &g_settings.Prompt_on_Exit, 0, 1},
  };
  for (const auto& c : cases) {
    // Both are cleared so that the light can only come from this key. It comes on even where the
    // value can't move, as with 13 staying 13.
    g_page_states.settings_changed = false;
    g_cdu.exec_pending = 0;
    *c.value = c.from;
    c.key();
    EXPECT_EQ(*c.value, c.to) << c.from;
    draw();
    EXPECT_TRUE(exec_lit()) << "every saved setting lights EXEC (" << c.from << ")";
  }
  g_page_states.lock_fmc_position = 0;
  fmc_settings_lsk_3r();
  EXPECT_EQ(g_page_states.lock_fmc_position, 1);
  // Cleared again because the keys pressed in the table have marked the settings as changed.
  g_page_states.settings_changed = false;
  g_cdu.exec_pending = 0;
  fmc_settings_lsk_3r();
  EXPECT_EQ(g_page_states.lock_fmc_position, 0);
  draw();
  EXPECT_FALSE(exec_lit()) << "the lock is never saved";
}

TEST_F(SettingsPage, LightingOverrideAndClear) {
  // Mode 3 is the last one, so this press also covers the step back to 0, drawn as DAY.
  g_settings.current_lighting_mode = 3;
  fmc_settings_lsk_1r();
  EXPECT_EQ(g_settings.current_lighting_mode, 0);
  EXPECT_TRUE(g_settings.lighting_override);
  draw();
  EXPECT_EQ(text(label_right(2)), "LIGHTING OVERRIDE");
  EXPECT_EQ(text(data_right(2)), "CLEAR >");
  // item() can return null, so this has to stop the test before the lines below use the pointer.
  ASSERT_NE(item(data_right(1)), nullptr);
  EXPECT_EQ(item(data_right(1))->text, "DAY >");
  EXPECT_FALSE(item(data_right(1))->transparent);
  EXPECT_FALSE(exec_lit());
  // EXEC after 1R alone does nothing.
  handle_exec_key();
  EXPECT_EQ(g_frame.current_page, kFmcSettingsPage);
  fmc_settings_lsk_2r();
  EXPECT_FALSE(g_settings.lighting_override);
  draw();
  EXPECT_EQ(text(label_right(2)), "<none>");
  EXPECT_EQ(text(data_right(2)), "<none>");
  EXPECT_TRUE(item(data_right(1))->transparent);
}

TEST_F(SettingsPage, ProfileWritesBothFilesAtOnce) {
  g_settings.alt_acq_mode = 0;
  const auto gauge_file = dir_ / "FMC.cfg";
  // One value for each press from profile 0. The third press brings the mode back to 0, so the
  // 3000 belongs to the profile the test started with.
  const int climbs[] = {2000, 1500, 3000};
  for (int press = 0; press < 3; ++press) {
    g_changes.clear();
    // Set to 0 before each press, so that the 99 below must come from this one and not from the
    // last.
    g_change_export.set(blocks::change::perf_change, 0);
    fmc_settings_lsk_4r();
    EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "MaxApproachClimb", gauge_file), climbs[press]);
    EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "MaxApproachClimb", files_.fixed), climbs[press]);
    EXPECT_EQ(g_change_export.get(blocks::change::perf_change), 99);
    ASSERT_EQ(g_changes.size(), 1u);
    EXPECT_EQ(g_changes.at(0).section, "CHNG");
    EXPECT_EQ(g_changes.at(0).field, "perf_change");
  }
  EXPECT_EQ(g_settings.alt_acq_mode, 0);
  draw();
  // The key has already written both files, so there is nothing left for EXEC to save.
  EXPECT_FALSE(exec_lit());
  // A profile out of range (edited file) stays and writes nothing.
  g_settings.alt_acq_mode = 5;
  g_changes.clear();
  fmc_settings_lsk_4r();
  EXPECT_EQ(g_settings.alt_acq_mode, 5);
  EXPECT_EQ(g_changes.size(), 0u);
}

TEST_F(SettingsPage, ExecSavesAndReturns) {
  // Starts at 0 so that the key makes it 1, the value then looked for in the file.
  g_settings.Pause_At_TOD = 0;
  fmc_settings_lsk_3l();
  draw();
  ASSERT_TRUE(exec_lit());
  handle_exec_key();
  EXPECT_EQ(g_frame.current_page, 600);
  EXPECT_FALSE(g_page_states.settings_changed);
  EXPECT_FALSE(exec_lit());
  EXPECT_EQ(read_ini_int("FMC_STARTUP", "Pause_At_TOD", files_.fixed), 1);
  // The round trip through a model copy: its own file lacks the key.
  std::ofstream(dir_ / "Navcomputer42-300.cfg") << "[FMC_STARTUP]\nAircraftFolder=ATR42\n";
  // A fresh object, so the 1 can't come from g_settings. The model's own file has no Pause_At_TOD,
  // which leaves the value EXEC saved as its source.
  FmcSettings back;
  FmcState state;
  read_config(ConfigFiles::for_executable(dir_ / "Navcomputer42-300"), back, state);
  EXPECT_EQ(back.Pause_At_TOD, 1);
}

}  // namespace
}  // namespace nc::test
