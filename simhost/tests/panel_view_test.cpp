// The test module's panel drawn, clicked and saved: element rules seen in
// the pixels, shipped pictures and stand-ins, the refresh bit of drawing
// surfaces, the mouse through a window, cursors and tooltips, the widget,
// and the program's screenshots.

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gmock/gmock.h>

#include "platform/gfx/canvas.h"
#include "simhost/panel_view.h"
#include "simhost/panel_view_window.h"
#include "simhost/tests/fixture.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\nleak:libfreetype\n";
}

namespace simhost {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::env;

// Widgets need a QApplication, made before anything else draws.
class WidgetsApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "panel_view_test";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process, as a program's application object is.
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
};
[[maybe_unused]] auto* const widgets_app = ::testing::AddGlobalTestEnvironment(new WidgetsApp);

constexpr std::uint32_t kAltitude = 74;
const QColor kFace(60, 60, 60), kNeedle(255, 255, 255);
const QColor kIconPictures[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

// TELM is placed at 100,100 with width 240 (design width 120): two window
// pixels per gauge pixel.
QPoint telm(double gx, double gy) { return QPoint(100 + static_cast<int>(gx * 2), 100 + static_cast<int>(gy * 2)); }

bool near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(QColor c) {
    return "rgb(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + ")";
}

void save_bmp(const std::filesystem::path& dir, int id, QSize size, QColor colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(QString::fromStdString((dir / (std::to_string(id) + ".bmp")).string()), "BMP"));
}

class PanelViewTest : public testing::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("panel-view-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "BITMAP");
    }
    void TearDown() override {
        view_.reset();
        if (host_) host_->stop();
        host_.reset();
        std::filesystem::remove_all(dir_);
    }

    // A few shipped pictures: a grey face, a white needle bar whose rotation
    // centre is its top-left corner, and three plain icon pictures.
    void ship_pictures() {
        save_bmp(dir_ / "BITMAP", 1010, QSize(120, 100), kFace);
        save_bmp(dir_ / "BITMAP", 1030, QSize(40, 4), kNeedle);
        for (int i = 0; i < 3; ++i) save_bmp(dir_ / "BITMAP", 1050 + i, QSize(10, 10), kIconPictures[i]);
    }

    void start(const char* panel = testing::kStandardPanel) {
        pictures_ = std::make_unique<PanelPictures>(dir_ / "BITMAP");
        HostOptions o;
        o.module = SIMHOST_TEST_MODULE;
        o.panel = parse_panel_config(panel);
        o.picture_size = pictures_->sizer();
        const PanelConfig config = o.panel;
        host_ = std::make_unique<Host>(std::move(o));
        pictures_->use_gauges([h = host_.get()] { return h->module().gauges(); });
        view_ = std::make_unique<PanelView>(*host_, config, *pictures_);
        ASSERT_TRUE(host_->start()) << host_->error();
    }

    QColor pixel(QPoint at) {
        const QImage img = view_->render(0);
        return img.pixelColor(at);
    }

    std::filesystem::path dir_;
    std::unique_ptr<PanelPictures> pictures_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<PanelView> view_;
};

