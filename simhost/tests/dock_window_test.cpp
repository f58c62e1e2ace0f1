// The docked CDU's place under the hand, on a real display: simhost with the
// built module on the shipped 72-500 panel under a window manager (openbox)
// on an X server of the test's own, the FMC gauge clicked and the CDU docked
// into its pop-up, with real X input events.  On the main panel at its own
// size, drawn smaller (900 x 675) and larger (1440 x 1080), the CDU docks at
// the shipped place and size in the panel's scale, and follows the panel
// made smaller under it; dragged by its face, it is
// kept where the hand let it go (Navcomputer.cfg holds the place at once),
// and after a close by EXIT FMC or by the main window and a new start it
// docks there again, in the panel's scale.

#include <QImage>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "content/cdu/cdu_face_layout.h"
#include "platform/winsys/profile.h"
#include "simhost/tests/x_desktop.h"

namespace {

using namespace xdesk;

constexpr double kDesignWidth = 1152, kDesignHeight = 864;  // the main panel's own size

// The docked CDU's place on the main panel in the panel's design pixels.
struct Place {
    double left, top, width;
};

class DockWindow : public DesktopTest {
protected:
    DockWindow() : DesktopTest("dock") {}

    fsys::path config() const { return root_ / "Skyrail Software" / "Waypoint Navigator" / "Navcomputer.cfg"; }
    int saved(const char* key) const { return ws::get_profile_int(config().string(), "FMC_POSITION", key, -99999); }

