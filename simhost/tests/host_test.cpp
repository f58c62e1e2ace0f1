// The host driving the test module: service order, frames, windows,
// timers, reload, elements, mouse, tooltips and the calculator service.

#include <sys/stat.h>
#include <dlfcn.h>

#include <QImage>
#include <csignal>
#include <filesystem>

#include <gmock/gmock.h>

#include "platform/fsuipc/server.h"
#include "platform/gfx/element_pictures.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "platform/winsys/program.h"
#include "simhost/tests/fixture.h"

namespace simhost {
namespace {

using ::testing::ElementsAre;
using testing::env;

std::vector<std::string> calls_of(const Host& h) {
    std::vector<std::string> out;
    for (const auto& c : h.services()) out.push_back(c.gauge + ":" + std::to_string(c.service));
    return out;
}

class HostTest : public testing::HostFixture {};

TEST_F(HostTest, StartFramesWindowsAndStopRunServicesInOrder) {
    auto host = make_host();
    ASSERT_TRUE(host->start()) << host->error();
    EXPECT_TRUE(host->error().empty()) << host->error();
    // The two windows exist before anything of the module runs.
    EXPECT_NE(ws::FindWindow("FS98MAIN", std::nullopt), 0u);
    EXPECT_NE(ws::FindWindow("UIPCMAIN", std::nullopt), 0u);
    EXPECT_THAT(calls_of(*host), ElementsAre("TSYS:14", "TSND:14", "TELM:14", "TWIN:14", "TREG:14",  //
                                             "TSYS:3", "TSND:3", "TELM:3", "TWIN:3", "TREG:3",        //
                                             "TSYS:5", "TSND:5", "TELM:5", "TWIN:5", "TREG:5",        //
                                             "TSYS:16", "TSND:16", "TELM:16", "TREG:16"));
    EXPECT_EQ(env("TESTMOD_EARLY"), "");  // nothing reached the module before connect
    EXPECT_EQ(env("TESTMOD_RESOURCE"), "1");

    host->clear_services();
    host->frame();  // window 21 is closed: TWIN gets nothing
    EXPECT_THAT(calls_of(*host), ElementsAre("TSYS:6", "TSND:6", "TELM:6", "TREG:6", "TSYS:10", "TSND:10", "TELM:10", "TREG:10",
                                             "TSYS:7", "TSND:7", "TELM:7", "TREG:7"));

    host->clear_services();
    EXPECT_TRUE(host->open_window(21));
    host->frame();
    EXPECT_THAT(calls_of(*host), ::testing::Contains("TWIN:16"));
    EXPECT_THAT(calls_of(*host), ::testing::Contains("TWIN:6"));
    EXPECT_FALSE(host->open_window(99));

    host->clear_services();
    EXPECT_TRUE(host->toggle_window(21));
    EXPECT_EQ(host->window_open(21), false);
    EXPECT_THAT(calls_of(*host), ElementsAre("TWIN:17"));

    // Other programs find the panel windows as the simulator's children.
    const ws::HWND sim = ws::FindWindow("FS98MAIN", std::nullopt);
    const ws::HWND main_panel = ws::FindWindowEx(sim, 0, "FS98CHILD", "Main Panel");
    ASSERT_NE(main_panel, 0u);
    EXPECT_EQ(main_panel, host->panel_window(0));
    ws::RECT r;
    ASSERT_EQ(ws::GetWindowRect(main_panel, &r), 1);
    EXPECT_EQ(r, (ws::RECT{0, 0, 1024, 768}));
    EXPECT_TRUE(ws::IsWindowVisible(main_panel));
    EXPECT_EQ(ws::GetParent(host->panel_window(21)), sim);
    EXPECT_EQ(ws::GetWindowText(host->panel_window(21)), "Control Stand");
    EXPECT_FALSE(ws::IsWindowVisible(host->panel_window(21)));  // closed by the toggle
    EXPECT_TRUE(host->open_window(21));
    EXPECT_TRUE(ws::IsWindowVisible(host->panel_window(21)));
    EXPECT_EQ(host->panel_window(99), 0u);

    host->clear_services();
    host->stop();
    EXPECT_EQ(ws::FindWindowEx(sim, 0, "FS98CHILD", std::nullopt), 0u);
    EXPECT_THAT(calls_of(*host), ElementsAre("TSYS:12", "TSND:12", "TELM:12", "TWIN:12", "TREG:12",  //
                                             "TSYS:15", "TSND:15", "TELM:15", "TWIN:15", "TREG:15"));
    EXPECT_FALSE(host->module().loaded());
}

// A program a gauge started that dies (killed, crashed) is reaped by the
// next frame: it stays no zombie until the host ends.
TEST_F(HostTest, AKilledChildIsReapedAtTheNextFrame) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("simhost-child-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::filesystem::create_symlink("/bin/sleep", root / "sleep");
    auto host = make_host();
    ASSERT_TRUE(host->start());
    for (const int signal : {SIGKILL, SIGSEGV}) {
        const ws::ProgramStart child = ws::ShellExecuteOpen("sleep", "30", root);
        ASSERT_GT(child.code, 32);
        const std::string proc = "/proc/" + std::to_string(child.pid);
        ::kill(child.pid, signal);
        for (int frame = 0; frame < 200 && std::filesystem::exists(proc); ++frame) host->run_frames(1);
        EXPECT_FALSE(std::filesystem::exists(proc)) << "a zombie after signal " << signal;
    }
    host->stop();
    std::filesystem::remove_all(root);
}

TEST_F(HostTest, PanelsAddressIsInTheImportTableAndParametersInTheHeader) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    void* h = ::dlopen(SIMHOST_TEST_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    auto* imports = static_cast<panel::IMPORT_TABLE*>(::dlsym(h, "ImportTable"));
    ASSERT_NE(imports, nullptr);
    EXPECT_EQ(imports->panels.fnptr, Host::panels());
    ::dlclose(h);
    EXPECT_STREQ(host->gauge("TSYS")->parameters, "72-500");
    EXPECT_EQ(host->gauge("TELM")->parameters, nullptr);
    EXPECT_DOUBLE_EQ(host->gauge("TELM")->x_adjust, 2.0);
    EXPECT_EQ(env("TESTMOD_ATC"), "F-WWEZ");  // the calculator service answered
}

TEST_F(HostTest, TimersRunAt100And55MillisecondsUntilPreKill) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    host->advance(1000);
    EXPECT_EQ(env("TESTMOD_T100"), "10");
    EXPECT_EQ(env("TESTMOD_T55"), "18");
    EXPECT_EQ(host->frame_count(), 20u);
    host->stop();
    host->advance(1000);
    EXPECT_EQ(env("TESTMOD_T100"), "10");
    EXPECT_EQ(env("TESTMOD_T55"), "18");
}

TEST_F(HostTest, ReloadStartsTheModuleAfreshAndKeepsTheEnvironment) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    host->run_frames(5);
    host->clear_services();
    ASSERT_TRUE(host->reload());
    EXPECT_EQ(env("TESTMOD_SAVED"), "5");
    EXPECT_EQ(calls_of(*host).front(), "TSYS:12");
    EXPECT_EQ(env("TESTMOD_EARLY"), "");  // the reloaded module saw connect first
    host->run_frames(3);
    host->stop();
    EXPECT_EQ(env("TESTMOD_SAVED"), "8");  // 5 restored from the environment, plus 3
    EXPECT_EQ(env("TESTMOD_LOADS"), "LL");  // the library's static data was made anew
}

