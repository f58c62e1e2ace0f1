// The tutorial player on a fake key table and its two panels over a drawn
// CDU: key and page matching, the box, the instruction, the voice of each
// step on a recording device, the time-out question, and the chooser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "navcomputer/extras/overlay.h"
#include "navcomputer/extras/sound_channels.h"
#include "navcomputer/extras/tutorial.h"
#include "navcomputer/extras/tutorial_overlays.h"
#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/navdata/nav_globals.h"
#include "platform/runtime/fixed_text.h"
#include "platform/sound/recording_device.h"
#include "platform/sound/wave_file.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/timers.h"

namespace nc::extras {
namespace {

using Op = snd::SoundEvent::Op;

CduKeyRecord key(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, const char* name, const char* image) {
  CduKeyRecord k;
  k.x = x, k.y = y, k.w = w, k.h = h;
  k.key_name = name;
  k.image_name = image;
  return k;
}

TutorialStep step(std::string key, std::int16_t page, std::string instruction = "Press it", std::string voice = "") {
  TutorialStep s;
  s.key = std::move(key);
  s.page = page;
  s.instruction = std::move(instruction);
  s.voice = std::move(voice);
  return s;
}

// Widgets need a QApplication, made before any fixture's widget.
QApplication* const widget_app = [] {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tutorial_tests";
  static char* argv[] = {name, nullptr};
  return QApplication::instance() ? nullptr : new QApplication(argc, argv);
}();

struct Tutorial : ::testing::Test {
  std::filesystem::path folder;
  snd::RecordingDevice device;
  QWidget host;

  void SetUp() override {
    folder = test::cdu_program_folder();  // the generated image set
    std::filesystem::create_directories(folder / "Tutorials" / "wavs");
    ws::useVirtualClock();
    test::reset_cdu_globals();
    dpi_source() = [] { return 96; };
    g_decimal_separator = '.';
    g_tutorial = {};
    mouse_services() = {};
    key_services() = {};
    set_extras_program_folder(folder);
    set_sound_device_factory([this] { return std::make_unique<snd::ForwardingDevice>(device); });
    release_sound_engine();
    host.resize(508, 768);
    set_overlay_host([this] { return &host; });
    nav_database().cdu_keys = {key(10, 20, 30, 40, "EXEC", "exec"), key(50, 60, 30, 30, "A", "A"),
                               key(100, 100, 20, 20, "L1", "L1"), key(200, 200, 20, 20, "LSK1", "L1"),
                               key(300, 300, 40, 20, "INITREF", "InitRef")};
  }
  void TearDown() override {
    unload_tutorial_overlays();
    release_sound_engine();
    set_sound_device_factory({});
    set_overlay_host({});
    set_extras_program_folder({});
    tutorial_timer().stop();
    g_cdu.tutorial_active = false;
    nav_database().cdu_keys.clear();
    std::error_code ec;
    std::filesystem::remove_all(folder / "Tutorials", ec);
    ws::useRealClock();
  }