    // simhost started and its main panel shown; false when it did not come.
    bool start(Display* d) {
        start_simhost(*x_, {"--model"});
        if (!simhost_->started()) return false;
        const auto& main = map_.config.windows.front();
        if (!wait_for([&] { return shown(d, main.title).has_value() || simhost_->wait(0); }, 60000)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // placed by the manager
        return shown(d, main.title).has_value();
    }

    // The main panel's window made w x h (as the manager's border would);
    // false when it does not take the size.
    bool resize_main(Display* d, int w, int h) {
        const std::string title = map_.config.windows.front().title;
        const auto main = shown(d, title);
        if (!main) return false;
        XResizeWindow(d, main->id, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFlush(d);
        const bool sized = wait_for([&] {
            const auto now = shown(d, title);
            return now && now->width == w && now->height == h;
        }, 10000);
        // The simulator's main panel window, as Navcomputer finds it, takes
        // the size too.
        const bool told = wait_for([&] {
            const ws::HWND panel = ws::FindWindowEx(ws::FindWindow("FS98MAIN", std::nullopt), 0, "FS98CHILD", "Main Panel");
            ws::RECT r{};
            return panel != 0 && ws::GetWindowRect(panel, &r) && r.right - r.left == w && r.bottom - r.top == h;
        }, 10000);
        EXPECT_TRUE(told) << "the registry's main panel window does not take the size " << w << "x" << h;
        return sized;
    }

    // The FMC gauge clicked: Navcomputer starts and docks; the CDU's window.
    std::optional<ShownWindow> dock(Display* d) {
        const auto main = shown(d, map_.config.windows.front().title);
        if (!main) return std::nullopt;
        popup_ = 0;
        for (int i = 0; i < 2 && popup_ == 0; ++i) popup_ = dock_cdu(d);
        if (popup_ == 0) return std::nullopt;
        // The splash shows in the pop-up first: the face's place once it
        // stays put.
        std::optional<ShownWindow> cdu;
        std::optional<ShownWindow> last;
        wait_for([&] {
            cdu = cdu_at(d, popup_, main->id, 2000);
            const bool same = cdu && last && cdu->x == last->x && cdu->y == last->y && cdu->width == last->width;
            last = cdu;
            if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return same;
        }, 40000);
        if (cdu) others_.push_back(cdu->pid);
        return cdu;
    }

    // The CDU's place in the panel's design pixels.
    Place place_of(Display* d, const ShownWindow& cdu) {
        const auto main = shown(d, map_.config.windows.front().title);
        if (!main) return {};
        const double sx = kDesignWidth / main->width, sy = kDesignHeight / main->height;
        return {(cdu.x - main->x) * sx, (cdu.y - main->y) * sy, cdu.width * sx};
    }

    // The face taken above its screen, clear of every key, and carried by
    // (dx, dy) in steps, as a hand drags it; let go.
    void drag(Display* d, const ShownWindow& cdu, int dx, int dy) {
        const int x0 = cdu.x + cdu.width / 2, y0 = cdu.y + cdu.height * 15 / cdu_face::kDesignHeight;
        XTestFakeMotionEvent(d, DefaultScreen(d), x0, y0, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, 40);
        XFlush(d);
        const int steps = 16;
        for (int i = 1; i <= steps; ++i) {
            XTestFakeMotionEvent(d, DefaultScreen(d), x0 + dx * i / steps, y0 + dy * i / steps, 40);
            XFlush(d);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XTestFakeButtonEvent(d, 1, False, 60);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    // Navcomputer ended by the manager's close of the CDU, which runs the
    // menu's EXIT FMC (the settings ask no question).
    bool exit_fmc(Display* d, const ShownWindow& cdu) {
        ask_to_close(d, cdu.id);
        // Ended, and its pop-up gone with it: the gauge's next click starts
        // it again.
        return wait_for([&] { return !process_runs(static_cast<pid_t>(cdu.pid)); }, 30000) &&
               wait_for([&] { return ws::FindWindow(std::nullopt, "Skyrail 737 FMC Pop") == 0; }, 20000);
    }

    std::unique_ptr<XServer> x_;
    ws::HWND popup_ = 0;
};

::testing::AssertionResult near(const Place& got, const Place& want, double within) {
    if (std::abs(got.left - want.left) <= within && std::abs(got.top - want.top) <= within &&
        std::abs(got.width - want.width) <= within)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the CDU docked at " << got.left << "," << got.top << ", " << got.width
                                         << " wide (panel pixels at its own size), not at " << want.left << ","
                                         << want.top << ", " << want.width << " wide";
}

TEST_F(DockWindow, TheDockedCduFollowsThePanelsScaleAndKeepsWhereItWasPut) {
    x_ = std::make_unique<XServer>();
    ASSERT_NE(x_->display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    Display* d = x_->display();
    std::unique_ptr<Process> manager;
    ASSERT_TRUE(start_window_manager(*x_, manager)) << "openbox did not start (scripts/setup installs it)";
    // EXIT FMC without the question.
    {
        std::ifstream in(config());
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const auto at = s.find("Prompt_on_Exit=");
        ASSERT_NE(at, std::string::npos);
        s.replace(at, s.find('\n', at) - at, "Prompt_on_Exit=1");
        std::ofstream(config(), std::ios::trunc) << s;
    }
    // The shipped place, at three quarters of the face's size.
    Place want{771, 236, 381};
    // Within two pixels of the panel's own size (a pixel of rounding each
    // way at a scale).
    constexpr double kWithin = 2.5;

    ASSERT_TRUE(start(d)) << "simhost did not show its main panel";
    struct Scale {
        int width, height;
    };
    for (const Scale& s : {Scale{1152, 864}, Scale{900, 675}, Scale{1440, 1080}}) {
        SCOPED_TRACE("the main panel at " + std::to_string(s.width) + "x" + std::to_string(s.height));
        ASSERT_TRUE(resize_main(d, s.width, s.height)) << "the main panel does not take the size";
        const auto cdu = dock(d);
        ASSERT_TRUE(cdu) << "the CDU did not dock";
        EXPECT_TRUE(near(place_of(d, *cdu), want, kWithin));
        if (s.width == 1440) {
            // Dragged by its face: the place is kept at the release.
            drag(d, *cdu, -100, 50);
            want = {want.left - 100 * kDesignWidth / s.width, want.top + 50 * kDesignHeight / s.height, want.width};
            const auto moved = cdu_at(d, popup_, 0, 10000);
            ASSERT_TRUE(moved) << "the CDU left its pop-up";
            EXPECT_TRUE(near(place_of(d, *moved), want, kWithin)) << "after the drag";
            EXPECT_NEAR(saved("FSLeft") * kDesignWidth / saved("FSWidth"), want.left, kWithin) << "Navcomputer.cfg";
            EXPECT_NEAR(saved("FSTop") * kDesignHeight / saved("FSHeight"), want.top, kWithin) << "Navcomputer.cfg";
            // Closed by the main window: simhost and Navcomputer end.
            ask_to_close(d, shown(d, map_.config.windows.front().title)->id);
            ASSERT_TRUE(simhost_->wait(40000).has_value()) << "simhost stays after its main window was closed";
            EXPECT_TRUE(wait_for([&] { return !process_runs(static_cast<pid_t>(cdu->pid)); }, 30000))
                << "Navcomputer stays after the simulator ended";
        } else {
            if (s.width == 1152) {
                // The main panel made smaller with the CDU docked: the CDU
                // keeps its place on it, in its scale.
                ASSERT_TRUE(resize_main(d, 900, 675)) << "the main panel does not take the size";
                std::optional<ShownWindow> now;
                EXPECT_TRUE(wait_for([&] {
                    now = cdu_at(d, popup_, 0, 1000);
                    return now && near(place_of(d, *now), want, kWithin);
                }, 10000)) << "the CDU did not follow the panel made 900x675 under it: "
                           << (now ? near(place_of(d, *now), want, kWithin).message() : "it left its pop-up");
            }
            ASSERT_TRUE(exit_fmc(d, *cdu)) << "EXIT FMC did not end Navcomputer";
        }
    }

    // Started again (the main panel at its own size): where it was put.
    ASSERT_TRUE(start(d)) << "simhost did not show its main panel again";
    auto cdu = dock(d);
    ASSERT_TRUE(cdu) << "the CDU did not dock after the new start";
    EXPECT_TRUE(near(place_of(d, *cdu), want, kWithin)) << "after a close by the main window and a new start";
    // Dragged again, closed by EXIT FMC and docked again: where it was put.
    drag(d, *cdu, 40, -30);
    want = {want.left + 40, want.top - 30, want.width};
    ASSERT_TRUE(exit_fmc(d, *cdu)) << "EXIT FMC did not end Navcomputer";
    cdu = dock(d);
    ASSERT_TRUE(cdu) << "the CDU did not dock after EXIT FMC";
    EXPECT_TRUE(near(place_of(d, *cdu), want, kWithin)) << "after a drag, EXIT FMC and a new dock";
    ASSERT_TRUE(exit_fmc(d, *cdu));
    ask_to_close(d, shown(d, map_.config.windows.front().title)->id);
    EXPECT_TRUE(simhost_->wait(40000).has_value()) << "simhost stays after its main window was closed";
}

}  // namespace