TEST_F(HostTest, PanelsRebuiltWithTheModuleKeptLoaded) {
    auto host = make_host();
    EXPECT_FALSE(host->rebuild_panels(false));  // nothing running yet
    ASSERT_TRUE(host->start());
    host->run_frames(4);
    host->clear_services();
    ASSERT_TRUE(host->rebuild_panels(false));
    EXPECT_THAT(calls_of(*host), ElementsAre("TSYS:12", "TSND:12", "TELM:12", "TWIN:12", "TREG:12",  //
                                             "TSYS:3", "TSND:3", "TELM:3", "TWIN:3", "TREG:3",        //
                                             "TSYS:5", "TSND:5", "TELM:5", "TWIN:5", "TREG:5"));
    EXPECT_EQ(env("TESTMOD_SAVED"), "4");  // saved at the pre-kill, restored at the post-install

    host->clear_services();
    ASSERT_TRUE(host->rebuild_panels(true));
    EXPECT_THAT(calls_of(*host), ElementsAre("TSYS:12", "TSND:12", "TELM:12", "TWIN:12", "TREG:12",  //
                                             "TSYS:15", "TSND:15", "TELM:15", "TWIN:15", "TREG:15",  //
                                             "TSYS:14", "TSND:14", "TELM:14", "TWIN:14", "TREG:14",  //
                                             "TSYS:3", "TSND:3", "TELM:3", "TWIN:3", "TREG:3",        //
                                             "TSYS:5", "TSND:5", "TELM:5", "TWIN:5", "TREG:5"));
    EXPECT_EQ(host->window_open(0), true);
    EXPECT_EQ(host->window_open(21), false);
    // The timers the post-install started again run; the library stayed loaded.
    ::unsetenv("TESTMOD_T100");
    host->advance(300);
    EXPECT_EQ(env("TESTMOD_T100"), "3");
    EXPECT_EQ(env("TESTMOD_LOADS"), "L");
    EXPECT_EQ(env("TESTMOD_EARLY"), "");
}