TEST_F(PanelViewTest, NeedleAngleAndIconIndexShowInTheSavedPicture) {
    ship_pictures();
    start();
    host_->variables().set(kAltitude, 100);  // the needle's table: 100 points right
    host_->run_frames(2);

    std::string error;
    const auto files = view_->save_screenshots(dir_ / "shots", &error);
    EXPECT_EQ(error, "");
    // Window 21 is closed: only the main panel is written.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "window-0.png");
    QImage shot;
    ASSERT_TRUE(shot.load(QString::fromStdString(files[0].string())));
    EXPECT_EQ(shot.size(), QSize(1024, 768));

    struct Probe {
        const char* what;
        QPoint at;
        QColor expected;
    };
    const Probe right[] = {
        {"needle pointing right", telm(80, 51), kNeedle},
        {"face above the needle", telm(80, 44), kFace},
        {"no needle straight up", telm(51, 40), kFace},
        {"icon shows picture 1", telm(75, 75), kIconPictures[1]},
        {"outside the gauge", QPoint(50, 50), QColor(0, 0, 0)},
        {"face at the bottom", telm(110, 98), kFace},
    };
    for (const Probe& p : right) EXPECT_TRUE(near(shot.pixelColor(p.at), p.expected)) << p.what << ": " << describe(shot.pixelColor(p.at));

    host_->variables().set(kAltitude, 0);  // up
    host_->run_frames(1);
    const QImage up = view_->render(0);
    EXPECT_TRUE(near(up.pixelColor(telm(52, 40)), kNeedle)) << describe(up.pixelColor(telm(52, 40)));
    EXPECT_TRUE(near(up.pixelColor(telm(80, 51)), kFace)) << describe(up.pixelColor(telm(80, 51)));

    host_->variables().set(kAltitude, 200);  // down: the picture turns about its top-left corner
    host_->run_frames(1);
    const QImage down = view_->render(0);
    EXPECT_TRUE(near(down.pixelColor(telm(48, 80)), kNeedle)) << describe(down.pixelColor(telm(48, 80)));
}

TEST_F(PanelViewTest, FailuresAndNightChangeWhatIsDrawn) {
    ship_pictures();
    start();
    host_->variables().set(kAltitude, 100);
    host_->failures().set(20, true);  // the needle's failure list: no-draw
    host_->run_frames(1);
    EXPECT_TRUE(near(pixel(telm(80, 51)), kFace)) << describe(pixel(telm(80, 51)));
    host_->failures().set(20, false);
    host_->run_frames(1);
    EXPECT_TRUE(near(pixel(telm(80, 51)), kNeedle));

    view_->set_night(1.0);  // not bright: darkened to a quarter
    const QColor dark = pixel(telm(5, 40));
    EXPECT_TRUE(near(dark, QColor(15, 15, 15), 4)) << describe(dark);
}

TEST_F(PanelViewTest, HiddenTreeAndBrightElements) {
    ship_pictures();
    start();
    // TELM's lit copy: an icon that hides itself and its needle (airspeed in
    // degrees, bright, a stand-in) until the module clears the flag.
    panel::ElementHeader* needle = host_->gauge("TELM")->elements_list[0]->next_element[0]->next_element[0];
    panel::ElementHeader* lit_head = needle->next_element[1];
    ASSERT_TRUE(lit_head->image_flags & panel::image::kHideTree);
    host_->variables().set(61, 90);  // lit needle pointing right
    const QPoint on_lit_needle = telm(70, 50);
    host_->run_frames(1);
    EXPECT_TRUE(near(pixel(on_lit_needle), kFace)) << describe(pixel(on_lit_needle));

    lit_head->image_flags &= ~panel::image::kHideTree;
    host_->run_frames(1);
    view_->set_night(1.0);
    const QColor lit = pixel(on_lit_needle);
    EXPECT_GT(lit.red(), 200) << "bright elements are not darkened: " << describe(lit);
    EXPECT_TRUE(near(pixel(telm(100, 40)), QColor(15, 15, 15), 4)) << describe(pixel(telm(100, 40)));

    lit_head->image_flags |= panel::image::kHideSelf;  // the icon alone hides: its needle stays
    host_->run_frames(1);
    EXPECT_GT(pixel(on_lit_needle).red(), 200);
}

