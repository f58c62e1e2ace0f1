/*
 * Checks the reading and writing of the settings files by running the real functions on real files
 * in a temporary folder of each test's own. Most tests write a settings text, call read(), and
 * compare both the resulting values and the message captured from stderr; the save tests go the
 * other way and look at the files afterwards. Reads look in the executable's own file first and
 * then in the fixed one, while saves go to the fixed file. The decimal separator, the change
 * queue, the message sink and the file-size limit are process-wide, so a test that alters one has
 * to put it back. The last three tests make saves fail or stop halfway and check what is left on
 * disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "platform/runtime/message_sink.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"
#include "platform/winsys/tests/small_fs.h"
#include "platform/winsys/tests/unprivileged.h"

namespace {

using namespace nc;
namespace fsys = std::filesystem;

// Gives each test an empty folder and the settings paths inside it. The executable itself is never
// created, because only its path is needed to derive the file names.
struct ConfigTest : ::testing::Test {
  void SetUp() override {
    // The process id and the test name together keep test processes that run at the same time out
    // of each other's folders.
    dir = fsys::temp_directory_path() /
          ("ncf_cfg_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left a folder of this name, and a stale settings
    // file in it would change what the tests read.
    fsys::remove_all(dir);
    fsys::create_directories(dir);
    files = ConfigFiles::for_executable(dir / "Navcomputer42-300");
  }
  void TearDown() override {
    fsys::remove_all(dir);
    // Tests set the separator to a comma; left that way, a later test would no longer read 25.0 as
    // a weight.
    g_decimal_separator = '.';
  }
  // The temporary stream truncates the file, and is flushed and closed at the end of the
  // statement, so the text is complete on disk before the next call reads it.
  void write(const fsys::path& p, const std::string& text) { std::ofstream(p) << text; }
  // Starts from fresh settings on each call, so nothing from an earlier read can hide a key that
  // was not taken. The transition altitude arrives in the FmcState, which is local here, so it is
  // copied to the fixture for the tests to see.
  FmcSettings read() {
    FmcSettings s;
    FmcState st;
    read_config(files, s, st);
    trans_alt = st.trans_alt;
    return s;
  }

  fsys::path dir;
  ConfigFiles files;
  std::int32_t trans_alt = 0;
};

// The own file takes the executable's name with its extension, if there is one, replaced by .cfg;
// the fixed name does not depend on the executable. For Navcomputer.EXE the two names are
// therefore the same.
TEST_F(ConfigTest, FileNamesFollowTheExecutable) {
  EXPECT_EQ(files.own.filename(), "Navcomputer42-300.cfg");
  EXPECT_EQ(files.fixed.filename(), "Navcomputer.cfg");
  EXPECT_EQ(ConfigFiles::for_executable(dir / "Navcomputer.EXE").own.filename(), "Navcomputer.cfg");
}

TEST_F(ConfigTest, MissingSectionsGiveTheDefaults) {
  ::testing::internal::CaptureStderr();
  // No file has been written yet, so both the own and the fixed file are absent and each value
  // below is a default.
  const FmcSettings s = read();
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find(files.fixed.string() + ": missing or empty"), std::string::npos) << told;
  EXPECT_EQ(s.Width, 7620);
  EXPECT_EQ(s.Height, 11520);
  EXPECT_FLOAT_EQ(s.window_scale, 1.0f);
  EXPECT_EQ(s.cdu_intensity, 255);
  EXPECT_EQ(s.RequiredMouseMove, 10);
  EXPECT_EQ(s.FocusTime, 2);
  EXPECT_EQ(s.alt_acq_mode, 2);
  EXPECT_TRUE(s.auto_day_applied);
  EXPECT_EQ(s.IdentName, "");
  // The weight limits the settings ship with.
  EXPECT_FLOAT_EQ(s.weight_limits[4], 22.0f);
  EXPECT_FLOAT_EQ(s.weight_limits[5], 45.4f);
  EXPECT_FLOAT_EQ(s.weight_limits[11], 5.0f);
}

// A settings file that cannot be read is named with the reason, and the
// defaults hold.
TEST_F(ConfigTest, AnUnreadableSettingsFileIsNamedAndTheDefaultsHold) {
  // Each case puts something unusable at the fixed file's path and gives the reason expected in
  // the message. The oversized size is the 21 bytes of the two lines plus 2 << 20 = 2097152
  // semicolons, which makes 2097173.
  const struct {
    const char* what;
    std::function<void(const fsys::path&)> make;
    const char* why;
  } cases[] = {
      {"folder", [](const fsys::path& f) { fsys::create_directories(f); }, "is a folder"},
      {"FIFO", [](const fsys::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file"},
      {"oversized",
       [](const fsys::path& f) { std::ofstream(f) << "[FMC_SIZE]\nWidth=100\n" << std::string(2 << 20, ';'); },
       "is too large (2097173 bytes, at most 1048576)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fsys::create_directories(dir / c.what);  // a file of its own: each is told once
    files = ConfigFiles::for_executable(dir / c.what / "Navcomputer42-300");
    // A plain read-only open of a FIFO without a writer blocks, so a reader that opened it that
    // way would hang here rather than fail.
    c.make(files.fixed);
    ::testing::internal::CaptureStderr();
    const FmcSettings s = read();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.Width, 7620);
    EXPECT_NE(told.find(files.fixed.string() + ": refused: " + c.why), std::string::npos) << told;
  }
  // A file this user may not read (root reads every file: an ordinary user tries).
  write(files.fixed, "[FMC_SIZE]\nWidth=100\n");
  // Taking away the file's permissions while opening up the folder makes sure that the file itself
  // is what cannot be opened, and not the path leading to it.
  fsys::permissions(files.fixed, fsys::perms::none);
  fsys::permissions(dir, fsys::perms::all);
  const ConfigFiles f = files;
  // Only the outcome "failed" is rejected, so the test also passes on any other outcome that
  // run_unprivileged reports.
  EXPECT_NE(ws::testing::run_unprivileged([&] {
              FmcSettings s;
              FmcState st;
              read_config(f, s, st);
              return s.Width == 7620 && ws::profile_refusal(f.fixed.string()) == "cannot be opened: Permission denied";
            }),
            ws::testing::Unprivileged::failed);
}

// Each case writes only the own file and leaves the fixed one absent, so a key that is not in the
// text falls back to its default. FocusTime goes to the nearer limit (0 gives 2, 45 gives 30), and
// Scale keeps only its whole part: 666.6667 is read as 666 and becomes 0.666.
TEST_F(ConfigTest, KeysAreReadWithTheirRules) {
  struct Case {
    const char* lines;
    // The second argument is the transition altitude, which read_config stores in the FmcState and
    // not in the settings.
    std::function<void(const FmcSettings&, std::int32_t)> check;
  };
  const Case cases[] = {
      {"[FMC_MAIN]\nFocusTime=0\n", [](auto& s, auto) { EXPECT_EQ(s.FocusTime, 2); }},
      {"[FMC_MAIN]\nFocusTime=45\n", [](auto& s, auto) { EXPECT_EQ(s.FocusTime, 30); }},
      {"[FMC_MAIN]\nFocusTime=17\n", [](auto& s, auto) { EXPECT_EQ(s.FocusTime, 17); }},
      {"[FMC_STARTUP]\nLighting_Mode=2\n",
       [](auto& s, auto) {
         EXPECT_EQ(s.startup_lighting_mode, 2);
         // The start-up mode is also the current mode from the first moment, and the two auto
         // flags follow from it: with mode 2 night counts as applied and day does not, the reverse
         // of the day flag under the defaults.
         EXPECT_EQ(s.current_lighting_mode, 2);
         EXPECT_FALSE(s.auto_day_applied);
         EXPECT_TRUE(s.auto_night_applied);
       }},
      {"[FMC_MAIN]\nIdentName=  ATR  \nTransitionAltitude=5000\n",
       [](auto& s, auto ta) {
         // Blanks around the name are dropped on both sides.
         EXPECT_EQ(s.IdentName, "ATR");
         EXPECT_EQ(ta, 5000);
       }},
      {"[FMC_AUTOPILOT]\nMaxApproachClimb=3000\n", [](auto& s, auto) { EXPECT_EQ(s.alt_acq_mode, 0); }},
      {"[FMC_AUTOPILOT]\nMaxApproachClimb=2999\n", [](auto& s, auto) { EXPECT_EQ(s.alt_acq_mode, 1); }},
      {"[FMC_SIZE]\nScale=666.6667\n", [](auto& s, auto) { EXPECT_FLOAT_EQ(s.window_scale, 0.666f); }},
      {"[FMC_WEIGHTS]\nMax_GW_lbs=50.5\n",
       [](auto& s, auto) {
         EXPECT_FLOAT_EQ(s.weight_limits[1], 50.5f);
         // A weight missing from the section does not disturb the one that is there; each limit
         // falls back on its own.
         EXPECT_FLOAT_EQ(s.weight_limits[0], 25.0f);  // the others missing: shipped figures
       }},
  };
  for (const Case& c : cases) {
    // Writing replaces the whole file, so no key of the previous case is left over.
    write(files.own, c.lines);
    const FmcSettings s = read();
    c.check(s, trans_alt);
  }
}

// A value out of its range or a word where a number stands is told with the
// file and line and takes the key's default; the keys after it are read.
TEST_F(ConfigTest, BadValuesAreNamedAndTakeTheirDefaults) {
  struct Case {
    const char* lines;
    const char* told;  // the key and line named
    std::function<void(const FmcSettings&)> check;
  };
  // The message is compared as a fragment, so a case can pin as much of it as matters.
  // Scale=4294967996 is 2^32 + 700: cut to 32 bits it would be 700, a valid scale, so the range
  // has to be checked on the full number. In_FltSim is the exception to the defaults, since 2 is
  // reported and still kept.
  const Case cases[] = {
      {"[FMC_SIZE]\nWidth=99999\nHeight=8640\n", "line 2: [FMC_SIZE] Width=99999: out of range (3810 to 7620), 7620 used",
       [](auto& s) {
         EXPECT_EQ(s.Width, 7620);
         // Height comes after the refused Width and is still read.
         EXPECT_EQ(s.Height, 8640);
       }},
      {"[FMC_SIZE]\nWidth=5000\nHeight=40000\n[FMC_MAIN]\nFocusTime=10\n", "line 3: [FMC_SIZE] Height=40000",
       [](auto& s) {
         EXPECT_EQ(s.Width, 5000);
         EXPECT_EQ(s.Height, 11520);
         // Neither the good key before the bad one nor the section after it is affected.
         EXPECT_EQ(s.FocusTime, 10);
       }},
      {"[FMC_SIZE]\nWidth=-5715\nHeight=-8640\nScale=-750000\n",
       "line 2: [FMC_SIZE] Width=-5715: out of range (3810 to 7620), 7620 used",
       [](auto& s) {
         EXPECT_EQ(s.Width, 7620);
         EXPECT_EQ(s.Height, 11520);
         // With three bad keys in a row each falls back to its own default; the expected text pins
         // only the first message.
         EXPECT_FLOAT_EQ(s.window_scale, 1.0f);
       }},
      {"[FMC_SIZE]\nWidth=5715\nHeight=-8640\n", "line 3: [FMC_SIZE] Height=-8640: out of range (5760 to 11520)",
       [](auto& s) { EXPECT_EQ(s.Width, 5715); }},
      {"[FMC_SIZE]\nScale=-750000\n", "line 2: [FMC_SIZE] Scale=-750000: out of range (500 to 1000), 1000 used",
       [](auto& s) { EXPECT_FLOAT_EQ(s.window_scale, 1.0f); }},
      {"[FMC_SIZE]\nScale=large\n", "line 2: [FMC_SIZE] Scale=large: not a number, 1000 used",
       [](auto& s) { EXPECT_FLOAT_EQ(s.window_scale, 1.0f); }},
      // Read as its leading decimal number: hexadecimal reads as 0 and is no
      // number; past 32 bits it would wrap.
      {"[FMC_SIZE]\nScale=0x7fffffff\n", "line 2: [FMC_SIZE] Scale=0x7fffffff: not a number, 1000 used",
       [](auto& s) { EXPECT_FLOAT_EQ(s.window_scale, 1.0f); }},
      {"[FMC_SIZE]\nScale=$2EE\n", "line 2: [FMC_SIZE] Scale=$2EE: not a number, 1000 used",
       [](auto& s) { EXPECT_FLOAT_EQ(s.window_scale, 1.0f); }},
      {"[FMC_SIZE]\nWidth=0X1000\n", "line 2: [FMC_SIZE] Width=0X1000: not a number", [](auto& s) { EXPECT_EQ(s.Width, 7620); }},
      {"[FMC_SIZE]\nScale=4294967996\n", "line 2: [FMC_SIZE] Scale=4294967996: out of range (500 to 1000), 1000 used",
       [](auto& s) { EXPECT_FLOAT_EQ(s.window_scale, 1.0f); }},
      {"[FMC_STARTUP]\nCDU_Intensity=4294967306\n",
       "line 2: [FMC_STARTUP] CDU_Intensity=4294967306: out of range (13 to 255), 255 used",
       [](auto& s) { EXPECT_EQ(s.cdu_intensity, 255); }},
      {"[FMC_MAIN]\nTransitionAltitude=-99999\nUnits=1\n",
       "line 2: [FMC_MAIN] TransitionAltitude=-99999: out of range (500 to 60000), 0 used",
       [](auto& s) { EXPECT_EQ(s.Units, 1); }},
      {"[FMC_MAIN]\nFocusTime=45\n", "line 2: [FMC_MAIN] FocusTime=45: out of range (2 to 30), 30 used",
       [](auto& s) { EXPECT_EQ(s.FocusTime, 30); }},
      {"[FMC_MAIN]\nRequiredMouseMove=-5\nUnits=7\n", "line 2: [FMC_MAIN] RequiredMouseMove=-5: out of range (1 to 1000), 10",
       [](auto& s) {
         EXPECT_EQ(s.RequiredMouseMove, 10);
         // Both keys are bad here, and the first refusal does not stop the second from being
         // checked.
         EXPECT_EQ(s.Units, 0);
       }},
      {"[FMC_MAIN]\nUnits=7\n", "line 2: [FMC_MAIN] Units=7: out of range (0 to 1), 0 used",
       [](auto& s) { EXPECT_EQ(s.Units, 0); }},
      {"[FMC_STARTUP]\nCDU_Intensity=999\nLighting_Mode=-1\n",
       "line 2: [FMC_STARTUP] CDU_Intensity=999: out of range (13 to 255), 255 used",
       [](auto& s) { EXPECT_EQ(s.cdu_intensity, 255); }},
      {"[FMC_STARTUP]\nLighting_Mode=-1\n", "line 2: [FMC_STARTUP] Lighting_Mode=-1: out of range (0 to 3), 0 used",
       [](auto& s) { EXPECT_EQ(s.startup_lighting_mode, 0); }},
      {"[FMC_STARTUP]\nIn_FltSim=2\n", "line 2: [FMC_STARTUP] In_FltSim=2: out of range (0 to 1), read as it stands",
       [](auto& s) { EXPECT_EQ(s.In_FltSim, 2); }},
      {"[FMC_STARTUP]\nPause_At_TOD=yes\n", "line 2: [FMC_STARTUP] Pause_At_TOD=yes: not a number, 0 used",
       [](auto& s) { EXPECT_EQ(s.Pause_At_TOD, 0); }},
      {"[FMC_MAIN]\nRequiredMouseMove=-40000\nUnits=1\n", "line 2: [FMC_MAIN] RequiredMouseMove=-40000",
       [](auto& s) {
         EXPECT_EQ(s.RequiredMouseMove, 10);
         EXPECT_EQ(s.Units, 1);
       }},
      {"[FMC_STARTUP]\nCDU_Intensity=bright\n", "line 2: [FMC_STARTUP] CDU_Intensity=bright: not a number",
       [](auto& s) { EXPECT_EQ(s.cdu_intensity, 255); }},
      {"[FMC_WEIGHTS]\nMin_ZFW_lbs=22.0\nMax_ZFW_lbs=45,4\n", "line 3: [FMC_WEIGHTS] Max_ZFW_lbs=45,4: not a number",
       [](auto& s) {
         EXPECT_FLOAT_EQ(s.weight_limits[4], 22.0f);
         // With the point as separator 45,4 is no number. The shipped limit is 45.4 too, so it is
         // the message that tells the refusal apart from a successful read.
         EXPECT_FLOAT_EQ(s.weight_limits[5], 45.4f);
       }},
      {"[FMC_WEIGHTS]\nMax_ZFW_lbs=heavy\n", "[FMC_WEIGHTS] Max_ZFW_lbs=heavy: not a number",
       [](auto& s) { EXPECT_FLOAT_EQ(s.weight_limits[5], 45.4f); }},
      {"[FMC_WEIGHTS]\nMax_ZFW_lbs=1e30\n", "Max_ZFW_lbs=1e30: out of range",
       [](auto& s) { EXPECT_FLOAT_EQ(s.weight_limits[5], 45.4f); }},
      {"[FMC_WEIGHTS]\nMax_ZFW_lbs=-45.4\n", "Max_ZFW_lbs=-45.4: out of range",
       [](auto& s) { EXPECT_FLOAT_EQ(s.weight_limits[5], 45.4f); }},
      {"[FMC_WEIGHTS]\nMax_ZFW_lbs=inf\n", "Max_ZFW_lbs=inf: ", [](auto& s) { EXPECT_FLOAT_EQ(s.weight_limits[5], 45.4f); }},
      // A file cut short: the keys it lost are named.
      {"[FMC_WEIGHTS]\nMin_GW_lbs=25.0\nMax_GW_lbs=50.7\nMin_GW_k", "Max_FUEL_kgs=: missing, 5 used",
       [](auto& s) { EXPECT_FLOAT_EQ(s.weight_limits[1], 50.7f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    write(files.own, c.lines);
    ::testing::internal::CaptureStderr();
    const FmcSettings s = read();
    const std::string told = ::testing::internal::GetCapturedStderr();
    // The path is checked apart from the rest because the folder name differs from run to run.
    EXPECT_NE(told.find(files.own.string()), std::string::npos) << told;
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    c.check(s);
  }
}

// Weights follow g_decimal_separator: with a comma set, 11,5 reads as 11.5, while the same form is
// refused under the point.
TEST_F(ConfigTest, WeightLimitsUseTheLocaleSeparator) {
  std::string text = "[FMC_WEIGHTS]\n";
  // The order of the keys is the order of the indexes in weight_limits, so key i must end up in
  // element i.
  const char* keys[] = {"Min_GW_lbs",  "Max_GW_lbs",  "Min_GW_kgs",   "Max_GW_kgs",   "Min_ZFW_lbs",  "Max_ZFW_lbs",
                        "Min_ZFW_kgs", "Max_ZFW_kgs", "Min_FUEL_lbs", "Max_FUEL_lbs", "Min_FUEL_kgs", "Max_FUEL_kgs"};
  // Each key gets a value of its own, i and a half, so the first and last elements show whether
  // the two ends of the list are matched to the right keys.
  for (int i = 0; i < 12; ++i) text += std::string(keys[i]) + "=" + std::to_string(i) + ",5\n";
  write(files.own, text);
  // Has to be set before read(), which parses the numbers with it; TearDown sets the point again.
  g_decimal_separator = ',';
  const FmcSettings s = read();
  EXPECT_FLOAT_EQ(s.weight_limits[0], 0.5f);
  EXPECT_FLOAT_EQ(s.weight_limits[11], 11.5f);
}

// A window outside the limits is replaced as a whole. 3000 x 6000 is too narrow, so it becomes
// 3810 x 5760 with scale 500, although 6000 alone would be a valid height and 0.8 a valid scale;
// taking all three from the same limit keeps the proportions of the window. Sizes within the
// limits are written unchanged with scale * 1000, so 0.6666667 becomes 666.6667.
TEST_F(ConfigTest, WriteClampsTheWindowAndWritesTheFixedFile) {
  struct Case {
    std::int32_t w, h;
    float scale;
    std::int32_t out_w, out_h;
    const char* scale_text;
    char sep;
  };
  const Case cases[] = {
      {3000, 6000, 0.8f, 3810, 5760, "500", '.'},
      {8000, 11000, 0.8f, 7620, 11520, "1000", '.'},
      // A window on a large screen (2700 x 4080 pixels) is wider than 16 bits
      // of twips in memory; the file keeps its 16-bit values.
      {40500, 61200, 5.3125f, 7620, 11520, "1000", '.'},
      {5080, 7680, 0.6666667f, 5080, 7680, "666.6667", '.'},
      {5080, 7680, 0.6666667f, 5080, 7680, "666,6667", ','},
  };
  for (const Case& c : cases) {
    g_decimal_separator = c.sep;
    FmcSettings s;
    s.Width = c.w;
    s.Height = c.h;
    s.window_scale = c.scale;
    write_config(files, s);
    // write_config changes the settings passed to it, so after a save the memory holds the limited
    // size as well as the file.
    EXPECT_EQ(s.Width, c.out_w);
    EXPECT_EQ(s.Height, c.out_h);
    // Compared as raw text, because a numeric read would stop at the separator and miss both the
    // fraction and the separator itself.
    EXPECT_EQ(ws::profile_value(files.fixed.string(), "FMC_SIZE", "Scale"), c.scale_text);
    EXPECT_EQ(read_ini_int("FMC_SIZE", "Width", files.fixed), c.out_w);
  }
  EXPECT_FALSE(fsys::exists(files.own)) << "the executable's own file is never written";
  // Scale=666,6667 reads back as 666.
  EXPECT_EQ(read_ini_int("FMC_SIZE", "Scale", files.fixed), 666);
}

// Keys are looked up one by one, first in the own file and then in the fixed one. The save puts
// cdu_intensity 120 and In_FltSim 0 in the fixed file; reading back gives 120 from there, but 1
// for In_FltSim because the own file has that key.
TEST_F(ConfigTest, AModelCopyFindsWhatItSaved) {
  write(files.own, "[FMC_STARTUP]\nIn_FltSim=1\n");
  FmcSettings s = read();
  s.cdu_intensity = 120;
  s.In_FltSim = 0;
  write_config(files, s);
  const FmcSettings back = read();
  EXPECT_EQ(back.cdu_intensity, 120) << "a key missing from the own file comes from Navcomputer.cfg";
  EXPECT_EQ(back.In_FltSim, 1) << "a key of the own file wins";
}

TEST_F(ConfigTest, PositionAndAutopilotPresets) {
  FmcSettings s;
  s.StartPos = 3;
  write_position(files, s, 120, -40);
  // 70000 is past the 16-bit range and the whole call is dropped, not just the left edge: had the
  // top been written, FSTop would read back as 0 below instead of -40.
  write_position(files, s, 70000, 0);  // does not fit: nothing written
  FmcSettings back;
  read_position(files, back);
  EXPECT_EQ(back.StartPos, 3);
  EXPECT_EQ(back.FSLeft, 120);
  EXPECT_EQ(back.FSTop, -40);
  // A position a hand put out of range is named and not taken.
  write(files.fixed, "[FMC_POSITION]\nStartPos=9\nFSLeft=70000\nFSTop=-12\n");
  ::testing::internal::CaptureStderr();
  // back still holds 3, 120 and -40 from the first read, so the zeros below show that a refused
  // key is set to its default and not merely left alone.
  read_position(files, back);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("line 2: [FMC_POSITION] StartPos=9: out of range (0 to 5), 0 used"), std::string::npos) << told;
  EXPECT_NE(told.find("line 3: [FMC_POSITION] FSLeft=70000: out of range (-32768 to 32767), 0 used"), std::string::npos)
      << told;
  EXPECT_EQ(back.StartPos, 0);
  EXPECT_EQ(back.FSLeft, 0);
  EXPECT_EQ(back.FSTop, -12);

  const auto gauge_file = files.fixed.parent_path() / "FMC.cfg";
  // Rate2Multiplier starts at a value the preset must replace, while BankLimit and the OTHER
  // section must come through the saves untouched.
  write(gauge_file, "[FMC_AUTOPILOT]\nBankLimit=25\nRate2Multiplier=1\n[OTHER]\nKey=7\n");
  for (std::int16_t mode : {0, 1, 2}) {
    s.alt_acq_mode = mode;
    write_autopilot_defaults(files, s);
    // One call has to leave the same preset in both files; a difference between them is what the
    // next start reports.
    EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "MaxApproachClimb", gauge_file),
              read_ini_int("FMC_AUTOPILOT", "MaxApproachClimb", files.fixed));
    // read() looks in the own file first, so the saved preset is copied there to make the round
    // trip: the mode is worked out again from the preset's figures and must be the one that was
    // saved.
    fsys::copy_file(files.fixed, files.own, fsys::copy_options::overwrite_existing);
    EXPECT_EQ(read().alt_acq_mode, mode);
  }
  // The loop ended with mode 2, so the figures from here on are those of that mode.
  EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "Rate2Multiplier", files.fixed), 17);
  // The gauge's file has the same preset and keeps its other keys.
  EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "Rate2Multiplier", gauge_file), 17);
  EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "MaxApproachDescent", gauge_file), -1500);
  EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "BankLimit", gauge_file), 25);
  EXPECT_EQ(read_ini_int("OTHER", "Key", gauge_file), 7);
}

// The zero fuel weight is the empty weight plus the first max_number_of_stations loads, in
// thousands: 22000 + 170 + 170 + 200 = 22540 gives 22.54. Station 3 lies past the count of 3 and
// its 5000 is ignored, and only the first number of a station line is the load. Adding the fuel of
// 4.0 gives the gross weight 26.54, exported as 26540.
TEST_F(ConfigTest, AircraftWeightsSumTheStations) {
  fsys::create_directories(dir / "Aircraft" / "ATR42");
  write(dir / "Aircraft" / "ATR42" / "Aircraft.cfg",
        "[WEIGHT_AND_BALANCE]\nempty_weight=22000\nmax_number_of_stations=3\nstation_load.0=170, 10.0, 0, 0\n"
        "station_load.1=170\nstation_load.2=200\nstation_load.3=5000\n");
  // The queue is global, and the check for exactly one entry needs it empty at the start.
  g_changes.clear();
  FmcSettings s;
  s.AircraftFolder = "ATR42";
  FmcState st;
  EntryFlags fl;
  ASSERT_TRUE(read_aircraft_weights(dir, s, st, fl, 4.0f));
  EXPECT_FLOAT_EQ(st.zfw, 22.54f);
  EXPECT_FLOAT_EQ(st.gross_weight, 26.54f);
  EXPECT_EQ(fl.zfw_entered, kTrue);
  EXPECT_EQ(fl.gw_entered, kTrue);
  EXPECT_EQ(g_performance_export.get(blocks::performance::gw), 26540);
  ASSERT_EQ(g_changes.size(), 1u);
  EXPECT_EQ(g_changes.at(0).field, "gw");
  g_changes.clear();

  s.AircraftFolder = "..";
  EXPECT_FALSE(read_aircraft_weights(dir, s, st, fl, 4.0f));

  // A weight no aircraft has is named with its line and no weight is taken;
  // a station line missing carries nothing.
  const struct {
    const char* lines;
    // Also gives the expected return value: a case with 0 must return false and leave the weight
    // and its flag unset.
    float zfw;  // 0: refused
    const char* told;
  } cases[] = {
      {"empty_weight=heavy\nmax_number_of_stations=1\nstation_load.0=3227\n", 0,
       "line 2: [WEIGHT_AND_BALANCE] empty_weight=heavy: not a number"},
      {"empty_weight=1e300\n", 0, "empty_weight=1e300: out of range"},
      {"empty_weight=inf\n", 0, "empty_weight=inf: not a number"},
      {"max_number_of_stations=1\n", 0, "empty_weight=: missing"},
      {"empty_weight=22000\nmax_number_of_stations=2\nstation_load.0=-5000\n", 0, "station_load.0=-5000: out of range"},
      {"empty_weight=22000\nmax_number_of_stations=2\nstation_load.0=2e9\n", 0, "station_load.0=2e9: out of range"},
      {"empty_weight=22000\nmax_number_of_stations=3\nstation_load.0=170\nstation_load.2=200\n", 22.37f, ""},
  };
  // The check before this left the folder at "..", which gives no weights.
  s.AircraftFolder = "ATR42";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    write(dir / "Aircraft" / "ATR42" / "Aircraft.cfg", std::string("[WEIGHT_AND_BALANCE]\n") + c.lines);
    // Fresh for each case, so a zero weight and an unset flag afterwards mean that nothing was
    // taken, not even the part read before the bad line.
    FmcState state;
    EntryFlags flags;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_aircraft_weights(dir, s, state, flags, 4.0f), c.zfw != 0);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(state.zfw, c.zfw);
    EXPECT_EQ(flags.zfw_entered, c.zfw != 0 ? kTrue : kFalse);
    // An empty text means that no message is required. The search below then passes by itself,
    // since an empty string is found at position 0.
    if (*c.told) {
      EXPECT_NE(told.find("Aircraft.cfg"), std::string::npos) << told;
    }
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
  }
  // Accepted weights queue a change, which must not be left for tests that run later in this
  // process.
  g_changes.clear();
}

}  // namespace

namespace {

// On a full disk (a small file system of its own, filled) every settings
// write is told with its file and the system's reason, and the old files
// stay whole.
TEST_F(ConfigTest, SavesOnAFullDiskAreToldAndKeepTheOldFiles) {
  const struct {
    const char* what;
    std::function<void()> save;
    bool gauge_file;
  } cases[] = {
      {"write_config", [&] { FmcSettings s; s.Width = 4000; s.Height = 6000; write_config(files, s); }, false},
      {"write_position", [&] { FmcSettings s; write_position(files, s, 100, 100); }, false},
      {"write_autopilot_defaults", [&] { FmcSettings s; s.alt_acq_mode = 0; write_autopilot_defaults(files, s); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The preset is saved to the gauge's file first, so that is the file its failure has to name.
    const fsys::path file = c.gauge_file ? autopilot_config_file(files) : files.fixed;
    // The file system and the message sink are set up in a child, which is why the sink is not put
    // back here. Its exit code and its stderr text are what the test gets back.
    const test_fs::ChildEnd end = test_fs::inChild([&] {
      // Has to come before any write: mounting over the folder hides whatever was in it.
      if (!test_fs::smallTmpfs(dir.c_str(), "64k")) return test_fs::kSkipped;
      fsys::create_directories(autopilot_config_file(files).parent_path());
      // The old files must exist before fill() uses up the room. Their Width of 5715 differs from
      // the 4000 that write_config tries to save, so a replaced file would show.
      write(files.fixed, "[FMC_SIZE]\nWidth=5715\n");
      write(autopilot_config_file(files), "[FMC_SIZE]\nWidth=5715\n");
      test_fs::fill(dir);
      std::string told;
      rt::set_message_sink([&](std::string_view text, std::string_view) { told = text; });
      c.save();
      // The message is caught inside the child, and printing it is how it reaches end.err.
      std::fprintf(stderr, "%s\n", told.c_str());
      return read_ini_int("FMC_SIZE", "Width", files.fixed) == 5715 &&
                     read_ini_int("FMC_SIZE", "Width", autopilot_config_file(files)) == 5715
                 ? 0
                 : 3;
    });
    // GTEST_SKIP leaves the whole test, so the remaining cases are not tried either.
    if (end.exited && end.code == test_fs::kSkipped) GTEST_SKIP() << "no private tmpfs (needs root)";
    ASSERT_TRUE(end.exited) << "ended by signal " << end.code;
    EXPECT_EQ(end.code, 0) << end.err;
    EXPECT_NE(end.err.find(file.string() + ": "), std::string::npos) << end.err;
    EXPECT_NE(end.err.find("could not be saved: No space left on device"), std::string::npos) << end.err;
  }
}

// A settings write that cannot be made (a file-size limit stands in for a
// full disk) is told with its file and reason, and the old file stays whole.
TEST_F(ConfigTest, FailedSavesAreToldAndKeepTheOldFile) {
  const std::string old_text = "[FMC_SIZE]\nWidth=5715\n";
  const auto gauge_file = autopilot_config_file(files);
  const struct {
    const char* what;
    std::function<void()> save;
    fsys::path file;
  } cases[] = {
      {"write_config", [&] { FmcSettings s; s.Width = 4000; s.Height = 6000; write_config(files, s); }, files.fixed},
      {"write_position", [&] { FmcSettings s; write_position(files, s, 100, 100); }, files.fixed},
      {"write_autopilot_defaults", [&] { FmcSettings s; s.alt_acq_mode = 0; write_autopilot_defaults(files, s); },
       gauge_file},
  };
  // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write fails instead, with the reason "File too large".
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from two whole old files, written while the limit is still the normal one.
    write(files.fixed, old_text);
    write(gauge_file, old_text);
    std::vector<std::string> shown;
    const rt::MessageSink old_sink =
        rt::set_message_sink([&](std::string_view text, std::string_view) { shown.emplace_back(text); });
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary user can
    // raise the soft one again afterwards.
    rlimit small = limit;
    // Smaller than the 22 bytes of the old text, so even a save that wrote nothing but that would
    // not fit.
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit applies to each regular file this process writes, which can include the test's own
    // output, so nothing but the save runs under it and the checks wait until it is lifted.
    c.save();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    rt::set_message_sink(old_sink);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0].find(c.file.string() + ": "), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("could not be saved: File too large"), std::string::npos) << shown[0];
    EXPECT_EQ(read_ini_int("FMC_SIZE", "Width", files.fixed), 5715) << "the old file is whole";
    EXPECT_EQ(read_ini_int("FMC_SIZE", "Width", gauge_file), 5715);
    // The two are the fixed file and the gauge's file; a leftover temporary file would make a
    // third.
    EXPECT_EQ(std::distance(fsys::directory_iterator(dir), {}), 2) << "nothing half written beside them";
    c.save();  // with room again: saved, and a later failure is told anew
    EXPECT_NE(*ws::read_file_bytes(c.file), old_text);
  }
  ::signal(SIGXFSZ, old_handler);
}

// The preset is saved to FMC.cfg, then to Navcomputer.cfg.  A kill between
// the two leaves them apart: the next start names it and writes FMC.cfg
// again from Navcomputer.cfg; whole saves say nothing.
TEST_F(ConfigTest, APresetSaveCutBetweenItsTwoFilesIsNamedAndMended) {
  // The fixed file decides when the two disagree: in the second case it holds preset 2 and the
  // gauge's file preset 0, so the start reports FMC.cfg, keeps mode 2 and writes preset 2 there.
  const auto gauge_file = autopilot_config_file(files);
  const struct {
    const char* what;
    std::int16_t gauge_mode, own_mode;  // the presets each file got
    bool told;
  } cases[] = {
      {"killed before both", 2, 2, false},
      {"killed between the two", 0, 2, true},
      {"both written", 0, 0, false},
      {"killed between, the other way", 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fsys::remove(gauge_file);
    fsys::remove(files.fixed);
    FmcSettings s;
    s.alt_acq_mode = c.own_mode;
    write_autopilot_defaults(files, s);  // both files
    s.alt_acq_mode = c.gauge_mode;
    const fsys::path own_copy = dir / "own.keep";
    // The kill is imitated by keeping the fixed file aside, saving the second preset to both files
    // and then putting the first one back, so only the gauge's file has moved on.
    fsys::copy_file(files.fixed, own_copy);
    write_autopilot_defaults(files, s);  // then the kill: the fixed file stays as it was
    fsys::copy_file(own_copy, files.fixed, fsys::copy_options::overwrite_existing);
    fsys::remove(own_copy);
    ::testing::internal::CaptureStderr();
    // Reading also does the mending, so both files can be compared right after it.
    const FmcSettings back = read();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(back.alt_acq_mode, c.own_mode);
    // One comparison covers both directions: the message must be there when the presets differ and
    // must be absent when they agree.
    EXPECT_EQ(told.find("FMC.cfg line 2: [FMC_AUTOPILOT] MaxApproachClimb=") != std::string::npos, c.told) << told;
    EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "MaxApproachClimb", gauge_file),
              read_ini_int("FMC_AUTOPILOT", "MaxApproachClimb", files.fixed));
    EXPECT_EQ(read_ini_int("FMC_AUTOPILOT", "Rate2Multiplier", gauge_file),
              read_ini_int("FMC_AUTOPILOT", "Rate2Multiplier", files.fixed));
  }
}

}  // namespace