TEST_F(HostTest, ElementsFollowVariablesCallbacksFlagsAndFailures) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    auto& vars = host->variables();
    vars.set(panel::var::kAltitude, 50);
    vars.set(panel::var::kElevatorTrim, 0.25);
    vars.set(panel::var::kBank, 12);
    host->elements().set_select(7);  // the string's first group
    host->frame();
    const auto* els = host->evaluated("TELM");
    ASSERT_NE(els, nullptr);
    ASSERT_EQ(els->size(), 10u);
    const auto& e = *els;
    // background, surface (hidden alone), needle, string, slider, icon,
    // drum, sprite, lit head and its child (hidden together)
    EXPECT_TRUE(e[0].visible);
    EXPECT_FALSE(e[1].visible);
    EXPECT_TRUE(e[1].surface);
    EXPECT_TRUE(e[2].visible);
    EXPECT_NEAR(e[2].needle_degrees, 45.0, 1e-9);
    EXPECT_TRUE(e[2].transparent);
    EXPECT_EQ(e[3].text, "00050");
    EXPECT_THAT(e[3].highlights, ElementsAre(std::pair{1, 2}));
    EXPECT_DOUBLE_EQ(e[4].offset_y, -20.0);
    EXPECT_EQ(e[5].picture_index, 1);
    EXPECT_EQ(e[5].resource_id, 1051);
    EXPECT_DOUBLE_EQ(e[6].fraction_y, 0.75);
    EXPECT_DOUBLE_EQ(e[7].angle_degrees, -12.0);
    EXPECT_FALSE(e[8].visible);
    EXPECT_FALSE(e[9].visible);
    EXPECT_TRUE(e[9].bright);

    // Showing the lit copy's head shows its child too.
    e[8].element->image_flags &= ~panel::image::kHideTree;
    host->frame();
    EXPECT_TRUE((*host->evaluated("TELM"))[9].visible);

    // Failure 20: the needle is not drawn, the string freezes.
    host->failures().set(20, true);
    vars.set(panel::var::kAltitude, 60);
    host->frame();
    EXPECT_FALSE((*host->evaluated("TELM"))[2].visible);
    EXPECT_EQ((*host->evaluated("TELM"))[3].text, "00050");
    EXPECT_EQ((*host->evaluated("TELM"))[3].failure, panel::kFailFreeze);
    host->failures().set(20, false);
    host->frame();
    EXPECT_EQ((*host->evaluated("TELM"))[3].text, "00060");

    // Select mode: only the group in force is highlighted; one past the
    // text's end and no select state highlight nothing.
    host->elements().set_select(8);
    host->frame();
    EXPECT_TRUE((*host->evaluated("TELM"))[3].highlights.empty());
    host->elements().set_select(0);
    host->frame();
    EXPECT_TRUE((*host->evaluated("TELM"))[3].highlights.empty());
}

TEST_F(HostTest, SurfaceRefreshBitIsTakenUpAfterPreDraw) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    std::vector<bool> updated;
    for (int i = 0; i < 4; ++i) {
        host->frame();
        updated.push_back((*host->evaluated("TELM"))[1].surface_updated);
    }
    EXPECT_THAT(updated, ElementsAre(false, true, false, true));  // the module draws every second frame
}