  void lesson(const std::string& name, const std::vector<TutorialStep>& steps) {
    const auto bytes = encode_tutorial_steps(steps);
    std::ofstream(folder / "Tutorials" / (name + ".fmc"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void voice(const std::filesystem::path& file) {
    const std::vector<std::byte> pcm(2205 * 2, std::byte{0});
    const auto image = snd::make_wave(snd::WaveFormat::pcm(1, 22050, 16), pcm);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  // At the widget's middle, or for BG in its corner, clear of the labels.
  static void send(QWidget* w, QEvent::Type type) {
    const QPoint at = w->objectName() == "BG" ? QPoint(3, 3) : QPoint(w->width() / 2, w->height() / 2);
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  static void click(QWidget* w) {
    send(w, QEvent::MouseButtonPress);
    send(w, QEvent::MouseButtonRelease);
  }
};

TEST_F(Tutorial, KeysMatchWithoutCaseOrBlanksOnTheStepsPage) {
  struct Case {
    const char* step_key;
    std::int16_t step_page;
    const char* pressed;
    std::int16_t page;
    bool advances;
  } cases[] = {
      {"exec", -1, "EXEC", 10, true},      {" A ", 10, "A", 10, true},  {"A", 10, "A", 20, false},
      {"A", -1, "a", 1500, true},          {"A", 10, "B", 10, false},   {"InitRef", 300, "INITREF", 300, true},
      {"L1", -1, "L2", 10, false},
  };
  for (const Case& c : cases) {
    lesson("Keys", {step(c.step_key, c.step_page), step("A", -1)});
    start_tutorial("Keys");
    g_frame.current_page = c.page;
    check_tutorial_key(c.pressed);
    EXPECT_EQ(g_tutorial.step, c.advances ? 1 : 0) << c.step_key << " / " << c.pressed << " on " << c.page;
    EXPECT_TRUE(g_cdu.tutorial_active);
  }
}

TEST_F(Tutorial, ALessonRunsToItsEndAndTheChooserComesBack) {
  lesson("beta", {step("A", -1)});
  lesson("Alpha", {step("exec", -1), step("A", 10), step("L1", -1)});
  lesson("gamma", {});
  start_tutorial("Alpha");
  EXPECT_EQ(g_cdu.tutorial_highlight, (std::array<std::int16_t, 4>{10, 20, 40, 60}));
  EXPECT_EQ(g_frame.current_page, 10);  // IDENT
  EXPECT_TRUE(tutorial_timer().enabled());
  check_tutorial_key("EXEC");
  EXPECT_EQ(g_cdu.tutorial_highlight, (std::array<std::int16_t, 4>{50, 60, 80, 90}));
  check_tutorial_key("A");
  // Two keys named L1: the box marks the first in table order.
  EXPECT_EQ(g_cdu.tutorial_highlight, (std::array<std::int16_t, 4>{100, 100, 120, 120}));
  EXPECT_FALSE(tut_form().is_shown());
  check_tutorial_key("L1");
  EXPECT_FALSE(g_cdu.tutorial_active);
  EXPECT_EQ(g_tutorial.step, 0);
  ASSERT_TRUE(tut_form().is_shown());
  // Listed without regard to case; the first is selected.
  ASSERT_EQ(tut_combo()->count(), 3);
  EXPECT_EQ(tut_combo()->currentIndex(), 0);
  EXPECT_EQ(tut_combo()->currentText(), "Alpha");
  EXPECT_EQ(tut_combo()->itemText(2), "gamma");
  EXPECT_FALSE(tut_combo()->isEditable());
  // The time-out no longer runs, and NO cannot revive the finished lesson.
  EXPECT_FALSE(tutorial_timer().enabled());
  resume_tutorial();
  EXPECT_FALSE(g_cdu.tutorial_active);
  ws::AdvanceClock(100000);
  EXPECT_FALSE(tut_end_form().is_shown());

  // A lesson without steps starts, and no key ends it.
  start_tutorial("gamma");
  check_tutorial_key("A");
  EXPECT_TRUE(g_cdu.tutorial_active);
}

TEST_F(Tutorial, StartSetsTheDefaultsClosesHelpAndShowsTheInstruction) {
  lesson("Numbers", {step("A", -1, "Enter 1.5 then 2.25"), step("EXEC", -1, "Now EXEC")});
  g_decimal_separator = ',';
  g_fmc.trans_alt = 5000;
  g_frame.current_page = 500;
  g_cdu.help_shown = true;
  int hidden = 0;
  mouse_services().hide_help_box = [&] { ++hidden; };
  start_tutorial("Numbers");
  EXPECT_EQ(g_fmc.trans_alt, 18000);
  EXPECT_EQ(g_frame.current_page, 10);
  EXPECT_EQ(g_frame.procedure_side, "Dept");
  EXPECT_FALSE(g_cdu.help_shown);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(g_frame.scratchpad, "Enter 1,5 then 2,25      ");
  // The frame takes the pending instruction once, at the end of the key press.
  EXPECT_EQ(take_tutorial_message(), std::optional<std::string>("Enter 1.5 then 2.25      "));
  EXPECT_EQ(take_tutorial_message(), std::nullopt);
  check_tutorial_key("A");
  EXPECT_EQ(take_tutorial_message(), std::optional<std::string>("Now EXEC                 "));
}

TEST_F(Tutorial, EachStepPlaysItsVoiceAndAMissingOneIsSkipped) {
  voice(folder / "Tutorials" / "wavs" / "v1.wav");
  voice(folder / "Tutorials" / "wavs" / "v3.wav");
  voice(folder / "Tutorials" / "outside.wav");
  lesson("Voices", {step("A", -1, "one", "v1"), step("A", -1, "two", "v2"), step("A", -1, "three", "../outside"),
                    step("A", -1, "four", " v 3 ")});
  start_tutorial("Voices");
  EXPECT_EQ(device.starts("v1"), 1);
  const int v1 = snd::RecordingDevice::id_of(*device.find_labelled("v1"));
  check_tutorial_key("A");  // v2 is missing: the step goes on silently
  EXPECT_EQ(device.count(Op::stop, v1), 1);
  EXPECT_EQ(device.count(Op::destroy, v1), 1);
  EXPECT_EQ(device.count(Op::create), 1);
  check_tutorial_key("A");  // a name outside the wavs folder plays nothing
  EXPECT_EQ(device.find_labelled("outside"), nullptr);
  check_tutorial_key("A");  // blanks removed: "v3"
  EXPECT_EQ(device.starts("v3"), 1);
  EXPECT_EQ(device.count(Op::play), 2);
  check_tutorial_key("A");
  EXPECT_FALSE(g_cdu.tutorial_active);
  EXPECT_TRUE(tut_form().is_shown());
  // One device for the whole lesson.
  EXPECT_EQ(device.count(Op::create), 2);
}

TEST_F(Tutorial, TheQuietLessonIsAskedAboutAndAnswered) {
  voice(folder / "Tutorials" / "wavs" / "v1.wav");
  lesson("Quiet", {step("A", -1, "one", "v1"), step("EXEC", -1, "two", "v1"), step("A", -1)});
  start_tutorial("Quiet");
  ws::AdvanceClock(45000);
  EXPECT_FALSE(tut_end_form().is_shown());
  ws::AdvanceClock(45000);
  ASSERT_TRUE(tut_end_form().is_shown());
  EXPECT_FALSE(g_cdu.tutorial_active);
  EXPECT_EQ(tut_end_form().bg()->parentWidget(), &host);

  // NO: the lesson goes on at its step, the voice untouched.
  const int stops = device.count(Op::stop);
  click(tut_end_form().label("lbl_no"));
  EXPECT_FALSE(tut_end_form().is_shown());
  EXPECT_TRUE(g_cdu.tutorial_active);
  EXPECT_EQ(g_tutorial.step, 0);
  EXPECT_EQ(device.count(Op::stop), stops);
  check_tutorial_key("A");
  EXPECT_EQ(g_tutorial.step, 1);

  // YES: the voice on channel 9 stops and the lesson is over.
  ws::AdvanceClock(90000);
  ASSERT_TRUE(tut_end_form().is_shown());
  send(tut_end_form().label("lbl_yes"), QEvent::MouseMove);
  send(tut_end_form().label("lbl_no"), QEvent::MouseMove);
  // From YES straight onto NO both stay yellow until the background.
  EXPECT_EQ(tut_end_form().colour("lbl_yes"), kOverlayYellow);
  EXPECT_EQ(tut_end_form().colour("lbl_no"), kOverlayYellow);
  send(tut_end_form().bg(), QEvent::MouseMove);
  EXPECT_EQ(tut_end_form().colour("lbl_yes"), kOverlayCyan);
  const int voice_buffer = snd::RecordingDevice::id_of(*sound_engine().buffer(9));
  click(tut_end_form().label("lbl_yes"));
  EXPECT_EQ(device.events().back().op, Op::stop);
  EXPECT_EQ(device.events().back().buffer, voice_buffer);
  EXPECT_FALSE(g_cdu.tutorial_active);
  resume_tutorial();
  EXPECT_FALSE(g_cdu.tutorial_active);
}

TEST_F(Tutorial, NoLessonsNoChooser) {
  EXPECT_FALSE(show_tutorial_chooser());
  EXPECT_FALSE(tut_form().is_shown());
  EXPECT_FALSE(tut_start_enabled());
  click(tut_form().label("lbl_start"));  // START does nothing while not enabled
  EXPECT_FALSE(g_cdu.tutorial_active);
}

// The CDU's own picture in a widget, as the view shows it.
struct CduPicture : QLabel {
  explicit CduPicture(const QImage& image) {
    setPixmap(QPixmap::fromImage(image));
    resize(image.size());
  }
};

TEST_F(Tutorial, ChooserCentredOnTheCduAtEitherSize) {
  lesson("Route EDDF-EDDM", {step("A", -1)});
  for (const int height : {768, 1536}) {
    test::Cdu cdu(height);
    set_extras_program_folder(folder);
    cdu.renderer.render_cdu(true);
    CduPicture face(cdu.picture.image());
    set_overlay_host([&face] { return &face; });
    ASSERT_TRUE(show_tutorial_chooser());
    QWidget* bg = tut_form().bg();
    EXPECT_EQ(bg->geometry(), QRect(face.width() / 2 - 160, face.height() / 2 - 100, 320, 200)) << height;
    const QImage shot = face.grab().toImage();
    QDir().mkpath(EXTRAS_PNG_DIR);
    shot.save(QString(EXTRAS_PNG_DIR) + "/tutorial_chooser_" + QString::number(height) + ".png");
    // START in cyan inside its label; the bezel at the panel's edge with the
    // face just outside it.
    const QRect start = tut_form().label("lbl_start")->geometry().translated(bg->pos());
    int cyan = 0;
    for (int y = start.top(); y <= start.bottom(); ++y)
      for (int x = start.left(); x <= start.right(); ++x) cyan += shot.pixelColor(x, y) == kOverlayCyan;
    EXPECT_GT(cyan, 40) << height;
    const QPoint left_edge = bg->pos() + QPoint(1, 100);
    EXPECT_EQ(shot.pixel(left_edge - QPoint(3, 0)), cdu.picture.image().pixel(left_edge - QPoint(3, 0)));
    EXPECT_GT(qGray(shot.pixel(left_edge)), 90) << height;
    tut_form().close();
    unload_tutorial_overlays();
  }
}

TEST_F(Tutorial, ChooserControls) {
  lesson("First", {step("A", -1)});
  lesson("Second", {step("EXEC", -1)});
  ASSERT_TRUE(show_tutorial_chooser());
  // The check box writes Hide_Tutorials at once, 1 then 0.
  std::vector<int> written;
  key_services().write_config = [&] { written.push_back(g_settings.Hide_Tutorials); };
  EXPECT_FALSE(tut_check()->isChecked());
  tut_check()->click();
  tut_check()->click();
  EXPECT_EQ(written, (std::vector<int>{1, 0}));

  // START yellow with the hand under the mouse, cyan and the arrow again
  // over the background.
  OverlayPanel& form = tut_form();
  send(form.label("lbl_start"), QEvent::MouseMove);
  EXPECT_EQ(form.colour("lbl_start"), kOverlayYellow);
  EXPECT_EQ(form.bg()->cursor().shape(), Qt::BitmapCursor);
  send(form.label("lbl_exit"), QEvent::MouseMove);
  EXPECT_EQ(form.colour("lbl_start"), kOverlayCyan);
  EXPECT_EQ(form.colour("lbl_exit"), kOverlayYellow);
  send(form.bg(), QEvent::MouseMove);
  EXPECT_EQ(form.colour("lbl_start"), kOverlayCyan);
  EXPECT_EQ(form.colour("lbl_exit"), kOverlayWhite);
  EXPECT_EQ(form.bg()->cursor().shape(), Qt::ArrowCursor);

  // START runs the lesson the list shows; EXIT stops the time-out.
  tut_combo()->setCurrentIndex(1);
  click(form.label("lbl_start"));
  EXPECT_FALSE(form.is_shown());
  EXPECT_TRUE(g_cdu.tutorial_active);
  EXPECT_EQ(g_tutorial.steps.front().key, "EXEC    ");
  ASSERT_TRUE(show_tutorial_chooser());
  click(form.label("lbl_exit"));
  EXPECT_FALSE(form.is_shown());
  EXPECT_FALSE(tutorial_timer().enabled());
}

// Each listed lesson starts from its own file: names with "\\" or "..", and
// two names outside Windows-1252 that both read "???", are names, not paths.
TEST_F(Tutorial, EveryListedLessonStartsItsOwnFile) {
  const std::vector<std::pair<std::string, std::string>> lessons = {
      {"..\\Keys", "A"},
      {"\xD0\x94\xD0\xBE\xD0\xBC", "B"},  // Cyrillic
      {"\xD0\x9C\xD0\xB8\xD1\x80", "C"},
      {"\xCE\xA9\xCE\xB1", "D"},  // Greek
  };
  lesson("Keys", {step("EXEC", -1)});  // where "..\\Keys" would lead if taken as a path
  std::filesystem::rename(folder / "Tutorials" / "Keys.fmc", folder / "Keys.fmc");
  for (const auto& [name, key] : lessons) lesson(name, {step(key.c_str(), -1)});
  ASSERT_TRUE(show_tutorial_chooser());
  ASSERT_EQ(tut_combo()->count(), static_cast<int>(lessons.size()));
  std::vector<std::string> started;
  for (int row = 0; row < tut_combo()->count(); ++row) {
    ASSERT_TRUE(show_tutorial_chooser());
    tut_combo()->setCurrentIndex(row);
    click(tut_form().label("lbl_start"));
    ASSERT_TRUE(g_cdu.tutorial_active) << row;
    ASSERT_FALSE(g_tutorial.steps.empty()) << row;
    started.emplace_back(rt::trim(g_tutorial.steps.front().key));
  }
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string>{"A", "B", "C", "D"}));
}

}  // namespace
}  // namespace nc::extras