// A lit copy hidden while the lights are off shows its needle where it
// points now when it comes into view; from there it turns at its rate.
TEST_F(PanelViewTest, LitNeedleComesIntoViewWhereItPointsNow) {
    ship_pictures();
    start();
    panel::ElementHeader* needle = host_->gauge("TELM")->elements_list[0]->next_element[0]->next_element[0];
    panel::ElementHeader* lit_head = needle->next_element[1];
    auto* lit = panel::as<panel::ElementNeedle>(lit_head->next_element[0]);
    lit_head->image_flags |= panel::image::kHideTree;
    lit->max_degrees_per_tick = 5;
    const auto drawn = [&] {
        for (const EvaluatedElement& rec : *host_->elements().last(host_->gauge("TELM")))
            if (rec.element == &lit->header) return rec.needle_degrees;
        return -1.0;
    };
    host_->variables().set(61, 90);
    host_->run_frames(3);
    lit_head->image_flags &= ~panel::image::kHideTree;
    host_->run_frames(1);
    EXPECT_DOUBLE_EQ(drawn(), 90);
    host_->variables().set(61, 0);
    host_->run_frames(1);
    EXPECT_DOUBLE_EQ(drawn(), 85);
    lit->max_degrees_per_tick = 0;
    lit_head->image_flags |= panel::image::kHideTree;
}

TEST_F(PanelViewTest, StandInsAreShapedFromTheElements) {
    start();  // nothing shipped
    host_->variables().set(kAltitude, 100);
    host_->run_frames(1);

    // The face reaches the lowest hot spot (y 100): the placement is 200 high.
    const WindowView* w = view_->window(0);
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->placements.size(), 1u);
    EXPECT_EQ(w->placements[0].gauge->gauge_name, std::string("TELM"));
    EXPECT_EQ(w->placements[0].height, 200);
    EXPECT_EQ(pictures_->size(1010), std::make_pair(120, 100));
    // The needle is as long as its farthest table point.
    EXPECT_EQ(pictures_->size(1030), std::make_pair(40, 3));
    // Every picture of the icon is a lamp, lighter with the index.
    ASSERT_NE(pictures_->shape(1052), nullptr);
    EXPECT_EQ(pictures_->shape(1052)->spec.index, 2);
    ASSERT_NE(pictures_->shape(1060), nullptr);
    EXPECT_TRUE(pictures_->shape(1060)->drum);
    EXPECT_EQ(pictures_->shape(1060)->drum_cells, 11);

    const QImage img = view_->render(0);
    const QColor lamp = img.pixelColor(telm(72, 72));
    EXPECT_TRUE(near(lamp, QColor(145, 108, 20), 12)) << describe(lamp);  // picture 1 of 3
    const QColor needle = img.pixelColor(telm(80, 50));
    EXPECT_GT(needle.red(), 180) << describe(needle);
}

TEST_F(PanelViewTest, StringsFillTheirBoxAndMarkHighlightedCharacters) {
    ship_pictures();
    start();
    // TELM's string (highlight run: characters 1 and 2) comes with black on
    // black; give it a box clear of the other elements and colours.
    panel::ElementHeader* needle = host_->gauge("TELM")->elements_list[0]->next_element[0]->next_element[0];
    auto* text = panel::as<panel::ElementString>(needle->next_element[0]);
    ASSERT_EQ(text->header.element_type, panel::kElementString);
    text->header.position = {40, 30};
    text->width = 60;
    text->height = 20;
    text->fg_color = 0x00FFFFFF;
    text->bg_color = 0x00800000;      // blue (COLORREF is 0x00BBGGRR)
    text->hilite_color = 0x000000FF;  // red
    host_->variables().set(kAltitude, 0);  // "00000"
    host_->elements().set_select(7);
    host_->run_frames(1);

    // The highlighted characters are drawn red, the others white, all on
    // the blue back colour.
    const QImage img = view_->render(0);
    int first_red = 1000, last_red = -1, first_white = 1000, last_white = -1;
    for (int y = telm(0, 31).y(); y < telm(0, 49).y(); ++y)
        for (int x = telm(43, 0).x(); x < telm(100, 0).x(); ++x) {  // the knob sprite ends at 42
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                first_red = std::min(first_red, x);
                last_red = std::max(last_red, x);
            } else if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                first_white = std::min(first_white, x);
                last_white = std::max(last_white, x);
            }
        }
    // Two of five centred characters: inside the middle of the box, the
    // white ones either side.
    EXPECT_GT(last_red - first_red, 8);
    EXPECT_GT(first_red, telm(50, 0).x());
    EXPECT_LT(last_red, telm(80, 0).x());
    EXPECT_LT(first_white, first_red);
    EXPECT_GT(last_white, last_red);
    for (int x = first_red; x <= last_red; ++x)  // the box's top row: no glyphs, no fill
        EXPECT_TRUE(near(img.pixelColor(x, telm(0, 30.5).y()), QColor(0, 0, 128))) << x;

    text->header.image_flags |= panel::image::kTransparent;  // no back colour
    host_->run_frames(1);
    EXPECT_TRUE(near(pixel(telm(42, 31)), kFace)) << describe(pixel(telm(42, 31)));
}