TEST_F(HostTest, MouseFlagsRepeatsDragsAndReleasesInNestedAreas) {
    using namespace panel::mouse;
    auto host = make_host();
    ASSERT_TRUE(host->start());
    // Knob (left/right, repeat): the first call has the click bit, repeats not.
    ASSERT_TRUE(host->press("TELM", 15, 15, kLeftSingle));
    host->advance(600);
    host->release();
    EXPECT_EQ(env("TESTMOD_MOUSE"), "knob:20000000@10,10;knob:00200000@10,10;knob:00200000@10,10;"
                                    "knob:00200000@10,10;knob:00200000@10,10;");
    ::unsetenv("TESTMOD_MOUSE");
    ASSERT_TRUE(host->press("TELM", 12, 29.5, kRightSingle));
    host->advance(260);
    host->release();
    EXPECT_EQ(env("TESTMOD_MOUSE"), "knob:80000000@4,39;knob:00200000@4,39;");

    // Trim switch inside a nested area (40,40 + 5,5): repeats keep the
    // click bit, the release comes alone.
    ::unsetenv("TESTMOD_MOUSE");
    EXPECT_FALSE(host->press("TELM", 44, 44, kLeftSingle));  // inside the area, outside the hot spot
    ASSERT_TRUE(host->press("TELM", 50, 50, kLeftSingle));
    host->advance(400);
    host->release();
    EXPECT_EQ(env("TESTMOD_MOUSE"), "trim:20000000@10,10;trim:20200000@10,10;trim:20200000@10,10;trim:00020000@10,10;");

    // Lever (right click, left drag): the press drags, moves follow,
    // points are clamped to the hot spot.
    ::unsetenv("TESTMOD_MOUSE");
    ASSERT_TRUE(host->press("TELM", 101, 10, kLeftSingle));
    host->move(101, 50);
    host->move(101, 140);
    host->release();
    ASSERT_TRUE(host->press("TELM", 119, 99, kRightSingle));
    host->release();
    EXPECT_EQ(env("TESTMOD_MOUSE"), "lever:00800000@2,20;lever:00800000@2,100;lever:00800000@2,199;lever:80000000@38,198;");
    // A right click where only left clicks are taken does nothing.
    EXPECT_FALSE(host->press("TELM", 50, 50, kRightSingle));
    // Nothing of a closed window can be clicked.
    host->close_window(0);
    EXPECT_FALSE(host->press("TELM", 15, 15, kLeftSingle));
    host->open_window(0);
    EXPECT_TRUE(host->press("TELM", 15, 15, kLeftSingle));
}

TEST_F(HostTest, WindowClicksReachHotSpotsThatOpenWindowsAndSendKeys) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    // TELM sits at 100,100 scaled by 2: gauge point 5,95 is window 110,290.
    ASSERT_TRUE(host->press_window(0, 110, 290, panel::mouse::kLeftSingle));
    host->release();
    EXPECT_EQ(host->window_open(21), true);
    EXPECT_EQ(host->variables().number(panel::var::kBatteryMaster), 1.0);
    ASSERT_EQ(host->keys().log().size(), 1u);
    EXPECT_EQ(host->keys().log()[0].id, panel::key::kBatteryMasterToggle);
    EXPECT_FALSE(host->press_window(0, 50, 50, panel::mouse::kLeftSingle));
    EXPECT_FALSE(host->press_window(21, 10, 10, panel::mouse::kLeftSingle));  // TWIN has no hot spots
}

TEST_F(HostTest, TooltipsFormatTheirArgumentsForTheInnermostArea) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    host->variables().set(panel::var::kAltitude, 1234.4);
    host->variables().set(panel::var::kAirspeed, 60);
    const TooltipAt outer = host->tooltip("TELM", 15, 15);
    EXPECT_EQ(outer.text, "Altitude: 1234ft");
    EXPECT_EQ(outer.help_id, 42752);
    EXPECT_EQ(outer.cursor, panel::kCursorHand);
    const TooltipAt inner = host->tooltip("TELM", 50, 50);
    EXPECT_EQ(inner.text, "Inner INNER 60.0");
    EXPECT_EQ(inner.help_id, 43800);
    EXPECT_EQ(inner.cursor, panel::kCursorDownArrow);
}

