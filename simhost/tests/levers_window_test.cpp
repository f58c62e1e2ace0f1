// The control stand under the hand: simhost with the built module on the
// shipped 72-500 panel on an X server of the test's own, the levers worked
// with real X input events (XTest) as a pilot works them on the stand's
// picture.  Each lever is found on the screen by its grip (the white band
// across it), taken hold of at the top, middle or foot of its handle and
// dragged to the ends of its travel and back: a press alone must leave it
// where it stands, and the grip must stay under the pointer, a pixel for a
// pixel, half way and at the end, where a power lever stands at full
// reverse or full power.  Cold and dark, the fuel shut-off button puts a
// condition lever at FTR, where the whole of its handle takes it.  The
// notches take the right button; the flap lever steps from gate to gate
// with a click on its upper or lower half; the parking brake is taken by its
// red handle at PARK and at the top of its slot.  (Every detent to every end at
// every scale is the unit tests' and the host test's, levers_host_test.)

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
// centre (design pixels of CSTD) for a lever value, the row of its white
// band above the grip's centre, and the grip's half height (window pixels).
struct LeverLook {
    const char* name;
    double x;
    double (*grip_y)(double value);
    double band_above_centre;
    double half_grip;
};

double power_grip(double v) { return 461 + 93 - 366.2463918 * v; }
double condition_grip(double v) { return 428 + 45 - 328.0 * v; }

constexpr LeverLook kPower1{"power lever 1", 241, power_grip, 5, 26};
constexpr LeverLook kPower2{"power lever 2", 401.5, power_grip, 5, 26};
constexpr LeverLook kCondition1{"condition lever 1", 524, condition_grip, 4, 21};
constexpr LeverLook kCondition2{"condition lever 2", 649, condition_grip, 4, 21};

// The quadrants' marks as the stand's picture has them, and the ends of the
// levers' travel: a power lever from full reverse (REV) to full power; a
// condition lever's drag from its foot a little above FTR (the fuel shut-off
// and feather button puts it at FTR) to 100 OVRD.
struct Mark {
    const char* legend;
    double value;
};
constexpr Mark kReverse{"REV, full reverse", -0.25}, kGroundIdle{"GI", 0}, kNotch{"NOTCH", 0.77},
    kFullPower{"full power", 1.0};
constexpr Mark kFoot{"the foot of the drag", -3190.0 / 16383}, kAuto{"AUTO", 0.3}, kOverride{"100 OVRD", 1.0},
    kFeather{"FTR", -0.25};
// Fuel shut-off: the lever drawn 131.2 design pixels below its 0.
constexpr double kShutOffGrip = 428 + 45 + 131.2;

// How near the grip must be to the pointer's row (less the place it was
// taken at) or to its mark: a pixel for the pointer's whole rows, one for
// the picture's smoothing.
constexpr double kOnMark = 2;

class LeversWindow : public xdesk::DesktopTest {
protected:
    LeversWindow() : DesktopTest("levers") {}
    explicit LeversWindow(std::vector<std::string> start) : DesktopTest("levers"), start_(std::move(start)) {}

    void SetUp() override {
        DesktopTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(x_.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
        d_ = x_.display();
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(d_, &event, &error, &major, &minor));
        // Powered, the engines at ground idle, the condition levers in the
        // AUTO notch (the 72-500's start), unless the test starts otherwise.
        start_simhost(x_, start_);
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
        const QPointF top = on_screen(lever.x, 60), bottom = on_screen(lever.x, 700);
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
    // A grip taken `grab` pixels below its centre (negative: above) is
    // under the pointer, within a few pixels, half way (and on its mark at
    // the end, which the callers look at).
    void drag_to(QPointF from, double to_y, std::optional<double> grab = std::nullopt,
                 const LeverLook* lever = nullptr) {
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const double y = from.y() + (to_y - from.y()) * i / steps;
            XTestFakeMotionEvent(d_, DefaultScreen(d_), static_cast<int>(std::lround(from.x())),
                                 static_cast<int>(std::lround(y)), 20);
            XFlush(d_);
            if (!grab || !lever || i != steps / 2) continue;
            const double under = std::lround(y) - *grab;
            const auto at = grip_near(*lever, under, kOnMark);
            EXPECT_TRUE(at && std::abs(*at - under) <= kOnMark)
                << "half way the pointer is on row " << std::lround(y) << " and the grip's centre should be at row "
                << under << ": it is at row " << at.value_or(-1);
        }
        XTestFakeButtonEvent(d_, 1, False, 60);
        park();
    }

