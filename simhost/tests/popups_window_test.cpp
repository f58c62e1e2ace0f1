// Every pop-up of the cockpit drawn at its place: simhost with the built
// module on the shipped 72-500 panel under a window manager (openbox) on an
// X server of the test's own, the machine kept busy by processes that spin
// beside it, each window opened from its hot spot with real X clicks and
// read back from the screen.  A window the program does not paint shows the
// manager's black behind it, or what lay there before; a painted one shows
// its own picture.  The main panel raised over the open overhead shows its
// picture again too.  Every pop-up opens clear of its button (or over it,
// where a click on the pop-up there closes it), and its button closes it.

#include <QImage>
#include <QSet>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "simhost/tests/x_desktop.h"

namespace {

using namespace xdesk;

// A pop-up and the hot spot that opens it (gauge, design pixels).
struct Popup {
    std::uint32_t ident;
    const char* gauge;
    double x, y;
};

constexpr Popup kPopups[] = {
    {21, "MPNL", 649, 832},  // control stand
    {22, "MPNL", 1090, 839},  // aft pedestal
    {26, "MPNL", 587, 505},  // pushback
    {27, "MPNL", 812, 842},  // display control panel
    {23, "MPNL", 57, 579},   // GPS
    {25, "MPNL", 466, 51},   // sun visor
    {24, "CCAS", 41, 46},    // crew alerting panel
    {50, "PFD", 86, 60},     // PFD zoom
    {51, "ND", 86, 60},      // ND zoom
    {53, "MPNL", 451, 396},  // approach view
};

// The window's picture is on the screen: not the manager's black (the
// navigation display is mostly black itself), not what lay there before it
// opened, and more than a few colours.
struct PaintCounts {
    int black = 0, same = 0, all = 0, colours = 0;
    bool painted() const { return all > 0 && black < all * 0.95 && same < all * 0.6 && colours >= 24; }
};

PaintCounts paint_counts(const QImage& now, const QImage& before, const QRect& r) {
    PaintCounts n;
    QSet<QRgb> colours;
    for (int y = r.top() + 2; y < r.bottom() - 2; y += 2)
        for (int x = r.left() + 2; x < r.right() - 2; x += 2) {
            if (!now.valid(x, y)) continue;
            const QRgb c = now.pixel(x, y);
            ++n.all;
            n.black += qRed(c) + qGreen(c) + qBlue(c) < 12;
            n.same += before.valid(x, y) && before.pixel(x, y) == c;
            if (colours.size() < 64) colours.insert(c);
        }
    n.colours = static_cast<int>(colours.size());
    return n;
}

// How much of a window's own picture (what the X server holds for the
// window itself) the screen shows at its place: the share of equal samples.
double own_picture_shown(Display* d, const ShownWindow& w, const std::vector<QRect>& except = {}) {
    const QImage own = image_of(d, w.id, w.width, w.height);
    const QImage now = screen(d);
    int same = 0, all = 0;
    for (int y = 2; y < w.height - 2; y += 3)
        for (int x = 2; x < w.width - 2; x += 3) {
            if (!own.valid(x, y) || !now.valid(w.x + x, w.y + y)) continue;
            bool skipped = false;
            for (const QRect& r : except) skipped = skipped || r.contains(w.x + x, w.y + y);
            if (skipped) continue;
            ++all;
            same += own.pixel(x, y) == now.pixel(w.x + x, w.y + y);
        }
    return all ? static_cast<double>(same) / all : 0;
}

// The X server's stacking of two windows' frames (or the windows
// themselves without a manager): true when `upper` lies above `lower`.
bool stacked_above(Display* d, Window upper, Window lower) {
    const auto top_level = [&](Window w) {
        for (int i = 0; i < 8; ++i) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(d, w, &root, &parent, &children, &count)) return w;
            if (children) XFree(children);
            if (parent == root || parent == 0) return w;
            w = parent;
        }
        return w;
    };
    const Window u = top_level(upper), l = top_level(lower);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
    int at_u = -1, at_l = -1;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == u) at_u = static_cast<int>(i);
        if (children[i] == l) at_l = static_cast<int>(i);
    }
    if (children) XFree(children);
    return at_u > at_l && at_l >= 0;
}