TEST_F(PanelViewTest, WildElementValuesStillDraw) {
    ship_pictures();
    start();
    panel::ElementHeader* needle = host_->gauge("TELM")->elements_list[0]->next_element[0]->next_element[0];
    auto* text = panel::as<panel::ElementString>(needle->next_element[0]);
    auto* slider = panel::as<panel::ElementSlider>(text->header.next_element[0]);
    auto* icon = panel::as<panel::ElementIcon>(slider->header.next_element[0]);
    auto* drum = panel::as<panel::ElementMoving>(icon->header.next_element[0]);
    auto* sprite = panel::as<panel::ElementSprite>(drum->header.next_element[0]);
    ASSERT_EQ(sprite->header.element_type, panel::kElementSprite);
    const double wild[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300};
    for (double v : wild) {
        slider->scale_y = v;
        sprite->texture_scale_x = v;
        sprite->scale_angle = v;
        text->height = std::numeric_limits<std::int32_t>::max();
        text->width = std::numeric_limits<std::int32_t>::max();
        host_->variables().set(783, 1);
        host_->variables().set(80, 1);
        host_->run_frames(1);
        EXPECT_TRUE(near(pixel(telm(15, 50)), kFace)) << v;  // left of the (now huge) string box
    }
}

// Sprites move and turn their texture under a window that stays put: a
// positive angle turns the picture seen counterclockwise (a card turned by
// the heading reads it at the top; a ball turned by minus the bank leans as
// the horizon does), a positive offset moves it up.
TEST_F(PanelViewTest, SpriteTurnsCounterclockwiseAndMovesAgainstItsOffset) {
    ship_pictures();
    // 1070, a 40 x 40 card at 10,10: blue with a red mark at the top middle.
    QImage card(40, 40, QImage::Format_RGB32);
    card.fill(QColor(0, 0, 255));
    for (int y = 2; y < 10; ++y)
        for (int x = 16; x < 24; ++x) card.setPixelColor(x, y, QColor(255, 0, 0));
    ASSERT_TRUE(card.save(QString::fromStdString((dir_ / "BITMAP" / "1070.bmp").string()), "BMP"));
    start();
    auto* sprite = panel::as<panel::ElementSprite>(host_->gauge("TELM")->elements_list[0]->next_element[0]->next_element[0]
                                                       ->next_element[0]->next_element[0]->next_element[0]->next_element[0]
                                                       ->next_element[0]);
    ASSERT_EQ(sprite->header.element_type, panel::kElementSprite);
    sprite->texture_center = {20, 20};
    sprite->texture_scale_x = sprite->texture_scale_y = 1.0;
    sprite->scale_angle = -1.0;  // turned by minus variable 80
    sprite->source_var_y.id = 783;
    sprite->scale_y = 1.0;
    const auto red = [&](double gx, double gy) {
        const QColor c = pixel(telm(gx, gy));
        return c.red() > 180 && c.blue() < 80;
    };
    struct Case {
        double var80, offset;
        QPointF mark;  // gauge pixels
    } cases[] = {
        {0, 0, {30, 16}},     // upright: the mark at the top
        {-90, 0, {16, 30}},   // +90: turned counterclockwise, the mark at the left
        {90, 0, {44, 30}},    // -90: the mark at the right
        {0, 6, {30, 10.5}},   // offset 6: the texture's lower part shows, the mark moves up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bank " << c.var80 << " offset " << c.offset);
        host_->variables().set(80, c.var80);
        host_->variables().set(783, c.offset);
        host_->run_frames(1);
        EXPECT_TRUE(red(c.mark.x(), c.mark.y())) << describe(pixel(telm(c.mark.x(), c.mark.y())));
        // Nowhere else on the card's rim.
        for (QPointF other : {QPointF(30, 14), QPointF(16, 30), QPointF(44, 30), QPointF(30, 46)}) {
            if (std::hypot(other.x() - c.mark.x(), other.y() - c.mark.y()) > 6) {
                EXPECT_FALSE(red(other.x(), other.y())) << other.x() << "," << other.y();
            }
        }
    }
}

