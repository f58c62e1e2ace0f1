// The instruments and the control stand in the simulator stand-in: the
// scenario's expectations hold, and the screenshots by day and at night
// (panel lights on) show needles, lights and levers where they belong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "content/pictures/main_panel_layout.h"
#include "content/pictures/pedestal_layout.h"
#include "gaugepack/gauges/tests/host_setup.h"

namespace {

namespace fs = std::filesystem;
using gp_test::simroot;
using gp_test::read;

// Runs simhost with a model's panel (the 72-500's unless told) on a
// scenario; returns its exit status and output.
int run_simhost(const fs::path& scenario, const fs::path& shots, std::string& output,
                const std::string& model = "72-500") {
  // A namespace of its own: no other simulator of this user answers.
  const std::string command = "AV_NAMESPACE=gpinstr" + std::to_string(::getpid()) +
                              " ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen '" + std::string(GP_SIMHOST_PROGRAM) +
                              "' --simroot '" + simroot().string() + "' --module '" +
                              (simroot() / "Gauges" / "Gaugepack.gau").string() +
                              "' --aircraft 'Aircraft/ATR " + model + " Aerovane Pro' --scenario '" + scenario.string() +
                              "' --screenshot '" + shots.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) output += buf;
  return ::pclose(pipe);
}

int gray(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

// The trim panel and a blanking plate in the pedestal's window.
constexpr pedestal::Box kTrms = pedestal::kGauges[5], kPlate = pedestal::kPlates[0];
static_assert(std::string_view(kTrms.name) == "TRMS");

// The brightest pixel of a short vertical run.
int brightest(const QImage& img, int x, int y0, int y1) {
  int best = 0;
  for (int y = y0; y <= y1; ++y) best = std::max(best, gray(img, x, y));
  return best;
}

// Where the built 72-500 panel places a gauge on the main panel: x, y and
// the scale of its design width.
struct Placed {
  int x = -1, y = -1;
  double scale = 0;
};
Placed placed(const std::string& gauge, int design_width) {
  std::ifstream in(simroot() / "Aircraft" / "ATR 72-500 Aerovane Pro" / "panel" / "panel.cfg");
  std::string line;
  bool main_panel = false;
  const std::string key = "Gaugepack!" + gauge + ",";
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') main_panel = line.rfind("[Window00]", 0) == 0;
    const auto at = line.find(key);
    int x = 0, y = 0, w = 0;
    if (main_panel && at != std::string::npos && std::sscanf(line.c_str() + at + key.size(), " %d , %d , %d", &x, &y, &w) == 3)
      return {x, y, static_cast<double>(w) / design_width};
  }
  return {};
}

bool sky(QColor c) { return c.blue() > c.red() + 60; }

// Sky pixels in a column of the window between two rows.
int sky_run(const QImage& img, int x, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) n += img.valid(x, y) && sky(img.pixelColor(x, y)) ? 1 : 0;
  return n;
}

class InstrumentsInHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("gp_instruments_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const fs::path day_scenario = fs::path(GP_GAUGES_TESTS) / "instruments.scn";
    status_day_ = run_simhost(day_scenario, dir_ / "day", out_day_);
    // At night with the panel lights on (the dome light switched on): the
    // same panels, the lit copies shown.  The lit needles come into view
    // where the unlit ones point, two frames after the lights come on.
    const fs::path night_scenario = dir_ / "night.scn";
    std::ofstream(night_scenario) << read(day_scenario) << "\nnight 0.8\nreinstall ATR_CALL_DOME=1\nwait 300\nframes 2\n";
    status_night_ = run_simhost(night_scenario, dir_ / "night", out_night_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static QImage shot(const char* when, int window) {
    return QImage(QString::fromStdString((dir_ / when / ("window-" + std::to_string(window) + ".png")).string()));
  }

  static inline fs::path dir_;
  static inline int status_day_ = -1, status_night_ = -1;
  static inline std::string out_day_, out_night_;
};

TEST_F(InstrumentsInHost, ScenarioPassesAndWritesTheWindows) {
  EXPECT_EQ(status_day_, 0) << out_day_;
  EXPECT_NE(out_day_.find("passed 32 of 32 expectations"), std::string::npos) << out_day_;
  EXPECT_EQ(status_night_, 0) << out_night_;
  for (const char* when : {"day", "night"})
    for (int window : {0, 21, 22}) EXPECT_FALSE(shot(when, window).isNull()) << when << " " << window;
}

TEST_F(InstrumentsInHost, NeedlesAndLightsByDayAndAtNight) {
  constexpr main_panel::Box asi = main_panel::at("ASI"), alt = main_panel::at("ALT"), gear = main_panel::at("GEAR");
  for (const char* when : {"day", "night"}) {
    SCOPED_TRACE(when);
    const QImage main = shot(when, 0);
    ASSERT_FALSE(main.isNull());
    // ASI: 180 kt points straight down from the centre 59,61.
    EXPECT_GT(gray(main, asi.x + 59, asi.y + 91), 170);
    EXPECT_LT(gray(main, asi.x + 45, asi.y + 91), 90) << "beside the needle the face is dark";
    // ALT: the hundreds pointer just past 0 points up.
    EXPECT_GT(brightest(main, alt.x + 60, alt.y + 20, alt.y + 30), 170);
    // GEAR: the left light is green, the right one red (in transit).
    const QColor left = main.pixelColor(gear.x + 5, gear.y + 24), right = main.pixelColor(gear.x + 45, gear.y + 24);
    EXPECT_GT(left.green(), 150);
    EXPECT_LT(left.red(), 120);
    EXPECT_GT(right.red(), 150);
    EXPECT_LT(right.green(), 120);
  }
  // At night the faces are darkened while the lit needles stay bright.
  const QImage day = shot("day", 0), night = shot("night", 0);
  EXPECT_LT(gray(night, asi.x + 2, asi.y + 2), gray(day, asi.x + 2, asi.y + 2) - 20);
  EXPECT_GT(gray(night, asi.x + 59, asi.y + 91), 170);
}

// Banked 20 degrees left (variable 80 positive) on heading 090: the
// standby horizon leans as the PFD's sphere does (the horizon lower on the
// right), and the RMI's card is turned counterclockwise so that 090 stands
// under the lubber line.
TEST_F(InstrumentsInHost, HorizonsLeanTogetherAndTheCompassCardReadsTheHeading) {
  const QImage main = shot("day", 0);
  ASSERT_FALSE(main.isNull());
  // SADI: the ball's centre at 41,41; columns 25 px either side.
  const Placed sadi = placed("SADI", 82);
  ASSERT_GT(sadi.scale, 0);
  const auto sx = [&](double gx) { return sadi.x + static_cast<int>(gx * sadi.scale); };
  const auto sy = [&](double gy) { return sadi.y + static_cast<int>(gy * sadi.scale); };
  const int sadi_left = sky_run(main, sx(16), sy(21), sy(61)), sadi_right = sky_run(main, sx(66), sy(21), sy(61));
  EXPECT_GT(sadi_right, sadi_left + 8 * sadi.scale) << "SADI sky: left " << sadi_left << ", right " << sadi_right;
  // PFD: its sphere about 87,70 of the picture; columns 35 px either side.
  const Placed pfd = placed("PFD", 178);
  ASSERT_GT(pfd.scale, 0);
  const auto px = [&](double gx) { return pfd.x + static_cast<int>(gx * pfd.scale); };
  const auto py = [&](double gy) { return pfd.y + static_cast<int>(gy * pfd.scale); };
  const int pfd_left = sky_run(main, px(52), py(40), py(100)), pfd_right = sky_run(main, px(122), py(40), py(100));
  EXPECT_GT(pfd_right, pfd_left + 12 * pfd.scale) << "PFD sky: left " << pfd_left << ", right " << pfd_right;

  // RMI: the card (sprite at 15,15, centre 47,43 of the picture) turned
  // counterclockwise by the heading, compared beside the needles (straight
  // up and down with no station) with the shipped card turned each way:
  // its N stands at the left, its S at the right.
  const QImage card(QString::fromStdString(
      (simroot() / "Gauges" / "Gaugepack.res" / "BITMAP" / "1305.bmp").string()));
  ASSERT_FALSE(card.isNull());
  const Placed rmi = placed("RMI", 123);
  ASSERT_GT(rmi.scale, 0);
  const auto turned = [&](double degrees) {  // the gauge's face with the card turned
    QImage out(123, 123, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(62, 58);
    p.rotate(degrees);
    p.drawImage(QPointF(-47, -43), card);
    return out;
  };
  const auto difference = [&](const QImage& face) {
    long sum = 0;
    for (const int side : {-1, 1})
      for (int gy = 58 - 12; gy <= 58 + 12; ++gy)
        for (int gx = 62 + side * 31 - 6; gx <= 62 + side * 31 + 6; ++gx) {
          const int wx = rmi.x + static_cast<int>(gx * rmi.scale), wy = rmi.y + static_cast<int>(gy * rmi.scale);
          if (main.valid(wx, wy)) sum += std::abs(gray(main, wx, wy) - gray(face, gx, gy));
        }
    return sum;
  };
  const long counterclockwise = difference(turned(-90)), clockwise = difference(turned(90)), still = difference(turned(0));
  EXPECT_LT(counterclockwise * 4, clockwise * 3) << "turned counterclockwise " << counterclockwise << ", clockwise " << clockwise;
  EXPECT_LT(counterclockwise * 4, still * 3) << "turned counterclockwise " << counterclockwise << ", not turned " << still;
}

TEST_F(InstrumentsInHost, LeverInItsNotchAndTrimSwitchCentred) {
  const QImage stand = shot("day", 21);
  ASSERT_FALSE(stand.isNull());
  // CSTD at 150,0, 911 wide: power lever 1 drawn at 0.77 of its travel (its
  // grip 93 design pixels under the picture's top, in the middle of its hot spot).
  EXPECT_GT(brightest(stand, 403, 279, 293), 200);
  EXPECT_LT(brightest(stand, 403, 574, 591), 120) << "nothing left at the idle position";
  const QImage pedestal = shot("day", 22);
  ASSERT_FALSE(pedestal.isNull());
  // The aileron switch is back in the centre of its box (91,69) 85 x 50.
  EXPECT_GT(gray(pedestal, kTrms.x + 133, kTrms.y + 94), 180);
}

// The brightest pixel of a box.
QColor brightest_in(const QImage& img, QRect box) {
  QColor best(0, 0, 0);
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (img.valid(x, y) && qGray(img.pixel(x, y)) > qGray(best.rgb())) best = img.pixelColor(x, y);
  return best;
}

// Integral lighting: at night with the panel lights on the panels are
// darker than by day (not flooded), the legends glow warm white where by
// day they are white, and the round dials show the panel at their corners
// by day and at night.
TEST_F(InstrumentsInHost, AtNightThePanelStaysDarkAndTheLegendsGlow) {
  struct Window {
    int id;
    QPoint paint;
    QRect legend;  // around an engraved legend
    const char* what;
  };
  const Window windows[] = {
      {0, {60, 730}, {185, 770, 60, 12}, "main panel, CAPTAIN"},
      {21, {140, 600}, {940, 144, 60, 18}, "control stand, FLAPS"},
      {22, {kPlate.x + kPlate.w / 2, kPlate.y + kPlate.h / 2}, {kTrms.x + 90, kTrms.y + 50, 86, 12}, "pedestal, AIL TRIM"},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.what);
    const QImage day = shot("day", w.id), night = shot("night", w.id);
    ASSERT_FALSE(day.isNull());
    ASSERT_FALSE(night.isNull());
    const QColor paint_day = day.pixelColor(w.paint), paint_night = night.pixelColor(w.paint);
    EXPECT_LT(qGray(paint_night.rgb()), qGray(paint_day.rgb()) - 20) << "the paint darkens";
    EXPECT_LE(paint_night.red(), paint_night.blue() + 4) << "no flood tint";
    const QColor legend_day = brightest_in(day, w.legend), legend_night = brightest_in(night, w.legend);
    EXPECT_GT(legend_day.blue(), 200) << "white by day";
    EXPECT_GT(legend_night.red(), 220) << "lit at night";
    EXPECT_GT(legend_night.green(), 180);
    EXPECT_LT(legend_night.blue(), legend_night.red() - 50) << "in the lights' warm white";
  }
  // The sky in the windscreen darkens with the daylight, the panel lights
  // on or not: nothing of it lit like paint.
  {
    const QImage day = shot("day", 0), night = shot("night", 0);
    for (const QPoint sky : {QPoint(100, 30), QPoint(100, 85), QPoint(250, 60), QPoint(200, 20)}) {
      EXPECT_GT(qGray(day.pixel(sky)), 110) << "the windscreen by day at " << sky.x() << "," << sky.y();
      EXPECT_LT(qGray(night.pixel(sky)), 80) << "the windscreen at night at " << sky.x() << "," << sky.y();
    }
  }
  // The round faces are colour 0 (see-through) outside the face.
  for (int face : {1090, 1150, 1330, 1350, 1365, 1395}) {
    const QImage picture(
        QString::fromStdString((simroot() / "Gauges" / "Gaugepack.res" / "BITMAP" / (std::to_string(face) + ".bmp")).string()));
    ASSERT_FALSE(picture.isNull()) << face;
    EXPECT_EQ(picture.pixel(1, 1) & 0xFFFFFFu, 0u) << face;
  }
  constexpr main_panel::Box asi = main_panel::at("ASI"), alt = main_panel::at("ALT");
  for (const char* when : {"day", "night"}) {
    SCOPED_TRACE(when);
    const QImage main = shot(when, 0);
    for (const main_panel::Box& b : {asi, alt}) {
      const int corner = gray(main, b.x + 3, b.y + 3), beside = gray(main, b.x + b.w / 2, b.y - 8);
      EXPECT_NEAR(corner, beside, 8) << b.name << ": the panel at the corner, not a square";
    }
  }
}

// The quadrant of each model under CSTD (at 150,0, scaled 911/867): the
// power levers' notch on all but the 42-300, the condition levers' AUTO
// notch on the -500 series and a MIN to MAX RPM range on the others, the
// flap gates of the model; the link across the bottom that opens the aft
// pedestal (APDT at 175,790) is marked, the stand's own zones at the
// bottom right are not.
TEST(ControlStandInHost, QuadrantPerModelAndThePedestalLink) {
  const fs::path dir = fs::temp_directory_path() / ("gp_stand_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path scenario = dir / "stand.scn";
  std::ofstream(scenario) << "open 21\nframes 2\n";
  const auto at = [](double x, double y) { return QPoint(150 + static_cast<int>(x * 911 / 867), static_cast<int>(y * 911 / 867)); };
  // The brightest pixel about a point of CSTD's picture.
  const auto mark = [&](const QImage& img, double x, double y) {
    const QPoint c = at(x, y);
    int best = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) best = std::max(best, gray(img, c.x() + dx, c.y() + dy));
    return best;
  };
  const auto flap_gate = [](double travel) { return 186 + 300 * travel; };
  struct Case {
    const char* model;
    bool power_notch, condition_auto;
    double flap_gates[4];
    int gates;
  };
  const Case cases[] = {{"42-300", false, false, {0, 1 / 3.0, 2 / 3.0, 1}, 4},
                        {"42-500", true, true, {0, 1 / 3.0, 2 / 3.0, 1}, 4},
                        {"72-200", true, false, {0, 0.5, 1}, 3},
                        {"72-500", true, true, {0, 0.5, 1}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    std::string out;
    ASSERT_EQ(run_simhost(scenario, dir / c.model, out, c.model), 0) << out;
    const QImage stand(QString::fromStdString((dir / c.model / "window-21.png").string()));
    ASSERT_FALSE(stand.isNull()) << out;
    // The notch ticks left of power lever 1's slot at 0.77 of the travel.
    EXPECT_EQ(mark(stand, 229, 554 - 366.25 * 0.77) > 190, c.power_notch) << "power lever notch";
    // AUTO's ticks left of condition lever 1's slot; else the RPM range
    // line between the two slots.
    EXPECT_EQ(mark(stand, 512, 473 - 328 * 0.3) > 190, c.condition_auto) << "AUTO notch";
    EXPECT_EQ(mark(stand, 586.5, 260) > 190, !c.condition_auto) << "MIN to MAX RPM range";
    // The flap gates' ticks left of the slot (the lever rests over the 0
    // gate), and none where the model has no gate (between 0 and 15 on the
    // 72, at a third of the travel).
    for (int i = 1; i < c.gates; ++i) EXPECT_GT(mark(stand, 767, flap_gate(c.flap_gates[i])), 190) << "flap gate " << i;
    EXPECT_EQ(mark(stand, 767, flap_gate(1 / 3.0)) > 190, c.gates == 4) << "the 42's 15 gate";
    // The pedestal link's legend, and nothing bright on the stand's own
    // zones at the bottom right.
    int link = 0, zones = 0;
    for (int y = 792; y < 840; ++y)
      for (int x = 177; x < 975; ++x) link += gray(stand, x, y) > 200;
    for (int y = 845; y < 864; ++y)
      for (int x = 670; x < 1152; ++x) zones += gray(stand, x, y) > 200;
    EXPECT_GT(link, 40) << "PEDESTAL on the link";
    EXPECT_EQ(zones, 0) << "no legend on the zones that open the stand itself";
  }
  fs::remove_all(dir);
}

// The main panel in cruise (cockpit.scn, the README's pictures): the
// panel's structure and window links, the FMC's face, the GPS map, and
// the approach view with the second displays.
class CockpitInHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("gp_cockpit_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const std::string scenario = read(fs::path(GP_GAUGES_TESTS) / "cockpit.scn");
    const fs::path panel = dir_ / "panel.scn", approach = dir_ / "approach.scn";
    std::ofstream(panel) << scenario << "\nopen 23\nframes 2\n";
    // The approach view's link on the panel picture opens it.
    constexpr main_panel::Link link = main_panel::kLinks[7];
    // The GPS window's close mark at its top right closes it.
    std::ofstream(approach) << scenario << "\nopen 23\nframes 1\nclickwin 23 443 10\nexpect window 23 closed\nclick MPNL "
                            << link.x + 20 << " " << link.y + 15 << "\nframes 3\n";
    status_panel_ = run_simhost(panel, dir_ / "panel", out_panel_);
    status_approach_ = run_simhost(approach, dir_ / "approach", out_approach_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static QImage shot(const char* run, int window) {
    return QImage(QString::fromStdString((dir_ / run / ("window-" + std::to_string(window) + ".png")).string()));
  }
  static int count(const QImage& img, QRect box, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) n += img.valid(x, y) && test(img.pixelColor(x, y));
    return n;
  }
  static inline fs::path dir_;
  static inline int status_panel_ = -1, status_approach_ = -1;
  static inline std::string out_panel_, out_approach_;
};

bool magenta(QColor c) { return c.red() > 180 && c.green() < 110 && c.blue() > 170; }
bool green(QColor c) { return c.green() > 110 && c.green() > c.red() + 50 && c.green() > c.blue() + 30; }
bool white(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool pfd_sky(QColor c) { return (c.rgb() & 0xFFFFFF) == 0x00BFFF; }
bool lit(QColor c) { return (c.rgb() & 0xFFFFFF) != 0; }

TEST_F(CockpitInHost, PanelStructureLinksAndFmcFace) {
  ASSERT_EQ(status_panel_, 0) << out_panel_;
  EXPECT_NE(out_panel_.find("passed 5 of 5 expectations"), std::string::npos) << out_panel_;
  const QImage main = shot("panel", 0);
  ASSERT_FALSE(main.isNull());
  // The glare shield dark across the top, the panel grey below it.
  EXPECT_LT(gray(main, 300, main_panel::kGlareBottom - 12), 60);
  EXPECT_GT(gray(main, 400, 700), 50);
  // Every window link shows its legend where its hot spot is.
  for (const auto& l : main_panel::kLinks)
    EXPECT_GT(count(main, QRect(l.x, l.y, l.w, l.h), white), 8) << l.legend;
  // The FMC gauge: its miniature screen with green lines, not a stand-in box.
  // In the air the traffic display alerts: no "TA ONLY" (yellow) over the
  // own aircraft's symbol, now that the height above ground is reported.
  constexpr main_panel::Box tvsi = main_panel::at("TVSI");
  const auto yellow = [](QColor c) { return c.red() > 150 && c.green() > 150 && c.blue() < 90; };
  EXPECT_EQ(count(main, QRect(tvsi.x + 60, tvsi.y + 52, 40, 18), yellow), 0);
  constexpr main_panel::Box fmc = main_panel::at("FMC");
  EXPECT_GT(count(main, QRect(fmc.x + 6, fmc.y + 4, 46, 22), green), 20);
}

TEST_F(CockpitInHost, GpsWindowDrawsTheMovingMap) {
  const QImage gps = shot("panel", 23);
  ASSERT_FALSE(gps.isNull()) << out_panel_;
  EXPECT_GT(count(gps, gps.rect(), magenta), 40) << "the route's legs";
  EXPECT_GT(count(gps, QRect(gps.width() / 2 - 8, gps.height() * 58 / 100 - 12, 16, 24), white), 10) << "the aircraft";
  EXPECT_GT(count(gps, QRect(gps.width() - 26, 2, 22, 16), white), 6) << "the close mark's cross";
  EXPECT_NE(out_approach_.find("passed"), std::string::npos) << out_approach_;
  EXPECT_EQ(out_approach_.find("window 23"), std::string::npos) << "the close mark leaves the GPS open: " << out_approach_;
}

TEST_F(CockpitInHost, ApproachViewShowsItsDisplays) {
  ASSERT_EQ(status_approach_, 0) << out_approach_;
  const QImage view = shot("approach", 53), main = shot("approach", 0);
  ASSERT_FALSE(view.isNull()) << out_approach_;
  for (const auto& g : main_panel::kApproachGauges) {
    const QRect box(g.x + 4, g.y + 4, g.w - 8, g.h - 8);
    EXPECT_GT(count(view, box, lit), 400) << g.name << " draws";
  }
  constexpr main_panel::Box pfda = main_panel::kApproachGauges[0];
  EXPECT_GT(count(view, QRect(pfda.x, pfda.y, pfda.w, pfda.h), pfd_sky), 200) << "PFDA's sky";
  constexpr main_panel::Box pfd = main_panel::at("PFD");
  EXPECT_EQ(count(main, QRect(pfd.x + 4, pfd.y + 4, 160, 130), lit), 0) << "the main PFD gives way";
}

}  // namespace