TEST_F(HostTest, ModulePicturesGiveSizesAndSurfaces) {
    // A copy of the module with two bitmaps beside it.
    const auto dir = std::filesystem::temp_directory_path() / ("simhost-pic-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "testgauges.res" / "BITMAP");
    std::filesystem::copy_file(SIMHOST_TEST_MODULE, dir / "testgauges.so", std::filesystem::copy_options::overwrite_existing);
    QImage face(120, 80, QImage::Format_RGB32);
    face.fill(Qt::gray);
    ASSERT_TRUE(face.save(QString::fromStdString((dir / "testgauges.res" / "BITMAP" / "1010.bmp").string())));
    ASSERT_TRUE(face.copy(0, 0, 60, 40).save(QString::fromStdString((dir / "testgauges.res" / "BITMAP" / "1020.bmp").string())));
    {
        HostOptions o;
        o.module = dir / "testgauges.so";
        o.panel = parse_panel_config(testing::kStandardPanel);
        Host host(std::move(o));
        ASSERT_TRUE(host.start()) << host.error();
        panel::GAUGEHDR* telm = host.gauge("TELM");
        EXPECT_EQ(telm->size.y, 160);  // 80 pixels at the placement's scale 2
        EXPECT_DOUBLE_EQ(telm->y_adjust, 2.0);
        panel::ElementHeader* background = telm->elements_list[0];
        EXPECT_EQ(background->image_data.width, 240);
        EXPECT_EQ(background->image_data.height, 160);
        panel::ElementHeader* surface = background->next_element[0];
        ASSERT_NE(surface->image_data.dc, nullptr);
        auto* s = static_cast<gfx::ElementSurface*>(surface->image_data.dc);
        EXPECT_EQ(s->image.width(), 120);
        EXPECT_EQ(s->image.height(), 80);
        EXPECT_NE(gfx::canvas_for_dc(surface->image_data.dc), nullptr);
        // The whole-gauge area now ends at the picture's bottom.
        EXPECT_TRUE(host.press("TELM", 119, 99, panel::mouse::kRightSingle));
        host.release();
        EXPECT_FALSE(host.press("TELM", 5, 85, panel::mouse::kLeftSingle));  // below the 80-pixel face
    }
    std::filesystem::remove_all(dir);
}

TEST_F(HostTest, SurfacesWithoutPicturesTakeThePlacementSize) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    panel::ElementHeader* surface = host->gauge("TELM")->elements_list[0]->next_element[0];
    ASSERT_NE(surface->image_data.dc, nullptr);
    EXPECT_EQ(surface->image_data.width, 240);
    EXPECT_EQ(surface->image_data.height, 240);
}

TEST_F(HostTest, WithoutAModuleTheHostIsWindowsFsuipcAndVariables) {
    HostOptions o;
    Host host(std::move(o));
    ASSERT_TRUE(host.start());
    EXPECT_NE(ws::FindWindow("FS98MAIN", std::nullopt), 0u);
    EXPECT_NE(ws::FindWindow("UIPCMAIN", std::nullopt), 0u);
    const std::uint16_t on = 1;
    host.fsuipc_write(fsuipc::kOffPause, 2, &on);
    EXPECT_TRUE(host.paused());
    host.run_frames(3);
    EXPECT_EQ(host.frame_count(), 3u);
    EXPECT_FALSE(host.open_window(0));
    host.stop();
}