TEST(DrumCells, RangeGivesTheCellCount) {
    EXPECT_EQ(drum_cells(0, 10), 11);
    EXPECT_EQ(drum_cells(0, 100), 101);
    EXPECT_EQ(drum_cells(0, 1000), 11);  // too many to draw: a plain strip
    EXPECT_EQ(drum_cells(0, 2.5), 11);
    EXPECT_EQ(drum_cells(5, 6), 2);
}

TEST_F(PanelViewTest, SurfaceShowsOnlyWhatTheModuleHandedOver) {
    ship_pictures();
    start();
    // TELM's surface element starts hidden alone; show it for this test.
    panel::ElementHeader* surface = host_->gauge("TELM")->elements_list[0]->next_element[0];
    ASSERT_TRUE(surface->image_flags & panel::image::kCreateSurface);
    surface->image_flags &= ~panel::image::kHideSelf;
    ASSERT_NE(surface->image_data.dc, nullptr);
    auto paint = [&](std::uint32_t argb) { gfx::canvas_for_dc(surface->image_data.dc)->clear(argb); };
    auto handed_over = [&] {
        for (const auto& rec : *host_->evaluated("TELM"))
            if (rec.element == surface) return rec.surface_updated;
        return false;
    };
    const QPoint spot = telm(100, 40);

    // The module hands its surface over every second frame.
    host_->run_frames(1);
    if (handed_over()) host_->run_frames(1);
    ASSERT_FALSE(handed_over());
    EXPECT_TRUE(near(pixel(spot), kFace)) << "nothing handed over yet: " << describe(pixel(spot));

    paint(0xFFFF0000);
    host_->run_frames(1);
    ASSERT_TRUE(handed_over());
    EXPECT_TRUE(near(pixel(spot), QColor(255, 0, 0))) << describe(pixel(spot));

    paint(0xFF0000FF);  // drawn, but kept back by the module this frame
    host_->run_frames(1);
    ASSERT_FALSE(handed_over());
    EXPECT_TRUE(near(pixel(spot), QColor(255, 0, 0))) << describe(pixel(spot));
    host_->run_frames(1);
    EXPECT_TRUE(near(pixel(spot), QColor(0, 0, 255))) << describe(pixel(spot));
}

