// The control stand under the hand: simhost with the built module on the
// shipped 72-500 panel on an X server of the test's own, the levers worked
// with real X input events (XTest) as a pilot works them on the stand's
// picture.  Each lever is found on the screen by its grip (the white band
// across it), taken hold of at the top, middle or foot of its handle and
// dragged to each mark of its quadrant from each other: a press alone must
// leave it where it stands, and the drag must carry it as far as the hand
// moved (a pixel of the hand is 20479 / 540 key units of a power lever's
// travel, 20479 / 380 of a condition lever's), so that it ends on the mark.
// The notches take the right button; the flap lever steps from gate to gate
// with a click on its upper or lower half.

#include <QImage>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "simhost/tests/x_desktop.h"

namespace {

using namespace xdesk;

constexpr std::uint32_t kStandIdent = 21;
constexpr double kStandScale = 911.0 / 867.0;  // CSTD's placement over its design width

// A lever of the stand: the middle of its hot spot across, its grip's
// centre (design pixels of CSTD) for a lever value and the grip's travel
// for the whole of the lever's, the row of its white band above the grip's
// centre, the hand's travel (window pixels) for the whole of the lever's
// travel, and the grip's half height (window pixels).
struct LeverLook {
    const char* name;
    double x;
    double (*grip_y)(double value);
    double grip_per_travel;
    double band_above_centre;
    double hand_per_travel;
    double half_grip;
};

double power_grip(double v) { return 461 + 93 - 366.2463918 * v; }
double condition_grip(double v) { return 428 + 45 - 328.0 * v; }
// CSTD's background is drawn 864 rows high in the shipped window: the scale
// the gauge turns pointer rows into lever travel with is 1.
constexpr double kPowerHand = 540.0 * 16383.0 / 20479.0, kConditionHand = 380.0 * 16383.0 / 20479.0;

constexpr LeverLook kPower1{"power lever 1", 241, power_grip, 366.2463918, 5, kPowerHand, 26};
constexpr LeverLook kPower2{"power lever 2", 401.5, power_grip, 366.2463918, 5, kPowerHand, 26};
constexpr LeverLook kCondition1{"condition lever 1", 524, condition_grip, 328.0, 4, kConditionHand, 21};
constexpr LeverLook kCondition2{"condition lever 2", 649, condition_grip, 328.0, 4, kConditionHand, 21};

// The quadrants' marks as the stand's picture has them.  The power levers'
// lowest mark (REV) is the foot of their travel; a condition lever's drag
// ends short of FTR (the fuel shut-off and feather button puts it there).
struct Mark {
    const char* legend;
    double value;
};
const std::vector<Mark> kPowerMarks = {{"REV", -1479.0 / 16383}, {"GI", 0}, {"FI", 0.1}, {"NOTCH", 0.77}, {"RAMP", 0.9}};
const std::vector<Mark> kConditionMarks = {{"the foot of the drag", -3190.0 / 16383}, {"AUTO", 0.3}, {"100 OVRD", 1.0}};

// How near the grip must be: a pixel for the pointer's whole rows, one for
// the lever's whole key units, one for the picture's smoothing.
constexpr double kOnMark = 3;

class LeversWindow : public xdesk::DesktopTest {
protected:
    LeversWindow() : DesktopTest("levers") {}