    void right_click(QPointF p) {
        press_at(p, 3);
        XTestFakeButtonEvent(d_, 3, False, 60);
        park();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // The hand let go rests between the power and the condition levers,
    // where no hot spot is: no tooltip comes up under the next press while
    // the test looks at the levers.
    void park() {
        const QPointF rest = on_screen(458, 300);
        XTestFakeMotionEvent(d_, DefaultScreen(d_), static_cast<int>(std::lround(rest.x())),
                             static_cast<int>(std::lround(rest.y())), 30);
        XFlush(d_);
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
    // (negative: above) and holds still for several frames: the grip must
    // stay put under the still hand.  The hand's place, or nullopt on a
    // failure.
    std::optional<QPointF> take_hold(const LeverLook& lever, double grab, double from_value) {
        const double from_row = on_screen(lever.x, lever.grip_y(from_value)).y();
        const auto before = grip_near(lever, from_row, kOnMark);
        if (!before || std::abs(*before - from_row) > kOnMark) {
            ADD_FAILURE() << "the grip is not at its mark to start with (row " << from_row << "): row "
                          << before.value_or(-1);
            return std::nullopt;
        }
        const QPointF hand(on_screen(lever.x, 0).x(), *before + grab);
        press_at(hand);
        // The frames run every 50 ms: a jump would show within a few.
        for (int look = 0; look < 6; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto held = grip_row(lever);
            if (!held || std::abs(*held - *before) > 1.5) {
                ADD_FAILURE() << "taken hold of " << grab << " px from its centre (row " << *before
                              << "), the lever moved under the still hand to row " << held.value_or(-1);
                XTestFakeButtonEvent(d_, 1, False, 0);
                XFlush(d_);
                return std::nullopt;
            }
        }
        return QPointF(hand.x(), *before + grab);
    }

    // Takes hold of the lever (take_hold) and drags it as far as the mark
    // lies from where the grip was seen, the grip under the pointer all the
    // way and on the mark at the end.
    void drag_lever(const LeverLook& lever, double grab, double from_value, const Mark& to) {
        SCOPED_TRACE(std::string(lever.name) + " to " + to.legend + ", taken " + std::to_string(grab) +
                     " px below the grip's centre");
        const auto hand = take_hold(lever, grab, from_value);
        if (!hand) return;
        const double mark = on_screen(lever.x, lever.grip_y(to.value)).y();
        const double seen = hand->y() - grab;
        drag_to(*hand, hand->y() + (mark - seen), grab, &lever);
        const auto after = grip_near(lever, mark, kOnMark);
        EXPECT_TRUE(after && std::abs(*after - mark) <= kOnMark)
            << "dragged " << mark - seen << " px from row " << seen << " to the mark's row " << mark
            << ": the grip is at row " << after.value_or(-1);
    }

    // The lever from `from` along `legs` (each: where the hand takes the
    // grip, -1 its top, 0 its middle, 1 its foot; and the mark), stopping at
    // the first failure.
    void travel(const LeverLook& lever, Mark from, std::initializer_list<std::pair<int, Mark>> legs) {
        for (const auto& [along, to] : legs) {
            drag_lever(lever, along * (lever.half_grip - 4), from.value, to);
            if (HasFailure()) return;
            from = to;
        }
    }

    XServer x_;
    Display* d_ = nullptr;
    std::string title_;
    std::vector<std::string> start_{"--model"};
};

// Each power lever from ground idle (the start) down to full reverse taken
// by the foot of its grip, up to full power by its top, and back to ground
// idle by its middle; then into the notch with a right click (the lever
// drawn at the notch itself), held there against a drag, and out of it
// again.
TEST_F(LeversWindow, PowerLeversFollowTheHandToFullReverseAndFullPower) {
    if (HasFatalFailure()) return;
    for (const LeverLook& lever : {kPower1, kPower2}) {
        SCOPED_TRACE(lever.name);
        travel(lever, kGroundIdle, {{1, kReverse}, {-1, kFullPower}, {0, kGroundIdle}});
        if (HasFailure()) return;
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
    drag_lever(lever, 10, 12750.0 / 16384, kGroundIdle);
}

// The area between the two power levers takes both: from ground idle both
// grips go to the notch's mark, full reverse and back, the still hand moving
// neither and both under the pointer all the way.
TEST_F(LeversWindow, BothPowerLeversTogetherFromBetweenThem) {
    if (HasFatalFailure()) return;
    const double between = 321;
    double from = 0;
    for (const Mark& to : {kNotch, kReverse, kGroundIdle}) {
        SCOPED_TRACE(to.legend);
        const double from_row = on_screen(kPower1.x, power_grip(from)).y();
        const auto g1 = grip_near(kPower1, from_row, kOnMark);
        ASSERT_TRUE(g1 && std::abs(*g1 - from_row) <= kOnMark) << "power lever 1 at row " << g1.value_or(-1);
        const QPointF hand(on_screen(between, 0).x(), *g1 + 12);
        press_at(hand);
        for (int look = 0; look < 6; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const LeverLook& lever : {kPower1, kPower2}) {
                const auto row = grip_row(lever);
                ASSERT_TRUE(row && std::abs(*row - *g1) <= 1.5)
                    << lever.name << " moved under the still hand to row " << row.value_or(-1);
            }
        }
        const double mark = on_screen(kPower1.x, power_grip(to.value)).y();
        drag_to(hand, hand.y() + (mark - *g1), 12.0, &kPower1);
        for (const LeverLook& lever : {kPower1, kPower2}) {
            const auto row = grip_near(lever, mark, kOnMark);
            EXPECT_TRUE(row && std::abs(*row - mark) <= kOnMark)
                << lever.name << " at row " << row.value_or(-1) << ", the mark at " << mark;
        }
        if (HasFailure()) return;
        from = to.value;
    }
}

// The condition levers start in the AUTO notch, where a drag leaves them: a
// right click takes each out (set at 4500 of 16383), and then it goes to the
// foot of its drag, to 100 OVRD and back to AUTO, where a right click holds
// it again.
TEST_F(LeversWindow, ConditionLeversFollowTheHandOverTheirDrag) {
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
        travel(lever, {"4500, out of the notch", 4500.0 / 16384}, {{0, kFoot}, {-1, kOverride}, {1, kAuto}});
        if (HasFailure()) return;
        right_click(QPointF(on_screen(lever.x, 0).x(), auto_row));
        const auto held = grip_near(lever, auto_row, 2);
        EXPECT_TRUE(held && std::abs(*held - auto_row) <= 2)
            << "a right click at the AUTO legend holds the lever in its notch (row " << auto_row << "), not at row "
            << held.value_or(-1);
    }
}

// Cold and dark, the condition levers stand at fuel shut-off over their
// buttons; a click on the button puts each at FTR with the fuel on (as
// before an engine start).  There a press anywhere on the handle (its top,
// middle and foot) takes the lever and leaves the fuel on: held still and
// let go, the lever stays at FTR, not at fuel shut-off; dragged by the foot
// of its grip it follows the hand up to 100 OVRD, and down again it stops at
// the foot of the drag, above FTR, however far the hand goes on.
class LeversColdAndDark : public LeversWindow {
protected:
    LeversColdAndDark() : LeversWindow({"--cold-and-dark"}) {}
};

TEST_F(LeversColdAndDark, ConditionLeverAtFtrIsTakenByTheWholeOfItsHandle) {
    if (HasFatalFailure()) return;
    for (const LeverLook& lever : {kCondition1, kCondition2}) {
        SCOPED_TRACE(lever.name);
        const double shut_off = on_screen(lever.x, kShutOffGrip).y();
        const double feather = on_screen(lever.x, condition_grip(kFeather.value)).y();
        const auto at_shut_off = grip_near(lever, shut_off, kOnMark);
        ASSERT_TRUE(at_shut_off && std::abs(*at_shut_off - shut_off) <= kOnMark)
            << "cold and dark, the lever is not at fuel shut-off (row " << shut_off << "): row "
            << at_shut_off.value_or(-1);
        // The button under the lever: fuel on, the lever at FTR.
        press_at(QPointF(on_screen(lever.x, 0).x(), *at_shut_off));
        XTestFakeButtonEvent(d_, 1, False, 60);
        park();
        const auto at_feather = grip_near(lever, feather, kOnMark);
        ASSERT_TRUE(at_feather && std::abs(*at_feather - feather) <= kOnMark)
            << "the button did not put the lever at FTR (row " << feather << "): row " << at_feather.value_or(-1);
        for (const double grab : {-(lever.half_grip - 3), 0.0, lever.half_grip - 3}) {
            SCOPED_TRACE("taken " + std::to_string(grab) + " px below the grip's centre");
            if (!take_hold(lever, grab, kFeather.value)) return;
            XTestFakeButtonEvent(d_, 1, False, 0);
            park();
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            const auto after = grip_row(lever);
            ASSERT_TRUE(after && std::abs(*after - feather) <= 1.5)
                << "a press and release on the handle at FTR left the lever at row " << after.value_or(-1)
                << " (fuel shut-off at row " << shut_off << ")";
        }
        drag_lever(lever, lever.half_grip - 3, kFeather.value, kOverride);
        if (HasFailure()) return;
        // Down past FTR's row: the lever stops at the foot of the drag.
        const auto hand = take_hold(lever, 0, kOverride.value);
        if (!hand) return;
        drag_to(*hand, feather + 10);
        const double foot = on_screen(lever.x, condition_grip(kFoot.value)).y();
        const auto at_foot = grip_near(lever, foot, kOnMark);
        EXPECT_TRUE(at_foot && std::abs(*at_foot - foot) <= kOnMark)
            << "dragged down past FTR the lever is not at the foot of its drag (row " << foot << "): row "
            << at_foot.value_or(-1);
    }
}

// Cold and dark the parking brake is set: its red handle stands at PARK, at
// the foot of its slot.  A click on the handle where it is drawn releases
// the brake (the handle drawn at the top of the slot), and a click on the
// handle there sets it again: the hand takes the handle in both positions.
TEST_F(LeversColdAndDark, ParkingBrakeIsTakenByItsHandleInBothPositions) {
    if (HasFatalFailure()) return;
    // The middle row of the handle's red (CSTD design rows), searched over
    // the slot: its top at row 91 (released), its foot at row 441 (PARK).
    const auto handle_row = [&]() -> std::optional<double> {
        const QImage img = screen(d_);
        const QPointF a = on_screen(12, 91), b = on_screen(110, 441);
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(a.y()); y < static_cast<int>(b.y()); ++y)
            for (int x = static_cast<int>(a.x()); x < static_cast<int>(b.x()); x += 2) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 170 && c.green() < 80 && c.blue() < 80) sum += y, ++n;
            }
        if (n < 200) return std::nullopt;
        return (sum / n - on_screen(0, 0).y()) / kStandScale;
    };
    struct Position {
        const char* name;
        double row;  // the handle's red middle, design rows
    };
    const Position parked{"PARK", 391 + 25}, released{"released", 91 + 25};
    const auto shows = [&](const Position& at) {
        std::optional<double> row;
        wait_for([&] {
            row = handle_row();
            return row && std::abs(*row - at.row) < 4;
        }, 10000);
        return row && std::abs(*row - at.row) < 4;
    };
    ASSERT_TRUE(shows(parked)) << "cold and dark the handle is not at PARK: " << handle_row().value_or(-1);
    for (const Position* to : {&released, &parked, &released}) {
        const Position& from = to == &parked ? released : parked;
        SCOPED_TRACE(std::string("from ") + from.name + " to " + to->name);
        // The middle of the handle.
        press_at(on_screen(60, from.row));
        XTestFakeButtonEvent(d_, 1, False, 60);
        park();
        EXPECT_TRUE(shows(*to)) << "a click on the handle drawn at " << from.name << " left it at design row "
                                << handle_row().value_or(-1);
        if (HasFailure()) return;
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