TEST_F(PanelViewTest, MouseTooltipAndCursorThroughTheWindow) {
    ship_pictures();
    start();
    host_->variables().set(kAltitude, 250);
    host_->run_frames(1);

    // The knob (gauge 10,10 20x20): hand cursor, the gauge area's tooltip.
    // Mouse functions get the point in the hot spot in placement pixels.
    const QPoint knob = telm(15, 15);
    const PointInfo info = view_->at(0, knob.x(), knob.y());
    EXPECT_EQ(info.cursor, CursorLook::hand);
    EXPECT_EQ(info.tooltip, "Altitude: 250ft");
    const QPoint trim = telm(46, 46);
    EXPECT_EQ(view_->at(0, trim.x(), trim.y()).cursor, CursorLook::down_arrow);
    EXPECT_EQ(view_->at(0, trim.x(), trim.y()).tooltip, "Inner INNER 0.0");
    EXPECT_EQ(view_->at(0, 5, 5).tooltip, "");  // no gauge there

    ASSERT_TRUE(view_->press(0, knob.x(), knob.y(), panel::mouse::kLeftSingle));
    view_->release();
    EXPECT_THAT(env("TESTMOD_MOUSE"), HasSubstr("knob:20000000@10,10;"));

    // The lever takes left drags: the pressed gauge gets the moves.
    ::unsetenv("TESTMOD_MOUSE");
    const QPoint lever = telm(105, 10);
    ASSERT_TRUE(view_->press(0, lever.x(), lever.y(), panel::mouse::kLeftSingle));
    const QPoint further = telm(108, 40);
    view_->move(further.x(), further.y());
    view_->release();
    EXPECT_FALSE(host_->held());
    EXPECT_THAT(env("TESTMOD_MOUSE"), HasSubstr("lever:00800000@16,80;"));

    EXPECT_FALSE(view_->press(0, 5, 5, panel::mouse::kLeftSingle));
    EXPECT_FALSE(view_->press(21, 5, 5, panel::mouse::kLeftSingle));  // closed window
}

TEST(CursorLooks, KindsMapToLooks) {
    const std::pair<std::int32_t, CursorLook> cases[] = {
        {panel::kCursorNone, CursorLook::arrow},       {panel::kCursorNormal, CursorLook::arrow},
        {panel::kCursorUpArrow, CursorLook::up_arrow}, {panel::kCursorDownArrow, CursorLook::down_arrow},
        {panel::kCursorHand, CursorLook::hand},        {panel::kCursorGrab, CursorLook::grab},
        {99, CursorLook::arrow},
    };
    for (const auto& [kind, look] : cases) EXPECT_EQ(cursor_look(kind), look) << kind;
}

TEST_F(PanelViewTest, WidgetPassesClicksAtItsOwnScaleAndShowsCursorAndTooltip) {
    ship_pictures();
    start();
    host_->run_frames(1);
    PanelWindow window(*view_, 0);
    window.resize(512, 384);  // half the configured size
    const QPoint knob = telm(15, 15);
    EXPECT_EQ(window.to_window(QPointF(knob.x() / 2.0, knob.y() / 2.0)), knob);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(knob.x() / 2.0, knob.y() / 2.0), QPointF(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(knob.x() / 2.0, knob.y() / 2.0), QPointF(), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    EXPECT_THAT(env("TESTMOD_MOUSE"), HasSubstr("knob:20000000@10,10;"));
    EXPECT_FALSE(host_->held());

    // Hovering: the hot spot's cursor and the area's tooltip.
    const QPointF over_knob(knob.x() / 2.0, knob.y() / 2.0);
    QMouseEvent hover(QEvent::MouseMove, over_knob, window.mapToGlobal(over_knob), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &hover);
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);
    window.show();
    QHelpEvent help(QEvent::ToolTip, over_knob.toPoint(), window.mapToGlobal(over_knob.toPoint()));
    QApplication::sendEvent(&window, &help);
    EXPECT_EQ(QToolTip::text().toStdString(), "Altitude: 0ft");
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), window.mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &away);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);

    // The keyboard: the select mode's keys choose the radio groups; other
    // keys pass on.
    const auto key = [&window](int code, const QString& text) {
        QKeyEvent press_key(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(&window, &press_key);
        return press_key.isAccepted();
    };
    EXPECT_TRUE(key(Qt::Key_T, "t"));
    EXPECT_TRUE(key(Qt::Key_3, "3"));
    EXPECT_EQ(host_->elements().select(), 12);
    EXPECT_FALSE(key(Qt::Key_Q, "q"));
    EXPECT_TRUE(key(Qt::Key_Escape, "\x1b"));
    EXPECT_EQ(host_->elements().select(), 0);
}