TEST_F(HostTest, ModuleWithoutExportsIsRefused) {
    HostOptions o;
    o.module = "/nonexistent/module.so";
    Host host(std::move(o));
    EXPECT_FALSE(host.start());
    EXPECT_FALSE(host.error().empty());
    GaugeModule m;
    EXPECT_FALSE(m.load(SIMHOST_PROGRAM, Host::panels()));  // an executable, not a module
    // No regular file in the module's place: refused with the reason at
    // once, never waited on.
    const std::filesystem::path fifo = std::filesystem::temp_directory_path() / ("module-fifo-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& p : {fifo, std::filesystem::path("/dev/zero"), std::filesystem::path("/tmp")}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(m.load(p, Host::panels()));
        EXPECT_EQ(m.error(), "cannot load module \"" + p.string() + "\": " +
                                 (p == "/tmp" ? "is a folder" : "is not a regular file"));
    }
    std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace simhost

namespace simhost {
namespace {

class HostFsuipc : public testing::HostFixture {};

TEST_F(HostFsuipc, OffsetsFollowPositionHeadingPushbackAndPause) {
    namespace pv = panel::var;
    auto host = make_host();
    ASSERT_TRUE(host->start());
    auto& vars = host->variables();
    vars.set(pv::kLatitude, 48.0 / 8.998425275459816e-06);
    vars.set(pv::kLongitude, -11.5 / 1.278976924368144e-12);
    std::int64_t lat = 0, lon = 0;
    host->fsuipc_read(fsuipc::kOffLatitude, 8, &lat);
    host->fsuipc_read(fsuipc::kOffLongitude, 8, &lon);
    EXPECT_NEAR(static_cast<double>(lat) * 90.0 / (10001750.0 * 4294967296.0), 48.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(lon) * 360.0 / (4294967296.0 * 4294967296.0), -11.5, 1e-9);

    // A gate jump writes position and heading.
    lat = static_cast<std::int64_t>(50.0 / 90.0 * 10001750.0 * 4294967296.0);
    host->fsuipc_write(fsuipc::kOffLatitude, 8, &lat);
    EXPECT_NEAR(vars.number(pv::kLatitude) * 8.998425275459816e-06, 50.0, 1e-6);
    vars.set(pv::kMagneticVariation, 2.0);
    const std::uint32_t east = 0x40000000u;  // a quarter turn
    host->fsuipc_write(fsuipc::kOffHeading, 4, &east);
    EXPECT_DOUBLE_EQ(vars.number(pv::kHeadingTrue), 90.0);
    EXPECT_DOUBLE_EQ(vars.number(pv::kHeadingMagnetic), 88.0);

    // The pushback command becomes the state; a stop reads 3.
    std::uint32_t cmd = 1, state = 0;
    host->fsuipc_write(fsuipc::kOffPushbackCommand, 4, &cmd);
    host->fsuipc_read(fsuipc::kOffPushbackState, 4, &state);
    EXPECT_EQ(state, 1u);
    cmd = 3;
    host->fsuipc_write(fsuipc::kOffPushbackCommand, 4, &cmd);
    host->fsuipc_read(fsuipc::kOffPushbackState, 4, &state);
    EXPECT_EQ(state, 3u);

    // The pause holds the simulated clock; ticks go on.
    const std::uint16_t on = 1, off = 0;
    const double seconds = vars.number(pv::kClockSecond);
    const double ticks = vars.number(pv::kTickCount);
    host->fsuipc_write(fsuipc::kOffPause, 2, &on);
    EXPECT_TRUE(host->paused());
    host->advance(3000);
    EXPECT_EQ(vars.number(pv::kClockSecond), seconds);
    EXPECT_GT(vars.number(pv::kTickCount), ticks + 50);
    host->fsuipc_write(fsuipc::kOffPause, 2, &off);
    host->advance(2000);
    EXPECT_EQ(vars.number(pv::kClockSecond), std::fmod(seconds + 2, 60));
}

// The simulated time of day (UTC) agrees with the daylight the pictures
// show: noon at the aircraft by day, midnight at night; 45 degrees west of
// Greenwich that is three hours later in UTC.
TEST_F(HostFsuipc, TimeOfDayFollowsTheDaylightAtTheAircraft) {
    namespace pv = panel::var;
    auto host = make_host();
    ASSERT_TRUE(host->start());
    auto& vars = host->variables();
    vars.set(pv::kLongitude, -45.0 / kLongitudeUnit);
    for (const auto& [night, hour] : {std::pair{0.8, 3.0}, std::pair{0.0, 15.0}, std::pair{1.0, 3.0}}) {
        host->set_night(night);
        EXPECT_EQ(vars.number(pv::kClockHour), hour) << "night " << night;
        EXPECT_LT(vars.number(pv::kClockMinute), 2) << "night " << night;
    }
}

}  // namespace
}  // namespace simhost