class PopupsWindow : public xdesk::DesktopTest {
protected:
    // The machine kept busy beside the program: four processes that spin
    // until the test ends.
    static std::vector<std::unique_ptr<Process>> busy_machine() {
        std::vector<std::unique_ptr<Process>> busy;
        for (int i = 0; i < 4; ++i)
            busy.push_back(std::make_unique<Process>(std::vector<std::string>{"/bin/sh", "-c", "while :; do :; done"},
                                                     std::vector<std::string>{}, std::string{}, true));
        return busy;
    }
    PopupsWindow() : DesktopTest("popups") {}

    // The window raised by the manager shows on the screen what it holds,
    // and that is a picture (not the black of a window never drawn); where
    // an open pop-up of the cockpit lies over it (a pop-up stays in front
    // of the view it was opened over), the pop-up's place is left out: the
    // pop-up is judged when it is raised itself.
    ::testing::AssertionResult raised_shows_its_picture(Display* d, const std::string& title) {
        const auto w = shown(d, title);
        if (!w) return ::testing::AssertionFailure() << title << " is not shown";
        raise_window(d, w->id);
        double share = 0;
        PaintCounts counts;
        const int main_w = map_.config.windows.front().width, main_h = map_.config.windows.front().height;
        bool popups_whole = true;  // the pop-ups over it show their own pictures
        const auto popups_over = [&](const ShownWindow& view) {
            std::vector<QRect> over;
            for (const auto& c : map_.config.windows) {
                if (c.width >= main_w && c.height >= main_h) continue;  // a view
                const auto p = shown(d, c.title);
                if (p && p->id != view.id && stacked_above(d, p->id, view.id)) {
                    over.push_back(QRect(p->x, p->y, p->width, p->height).adjusted(-8, -40, 8, 8));
                    popups_whole = popups_whole && own_picture_shown(d, *p) > 0.9;
                }
            }
            return over;
        };
        // The manager raises it and the program paints what was hidden: a
        // user sees it at once; the machine is busy, so a few seconds.
        if (wait_for([&] {
                const auto now = shown(d, title);
                if (!now) return false;
                popups_whole = true;
                share = own_picture_shown(d, *now, popups_over(*now));
                counts = paint_counts(image_of(d, now->id, now->width, now->height), QImage(),
                                      QRect(0, 0, now->width, now->height));
                return share > 0.9 && counts.painted() && popups_whole;
            }, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << title << " raised: " << static_cast<int>(share * 100)
                                             << " % of its picture on the screen, black " << counts.black << " of "
                                             << counts.all;
    }

    // simhost on the 72-500's panel (--model) under openbox on the test's X
    // server, its main panel drawn and placed by the manager.
    ::testing::AssertionResult cockpit_under_manager(XServer& x, std::unique_ptr<Process>& manager) {
        Display* d = x.display();
        if (d == nullptr) return ::testing::AssertionFailure() << "Xvfb did not start (scripts/setup installs it)";
        if (!start_window_manager(x, manager))
            return ::testing::AssertionFailure() << "openbox did not start (scripts/setup installs it)";
        start_simhost(x, {"--model"});
        if (!simhost_->started()) return ::testing::AssertionFailure() << "simhost did not start";
        const auto& main = map_.config.windows.front();
        if (!wait_for([&] { return shown(d, main.title).has_value() || simhost_->wait(0); }, 60000) ||
            !shown(d, main.title))
            return ::testing::AssertionFailure() << "simhost did not show its main panel";
        const auto drawn = shows_its_picture(d, main.ident, QImage());
        if (!drawn) return ::testing::AssertionFailure() << "the main panel is not drawn: " << drawn.message();
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // placed by the manager
        return ::testing::AssertionSuccess();
    }

    // The window's inside on the screen, once it is shown.
    std::optional<QRect> place_of(Display* d, const std::string& title) {
        const auto w = shown(d, title);
        if (!w) return std::nullopt;
        return QRect(w->x, w->y, w->width, w->height);
    }
    bool opens(Display* d, std::uint32_t ident) {
        const auto* config = map_.window(ident);
        return config && wait_for([&] { return place_of(d, config->title).has_value(); }, 20000);
    }
    // The window's picture shows where the window is: its place is read again
    // at every look, since the manager may move a window after it is first
    // shown (a new one is placed by the manager once mapped).  On failure the
    // last counts are told and the screen is kept beside the test's folder.
    ::testing::AssertionResult shows_its_picture(Display* d, std::uint32_t ident, const QImage& before) {
        const std::string title = map_.window(ident)->title;
        PaintCounts last;
        QImage now;
        std::optional<QRect> r;
        if (wait_for([&] {
                now = screen(d);
                r = place_of(d, title);
                return r && (last = paint_counts(now, before, *r)).painted();
            }, 15000))
            return ::testing::AssertionSuccess();
        const std::string kept = (fsys::temp_directory_path() / "popups_window_unpainted.png").string();
        now.save(QString::fromStdString(kept));
        ::testing::AssertionResult fail = ::testing::AssertionFailure();
        if (r) fail << "at " << r->x() << "," << r->y() << " " << r->width() << "x" << r->height() << ": ";
        return fail << "black " << last.black << ", as before " << last.same << " of " << last.all << " samples, "
                    << last.colours << " colours (screen kept in " << kept << ")";
    }
};

TEST_F(PopupsWindow, EveryPopupShowsItsPictureOnABusyMachine) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    Display* d = x.display();
    std::unique_ptr<Process> manager;
    ASSERT_TRUE(start_window_manager(x, manager)) << "openbox did not start (scripts/setup installs it)";
    const auto busy = busy_machine();

    start_simhost(x, {"--model"});
    ASSERT_TRUE(simhost_->started());
    const auto& main = map_.config.windows.front();
    ASSERT_TRUE(wait_for([&] { return shown(d, main.title).has_value() || simhost_->wait(0); }, 60000));
    ASSERT_TRUE(opens(d, main.ident));
    ASSERT_TRUE(shows_its_picture(d, main.ident, QImage())) << "the main panel is not drawn";

    for (const Popup& p : kPopups) {
        const auto* config = map_.window(p.ident);
        ASSERT_TRUE(config) << p.ident;
        SCOPED_TRACE(config->title);
        const QImage before = screen(d);
        click_gauge(d, p.gauge, p.x, p.y);
        ASSERT_TRUE(opens(d, p.ident)) << "the click did not open it";
        EXPECT_TRUE(shows_its_picture(d, p.ident, before)) << "it stays unpainted";
        // Closed again from its hot spot where that toggles it, else by the
        // manager's close button, so that the next one opens over the panel.
        ask_to_close(d, shown(d, config->title)->id);
        ASSERT_TRUE(wait_for([&] { return !shown(d, config->title).has_value(); }, 20000)) << "it does not close";
    }

    // The overhead covers the whole main panel; the main panel raised above
    // it shows its own picture again.  The manager may raise the clicked
    // main panel again after the overhead has opened over it: the overhead
    // is brought to the top first, and the picture to compare with is taken
    // only once the overhead is seen over the main panel's place.
    const QImage panel = screen(d);
    click_gauge(d, "MPNL", 891, 45);
    ASSERT_TRUE(opens(d, kOverheadIdent));
    ASSERT_TRUE(shows_its_picture(d, kOverheadIdent, panel)) << "the overhead is not drawn";
    raise_window(d, shown(d, map_.window(kOverheadIdent)->title)->id);
    const QRect main_place = *place_of(d, main.title);
    QImage with_overhead;
    PaintCounts covered;
    ASSERT_TRUE(wait_for([&] {
        with_overhead = screen(d);
        covered = paint_counts(with_overhead, panel, main_place);
        return covered.all > 0 && covered.same < covered.all * 0.6;
    }, 15000)) << "the overhead is not seen over the main panel: " << covered.same << " of " << covered.all
               << " samples as the panel";
    raise_window(d, shown(d, main.title)->id);
    EXPECT_TRUE(shows_its_picture(d, main.ident, with_overhead)) << "the main panel raised over the overhead";

    // Windows open over one another, each raised in turn over the others
    // (as a task bar or Alt+Tab raises it): the overhead, the control stand
    // from the overhead's link, the aft pedestal from the stand's, and the
    // main panel under them all.
    raise_window(d, shown(d, map_.window(kOverheadIdent)->title)->id);
    ASSERT_TRUE(raised_shows_its_picture(d, map_.window(kOverheadIdent)->title));
    // (OHNL is stretched down the overhead's window: its link lies at the
    // window's foot.)
    const auto over = shown(d, map_.window(kOverheadIdent)->title);
    ASSERT_TRUE(over);
    click(d, over->x + 700, over->y + over->height * 845 / 864);
    ASSERT_TRUE(opens(d, 21)) << "the overhead's link opens the control stand";
    ASSERT_TRUE(raised_shows_its_picture(d, map_.window(21)->title));
    click_gauge(d, "APDT", 400, 26);
    ASSERT_TRUE(opens(d, 22)) << "the stand's link opens the aft pedestal";
    const std::uint32_t overhead = kOverheadIdent;
    for (const std::uint32_t ident : {main.ident, overhead, 22u, 21u, main.ident, 22u, overhead}) {
        SCOPED_TRACE(map_.window(ident)->title);
        EXPECT_TRUE(raised_shows_its_picture(d, map_.window(ident)->title));
    }
}

// Another program's window (as a terminal would be) over a place of the
// screen, managed by the window manager.
class StrangerWindow {
public:
    StrangerWindow(Display* d, const QRect& r) : d_(d) {
        id_ = XCreateSimpleWindow(d, DefaultRootWindow(d), r.x(), r.y(), static_cast<unsigned>(r.width()),
                                  static_cast<unsigned>(r.height()), 0, 0, 0x3050a0);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = r.x();
        hints.y = r.y();
        hints.width = r.width();
        hints.height = r.height();
        XSetWMNormalHints(d, id_, &hints);
        XStoreName(d, id_, "stranger");
        const std::string title = "stranger";
        XChangeProperty(d, id_, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        XMapRaised(d, id_);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        XMoveResizeWindow(d, id_, r.x(), r.y(), static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
        XRaiseWindow(d, id_);
        XSync(d, False);
    }
    ~StrangerWindow() {
        XDestroyWindow(d_, id_);
        XSync(d_, False);
    }
    StrangerWindow(const StrangerWindow&) = delete;
    StrangerWindow& operator=(const StrangerWindow&) = delete;

private:
    Display* d_;
    Window id_ = 0;
};

// Every pop-up opened from the main panel stays in front of it: opened by
// its button, then the main panel clicked beside it (as a pilot clicks a
// switch), the pop-up still lies over the panel and shows its picture; a
// zoom stays over the panel whose display it blanks.  Covered whole by
// another program's window, a pop-up whose button is in view comes back to
// the front with one click on the button, and stays open.  Each is closed
// by the window manager.  (A zoom is one of them: it lies over the panel
// whose display it blanks.)
TEST_F(PopupsWindow, PopupsStayInFrontOfTheMainPanelAndTheirButtonsShowThem) {
    XServer x;
    std::unique_ptr<Process> manager;
    ASSERT_TRUE(cockpit_under_manager(x, manager));
    Display* d = x.display();
    const auto& main = map_.config.windows.front();

    // Points of the main panel where no hot spot acts.
    struct Spot {
        const char* gauge;
        double x, y;
    };
    const Spot inert[] = {{"ASI", 60, 30}, {"ASIA", 60, 30}};
    const auto spot_on_screen = [&](const Spot& s) {
        const auto [ident, p] = map_.at(s.gauge, s.x, s.y);
        const auto w = shown(d, map_.window(ident)->title);
        return w ? QPoint(w->x + p.x(), w->y + p.y()) : QPoint();
    };
    for (const Popup& p : kPopups) {
        const auto* config = map_.window(p.ident);
        ASSERT_TRUE(config);
        if (config->width >= main.width && config->height >= main.height) continue;  // a view, not a pop-up
        SCOPED_TRACE(config->title);
        const QImage before = screen(d);
        const auto main_window = shown(d, main.title);
        ASSERT_TRUE(main_window);
        click_gauge(d, p.gauge, p.x, p.y);
        ASSERT_TRUE(opens(d, p.ident)) << "the click did not open it";
        ASSERT_TRUE(shows_its_picture(d, p.ident, before)) << "it stays unpainted";
        const QRect place = *place_of(d, config->title);
        // The main panel clicked beside the pop-up.
        const Spot* spot = nullptr;
        for (const Spot& s : inert)
            if (!spot && !place.adjusted(-30, -30, 30, 30).contains(spot_on_screen(s))) spot = &s;
        ASSERT_TRUE(spot);
        for (int i = 0; i < 2; ++i) {
            const QPoint at = spot_on_screen(*spot);
            click(d, at.x(), at.y());
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            const auto w = shown(d, config->title);
            ASSERT_TRUE(w) << "a click on the main panel closed it";
            EXPECT_TRUE(stacked_above(d, w->id, main_window->id)) << "it lies behind the main panel after click " << i + 1;
            EXPECT_TRUE(shows_its_picture(d, p.ident, before)) << "the main panel covers it after click " << i + 1;
        }
        // Covered whole by another program's window: its button, when in
        // view, shows it again with one click.
        const QPoint button = [&] {
            const auto [ident, pt] = map_.at(p.gauge, p.x, p.y);
            const auto w = shown(d, map_.window(ident)->title);
            return w ? QPoint(w->x + pt.x(), w->y + pt.y()) : QPoint();
        }();
        const QRect cover = place.adjusted(-10, -40, 10, 10);
        if (!cover.adjusted(-5, -5, 5, 5).contains(button)) {
            StrangerWindow stranger(d, cover);
            const QImage covered_screen = screen(d);
            EXPECT_TRUE(wait_for([&] {
                const auto w = shown(d, config->title);
                return w && !stacked_above(d, w->id, shown(d, "stranger")->id);
            }, 5000)) << "the other window does not cover it";
            click_gauge(d, p.gauge, p.x, p.y);
            EXPECT_TRUE(wait_for([&] {
                const auto w = shown(d, config->title);
                const auto s = shown(d, "stranger");
                return w && s && stacked_above(d, w->id, s->id);
            }, 10000)) << "one click on its button did not bring it to the front";
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_TRUE(shown(d, config->title).has_value()) << "its button closed it";
            EXPECT_TRUE(shows_its_picture(d, p.ident, covered_screen)) << "it is not in view";
        }
        // Closed by the window manager.
        ask_to_close(d, shown(d, config->title)->id);
        ASSERT_TRUE(wait_for([&] { return !shown(d, config->title).has_value(); }, 20000)) << "it does not close";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ask_to_close(d, shown(d, main.title)->id);
    EXPECT_TRUE(simhost_->wait(40000).has_value()) << "simhost stays after its main window was closed";
}

// Every pop-up and its button: each opens from its button (on the main
// panel, or the control stand's link for the aft pedestal) where the button
// stays in reach, and a second click where the button was closes it.  A
// pop-up opens clear of its button, but for the zooms and the sun visor,
// which lie over the display or the windscreen that is their button and
// close by a click on themselves there.
TEST_F(PopupsWindow, EveryPopupsButtonClosesIt) {
    XServer x;
    std::unique_ptr<Process> manager;
    ASSERT_TRUE(cockpit_under_manager(x, manager));
    Display* d = x.display();
    const auto& main = map_.config.windows.front();

    struct Case {
        Popup popup;
        bool over_its_button;  // lies over its button and closes by a click there
        std::uint32_t view = 0;  // the view the button is on when not the main panel
    };
    const Case cases[] = {
        {{24, "CCAS", 41, 46}, false},     // crew alerting panel
        {{26, "MPNL", 587, 505}, false},   // pushback, its TUG button
        {{23, "MPNL", 57, 579}, false},    // GPS
        {{27, "MPNL", 812, 842}, false},   // display control panel
        {{22, "MPNL", 1090, 839}, false},  // aft pedestal
        {{25, "MPNL", 466, 51}, true},     // sun visor, over the windscreen
        {{50, "PFD", 86, 60}, true},       // PFD zoom, over the PFD
        {{51, "ND", 86, 60}, true},        // ND zoom, over the ND
        {{22, "APDT", 400, 26}, false, 21},  // aft pedestal from the control stand's link
    };
    for (const Case& c : cases) {
        const auto* config = map_.window(c.popup.ident);
        ASSERT_TRUE(config) << c.popup.ident;
        SCOPED_TRACE(config->title + " from " + c.popup.gauge);
        if (c.view != 0) {
            click_gauge(d, "MPNL", 649, 832);
            ASSERT_TRUE(opens(d, c.view)) << "the view the button is on";
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        const auto [ident, point] = map_.at(c.popup.gauge, c.popup.x, c.popup.y);
        const auto* view = map_.window(ident);
        ASSERT_TRUE(view);
        const auto view_window = shown(d, view->title);
        ASSERT_TRUE(view_window) << view->title;
        const QPoint button(view_window->x + point.x() * view_window->width / view->width,
                            view_window->y + point.y() * view_window->height / view->height);
        const QImage before = screen(d);
        click(d, button.x(), button.y());
        ASSERT_TRUE(opens(d, c.popup.ident)) << "its button did not open it";
        EXPECT_TRUE(shows_its_picture(d, c.popup.ident, before)) << "it stays unpainted";
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // placed by the manager
        // Where it lies, with the manager's frame and title bar.
        const QRect place = place_of(d, config->title)->adjusted(-4, -30, 4, 4);
        EXPECT_EQ(place.contains(button), c.over_its_button)
            << "it opened at " << place.x() << "," << place.y() << " " << place.width() << "x" << place.height()
            << (c.over_its_button ? ", clear of" : ", over") << " its button at " << button.x() << "," << button.y();
        // A second click there closes it.
        click(d, button.x(), button.y());
        EXPECT_TRUE(wait_for([&] { return !shown(d, config->title).has_value(); }, 10000))
            << "a second click where its button is leaves it open";
        if (shown(d, config->title)) {
            ask_to_close(d, shown(d, config->title)->id);
            ASSERT_TRUE(wait_for([&] { return !shown(d, config->title).has_value(); }, 20000)) << "it does not close";
        }
        if (c.view != 0) {
            ask_to_close(d, shown(d, map_.window(c.view)->title)->id);
            ASSERT_TRUE(wait_for([&] { return !shown(d, map_.window(c.view)->title).has_value(); }, 20000));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ask_to_close(d, shown(d, main.title)->id);
    EXPECT_TRUE(simhost_->wait(40000).has_value()) << "simhost stays after its main window was closed";
}

// A tool's message box (a stock Qt box) opened over the cockpit under the
// manager shows its picture on the screen, and so does the tool's window
// once the box is closed; Tripsheet's log and print dialogs, opened with
// real clicks, show theirs.
TEST_F(PopupsWindow, ToolsBoxesAndDialogsShowTheirPicturesOverTheCockpit) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    Display* d = x.display();
    std::unique_ptr<Process> manager;
    ASSERT_TRUE(start_window_manager(x, manager)) << "openbox did not start (scripts/setup installs it)";
    const auto busy = busy_machine();
    start_simhost(x, {"--model"});
    const auto& main = map_.config.windows.front();
    ASSERT_TRUE(wait_for([&] { return shown(d, main.title).has_value() || simhost_->wait(0); }, 60000));
    ASSERT_TRUE(shows_its_picture(d, main.ident, QImage()));

    // Setupdesk on a folder whose options file holds a value it cannot
    // show: a warning box at its start, over the main panel.
    const fsys::path fs = root_ / "Setupdesk FS";
    fsys::create_directories(fs / "Aircraft");
    fsys::create_directories(fs / "Gauges");
    std::ofstream(fs / "ZELTA_ATR.CFG", std::ios::binary) << "[General]\r\nVSI.3=5\r\n";
    std::ofstream(root_ / "tools-registry.ini", std::ios::binary)
        << "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0]\n"
        << "Exe Path=\"" << fs.string() << "/\"\n";
    const std::string setupdesk = (fsys::path(LAID_OUT_ROOT) / "Aerovane Professional" / "Setupdesk").string();
    Process tool({setupdesk, "--simroot", fs.string(), "--registry", (root_ / "tools-registry.ini").string()},
                 {"DISPLAY=" + x.name(), "QT_QPA_PLATFORM", "AV_NAMESPACE=" + name_ + tag_,
                  "ASAN_OPTIONS=detect_leaks=0"},
                 std::string{}, true);
    ASSERT_TRUE(tool.started());
    ASSERT_TRUE(wait_for([&] { return shown(d, "Setupdesk").has_value(); }, 30000)) << "no message box";
    EXPECT_TRUE(raised_shows_its_picture(d, "Setupdesk")) << "the message box";
    // Answered by the manager's close button.
    const auto box = shown(d, "Setupdesk");
    ASSERT_TRUE(box);
    ask_to_close(d, box->id);
    ASSERT_TRUE(wait_for([&] { return !shown(d, "Setupdesk").has_value(); }, 15000)) << "the box does not close";
    ASSERT_TRUE(wait_for([&] { return shown(d, "ATR 42/72 Configuration").has_value(); }, 15000));
    EXPECT_TRUE(raised_shows_its_picture(d, "ATR 42/72 Configuration")) << "Setupdesk's window";
    ask_to_close(d, shown(d, "ATR 42/72 Configuration")->id);
    EXPECT_TRUE(wait_for([&] { return tool.wait(0).has_value(); }, 15000)) << "Setupdesk did not end";

    // Tripsheet, from its own folder: the flights searched, the first one
    // opened with a double click, and its log printed: the print dialog
    // (a stock Qt dialog) over the log, over the cockpit.
    const fsys::path folder = fsys::path(LAID_OUT_ROOT) / "Aerovane Professional";
    Process planner({"/bin/sh", "-c", "cd \"$0\" && exec ./Tripsheet --registry \"$1\"", folder.string(),
                     (root_ / "tools-registry.ini").string()},
                    {"DISPLAY=" + x.name(), "QT_QPA_PLATFORM", "AV_NAMESPACE=" + name_ + tag_,
                     "ASAN_OPTIONS=detect_leaks=0"},
                    std::string{}, true);
    ASSERT_TRUE(planner.started());
    const std::string title = "Aerovane Professional Flight Planner";
    ASSERT_TRUE(wait_for([&] { return shown(d, title).has_value(); }, 30000)) << "Tripsheet's window";
    EXPECT_TRUE(raised_shows_its_picture(d, title));
    const auto click_in = [&](const std::string& window, int x, int y, bool twice = false) {
        const auto w = shown(d, window);
        ASSERT_TRUE(w) << window;
        click(d, w->x + x, w->y + y);
        if (twice) click(d, w->x + x, w->y + y);
    };
    click_in(title, 492, 148);  // search
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    click_in(title, 120, 206, true);  // the first flight
    ASSERT_TRUE(wait_for([&] { return shown(d, "Flight Log").has_value(); }, 15000)) << "no log dialog";
    EXPECT_TRUE(raised_shows_its_picture(d, "Flight Log"));
    click_in("Flight Log", 521, 601);  // print
    ASSERT_TRUE(wait_for([&] { return shown(d, "Print").has_value(); }, 15000)) << "no print dialog";
    EXPECT_TRUE(raised_shows_its_picture(d, "Print")) << "the print dialog";
    ask_to_close(d, shown(d, "Print")->id);
    planner.stop();
}

}  // namespace