TEST_F(PanelViewTest, WindowLoopShowsOpenWindowsRunsFramesAndEndsWhenTheUserClosesThem) {
    PanelViewSession session(SIMHOST_TEST_MODULE, parse_panel_config(testing::kStandardPanel));
    HostOptions o;
    o.module = SIMHOST_TEST_MODULE;
    o.panel = parse_panel_config(testing::kStandardPanel);
    session.prepare(o);
    Host host(std::move(o));
    session.attach(host);
    ASSERT_TRUE(host.start()) << host.error();

    // The user closes the windows once a few frames have run (a loaded machine may take a while for the first).
    std::vector<std::string> shown;
    QTimer user;
    QElapsedTimer since;
    since.start();
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (host.frame_count() < 3 && since.elapsed() < 20000) return;
        user.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                shown.push_back(w->windowTitle().toStdString());
                w->close();
            }
    });
    user.start(20);
    EXPECT_EQ(session.run_windows(), 0);
    EXPECT_THAT(shown, ::testing::ElementsAre("Main Panel"));  // window 21 starts closed
    EXPECT_GT(host.frame_count(), 1u);
    EXPECT_EQ(host.window_open(0), false);  // the user closed it
    host.stop();
}

// ---------------------------------------------------------------- program

std::pair<int, std::string> run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {-1, out};
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(PanelViewTest, ProgramWritesScreenshotsAfterTheScenario) {
    std::ofstream(dir_ / "panel.cfg") << testing::kStandardPanel;
    std::ofstream(dir_ / "flight.txt") << "set altitude 100\nframes 3\n";
    const auto shots = dir_ / "shots";
    auto [status, out] = run(std::string("QT_QPA_PLATFORM=offscreen ") + SIMHOST_PROGRAM + " --module " + SIMHOST_TEST_MODULE +
                             " --panel " + (dir_ / "panel.cfg").string() + " --scenario " + (dir_ / "flight.txt").string() +
                             " --screenshot " + shots.string() + " 2>&1");
    EXPECT_EQ(status, 0) << out;
    EXPECT_THAT(out, HasSubstr("window-0.png"));
    QImage shot;
    ASSERT_TRUE(shot.load(QString::fromStdString((shots / "window-0.png").string()))) << out;
    // The module ships no pictures here: the stand-in needle points right.
    EXPECT_GT(shot.pixelColor(telm(80, 50)).red(), 180) << describe(shot.pixelColor(telm(80, 50)));
    EXPECT_FALSE(std::filesystem::exists(shots / "window-21.png"));

    // An output folder that cannot be made is refused before anything
    // runs, with the reason (exit 2, as every refused option value).
    std::ofstream(dir_ / "file") << "x";
    auto [bad, bad_out] = run(std::string("QT_QPA_PLATFORM=offscreen ") + SIMHOST_PROGRAM + " --module " + SIMHOST_TEST_MODULE +
                              " --panel " + (dir_ / "panel.cfg").string() + " --scenario " + (dir_ / "flight.txt").string() +
                              " --screenshot " + (dir_ / "file" / "sub").string() + " 2>&1");
    EXPECT_EQ(bad, 2) << bad_out;
    EXPECT_THAT(bad_out, HasSubstr("--screenshot \"" + (dir_ / "file" / "sub").string() + "\" lies in " +
                                   (dir_ / "file").string() + ", which is a regular file, not a folder"));
    EXPECT_THAT(bad_out, Not(HasSubstr("window-0.png")));
}

}  // namespace
}  // namespace simhost