    void SetUp() override {
        DesktopTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(x_.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
        d_ = x_.display();
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(d_, &event, &error, &major, &minor));
        // Powered, the engines at ground idle, the condition levers in the
        // AUTO notch (the 72-500's start).
        start_simhost(x_, {"--model"});
        ASSERT_TRUE(simhost_->started());
        const auto& main = map_.config.windows.front();
        ASSERT_TRUE(wait_for([&] { return shown(d_, main.title).has_value() || simhost_->wait(0); }, 40000))
            << "simhost ended before showing \"" << main.title << "\"";
        // The control stand from its hot spot on the main panel.
        const auto* stand = map_.window(kStandIdent);
        ASSERT_TRUE(stand);
        title_ = stand->title;
        click_gauge(d_, "MPNL", 649, 830);
        ASSERT_TRUE(wait_for([&] { return shown(d_, title_).has_value(); }, 15000)) << title_;
        // Drawn once the frames have run.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    // A CSTD design point on the screen.
    QPointF on_screen(double gx, double gy) {
        const auto w = shown(d_, title_);
        if (!w) return {};
        const auto [ident, p] = map_.at("CSTD", 0, 0);
        (void)ident;
        return {w->x + p.x() + gx * kStandScale, w->y + p.y() + gy * kStandScale};
    }

    // The screen row of a lever's grip centre: the row whose white band runs
    // 15 design pixels either side of the lever's middle, searched over the
    // lever's travel; nullopt when no grip shows there.
    std::optional<double> grip_row(const LeverLook& lever) {
        const QImage img = screen(d_);
        const QPointF top = on_screen(lever.x, 60), bottom = on_screen(lever.x, 640);
        const int half = static_cast<int>(15 * kStandScale);
        for (int y = static_cast<int>(top.y()); y < static_cast<int>(bottom.y()); ++y) {
            bool band = true;
            for (int x = static_cast<int>(top.x()) - half; band && x <= static_cast<int>(top.x()) + half; ++x)
                band = img.valid(x, y) && img.pixelColor(x, y).lightness() > 190;
            if (band) return y + 1 + lever.band_above_centre * kStandScale;
        }
        return std::nullopt;
    }

    void press_at(QPointF p, unsigned button = 1) {
        XTestFakeMotionEvent(d_, DefaultScreen(d_), static_cast<int>(std::lround(p.x())),
                             static_cast<int>(std::lround(p.y())), CurrentTime);
        XTestFakeButtonEvent(d_, button, True, 40);
        XFlush(d_);
    }
    // The pointer carried to a row in steps, as a hand moves it, and let go.
    void drag_to(QPointF from, double to_y) {
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const double y = from.y() + (to_y - from.y()) * i / steps;
            XTestFakeMotionEvent(d_, DefaultScreen(d_), static_cast<int>(std::lround(from.x())),
                                 static_cast<int>(std::lround(y)), 20);
        }
        XTestFakeButtonEvent(d_, 1, False, 60);
        XFlush(d_);
    }
    void right_click(QPointF p) {
        press_at(p, 3);
        XTestFakeButtonEvent(d_, 3, False, 60);
        XFlush(d_);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // Waits (the machine may be busy) until the lever's grip shows within
    // `tolerance` of a row; the row it shows at last.
    std::optional<double> grip_near(const LeverLook& lever, double row, double tolerance, int ms = 10000) {
        std::optional<double> at;
        wait_for([&] {
            at = grip_row(lever);
            return at && std::abs(*at - row) <= tolerance;
        }, ms);
        return at;
    }

    // Takes hold of the lever `grab` window pixels below its grip's centre
    // (negative: above), holds still long enough for several frames, and
    // drags it as far as the hand must move for the mark.  The grip must
    // stay put under the still hand and end on the mark.
    void drag_lever(const LeverLook& lever, double grab, double from_value, const Mark& to) {
        SCOPED_TRACE(std::string(lever.name) + " to " + to.legend);
        const double from_row = on_screen(lever.x, lever.grip_y(from_value)).y();
        const auto before = grip_near(lever, from_row, kOnMark);
        ASSERT_TRUE(before && std::abs(*before - from_row) <= kOnMark)
            << "the grip is not at its mark to start with (row " << from_row << "): row " << before.value_or(-1);
        const QPointF hand(on_screen(lever.x, 0).x(), *before + grab);
        press_at(hand);
        // The frames run every 50 ms: a jump would show within a few.
        for (int look = 0; look < 6; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto held = grip_row(lever);
            ASSERT_TRUE(held && std::abs(*held - *before) <= 1.5)
                << "taken hold of " << grab << " px from its centre (row " << *before
                << "), the lever moved under the still hand to row " << held.value_or(-1);
        }
        // As far as the hand must move for the grip to go from where it is
        // seen to the mark.
        const double mark = on_screen(lever.x, lever.grip_y(to.value)).y();
        const double hand_to = hand.y() + (mark - *before) * hand_per_grip(lever);
        drag_to(hand, hand_to);
        const auto after = grip_near(lever, mark, kOnMark);
        EXPECT_TRUE(after && std::abs(*after - mark) <= kOnMark)
            << "dragged " << hand.y() - hand_to << " px from row " << *before << " to the mark's row " << mark
            << ": the grip is at row " << after.value_or(-1);
    }

    // The hand's pixels for a pixel of the grip on the screen.
    static double hand_per_grip(const LeverLook& lever) {
        return lever.hand_per_travel / (lever.grip_per_travel * kStandScale);
    }

    // Every mark reached from every other, the lever taken hold of at the
    // top, middle and foot of its handle in turn; it ends at the start.
    void every_mark_from_every_other(const LeverLook& lever, const std::vector<Mark>& marks, std::size_t start) {
        const double grabs[] = {-(lever.half_grip - 8), 0, lever.half_grip - 8};
        std::size_t at = start, turn = 0;
        for (std::size_t step = 1; step < marks.size(); ++step)
            for (std::size_t i = 0; i < marks.size(); ++i) {
                const std::size_t to = (at + step) % marks.size();
                if (to == at) continue;
                drag_lever(lever, grabs[turn++ % 3], marks[at].value, marks[to]);
                if (HasFatalFailure()) return;
                at = to;
            }
    }

    XServer x_;
    Display* d_ = nullptr;
    std::string title_;
};

// Each power lever from ground idle (the start) to every mark of its
// quadrant from every other; then into the notch with a right click (the
// lever drawn at the notch itself), held there against a drag, and out of
// it again.
TEST_F(LeversWindow, PowerLeversMoveOnlyWithTheHandToEveryMark) {
    if (HasFatalFailure()) return;
    for (const LeverLook& lever : {kPower1, kPower2}) {
        SCOPED_TRACE(lever.name);
        every_mark_from_every_other(lever, kPowerMarks, 1);
        if (HasFatalFailure()) return;
    }
    const LeverLook& lever = kPower1;
    drag_lever(lever, 0, 0.0, {"0.7, within the notch's reach", 0.7});
    const double notch_row = on_screen(lever.x, power_grip(0.77)).y();
    right_click(QPointF(on_screen(lever.x, 0).x(), notch_row));
    const auto held = grip_near(lever, notch_row, 2);
    EXPECT_TRUE(held && std::abs(*held - notch_row) <= 2)
        << "a right click at 0.7 holds the lever in its notch (row " << notch_row << "), not at row " << held.value_or(-1);
    // A drag leaves a notched lever where it is.
    press_at(QPointF(on_screen(lever.x, 0).x(), notch_row));
    drag_to(QPointF(on_screen(lever.x, 0).x(), notch_row), notch_row + 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto kept = grip_row(lever);
    EXPECT_TRUE(kept && std::abs(*kept - notch_row) <= 2) << "the notched lever followed a drag to row "
                                                          << kept.value_or(-1);
    // Out of the notch (the lever set at 12750 of 16383) and down to ground idle.
    right_click(QPointF(on_screen(lever.x, 0).x(), notch_row));
    drag_lever(lever, 10, 12750.0 / 16383, kPowerMarks[1]);
}

// The area between the two power levers takes both: from ground idle both
// grips go to the notch's mark and back, the still hand moving neither.
TEST_F(LeversWindow, BothPowerLeversTogetherFromBetweenThem) {
    if (HasFatalFailure()) return;
    const double between = 321;
    double from = 0;
    for (const Mark& to : {kPowerMarks[3], kPowerMarks[4], kPowerMarks[1], kPowerMarks[0]}) {
        SCOPED_TRACE(to.legend);
        const double from_row = on_screen(kPower1.x, power_grip(from)).y();
        const auto g1 = grip_near(kPower1, from_row, kOnMark);
        ASSERT_TRUE(g1 && std::abs(*g1 - from_row) <= kOnMark) << "power lever 1 at row " << g1.value_or(-1);
        const QPointF hand(on_screen(between, 0).x(), *g1 + 12);
        press_at(hand);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const LeverLook& lever : {kPower1, kPower2}) {
            const auto row = grip_row(lever);
            EXPECT_TRUE(row && std::abs(*row - *g1) <= 1.5) << lever.name << " moved under the still hand to row "
                                                            << row.value_or(-1);
        }
        const double mark = on_screen(kPower1.x, power_grip(to.value)).y();
        drag_to(hand, hand.y() + (mark - *g1) * hand_per_grip(kPower1));
        for (const LeverLook& lever : {kPower1, kPower2}) {
            const auto row = grip_near(lever, mark, kOnMark);
            EXPECT_TRUE(row && std::abs(*row - mark) <= kOnMark)
                << lever.name << " at row " << row.value_or(-1) << ", the mark at " << mark;
        }
        from = to.value;
    }
}

// The condition levers start in the AUTO notch, where a drag leaves them: a
// right click takes each out (set at 4500 of 16383), and then it goes to
// every mark of its drag from every other; at AUTO a right click holds it
// again.
TEST_F(LeversWindow, ConditionLeversMoveOnlyWithTheHandToEveryMark) {
    if (HasFatalFailure()) return;
    for (const LeverLook& lever : {kCondition1, kCondition2}) {
        SCOPED_TRACE(lever.name);
        const double auto_row = on_screen(lever.x, condition_grip(0.3)).y();
        const auto start = grip_near(lever, auto_row, 2);
        ASSERT_TRUE(start && std::abs(*start - auto_row) <= 2) << "the start's lever stands in its AUTO notch";
        // Held in the notch, a drag toward 100 OVRD leaves it.
        press_at(QPointF(on_screen(lever.x, 0).x(), *start));
        drag_to(QPointF(on_screen(lever.x, 0).x(), *start), *start - 120);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const auto kept = grip_row(lever);
        EXPECT_TRUE(kept && std::abs(*kept - auto_row) <= 2) << "the notched lever followed a drag to row "
                                                             << kept.value_or(-1);
        right_click(QPointF(on_screen(lever.x, 0).x(), *start));
        drag_lever(lever, 0, 4500.0 / 16383, kConditionMarks[1]);
        if (HasFatalFailure()) return;
        every_mark_from_every_other(lever, kConditionMarks, 1);
        if (HasFatalFailure()) return;
        right_click(QPointF(on_screen(lever.x, 0).x(), auto_row));
        const auto held = grip_near(lever, auto_row, 2);
        EXPECT_TRUE(held && std::abs(*held - auto_row) <= 2)
            << "a right click at the AUTO legend holds the lever in its notch (row " << auto_row << "), not at row "
            << held.value_or(-1);
    }
}

// The flap lever steps a gate with each click on its upper half (up) or its
// lower half (down), and is drawn at the gate's mark: every gate from every
// other.
TEST_F(LeversWindow, FlapLeverStepsToEveryGate) {
    if (HasFatalFailure()) return;
    const double gates[] = {0, 0.5, 1.0};  // 0, 15, 30 of the 72-500
    const auto flap_row = [&](double travel) { return on_screen(779, 166 + 20 + 300 * travel).y(); };
    // The share of light pixels of the handle's body (its four dark grooves
    // between) across the slot at a row.
    const auto handle_at = [&](const QImage& img, double row) {
        const QPointF c = on_screen(779, 0);
        return share(img, static_cast<int>(c.x()) - 42, static_cast<int>(row) - 12, 84, 24,
                     [](QColor q) { return q.lightness() > 150; });
    };
    const auto shows_at = [&](std::size_t gate) {
        return wait_for([&] {
            const QImage img = screen(d_);
            for (std::size_t g = 0; g < 3; ++g)
                if ((handle_at(img, flap_row(gates[g])) > 0.4) != (g == gate)) return false;
            return true;
        }, 10000);
    };
    ASSERT_TRUE(shows_at(0)) << "the flap lever does not stand at 0 to start with";
    std::size_t at = 0;
    for (const std::size_t to : {1u, 2u, 1u, 0u, 2u, 0u}) {
        while (at != to) {
            const bool down = to > at;
            const QPointF spot = on_screen(779, down ? 166 + 225 : 166 + 75);
            press_at(spot);
            XTestFakeButtonEvent(d_, 1, False, 60);
            XFlush(d_);
            at += down ? 1 : -1;
            EXPECT_TRUE(shows_at(at)) << "a click on the " << (down ? "lower" : "upper") << " half: the handle is not at gate "
                                      << at;
            if (HasFailure()) return;
        }
    }
}

}  // namespace
