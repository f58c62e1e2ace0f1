// Every pop-up of the cockpit drawn at its place: simhost with the built
// module on the shipped 72-500 panel under a window manager (openbox) on an
// X server of the test's own, the machine kept busy by processes that spin
// beside it, each window opened from its hot spot with real X clicks and
// read back from the screen.  A window the program does not paint shows the
// manager's black behind it, or what lay there before; a painted one shows
// its own picture.  The main panel raised over the open overhead shows its
// picture again too.

#include <QImage>
#include <QSet>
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

class PopupsWindow : public xdesk::DesktopTest {
protected:
    PopupsWindow() : DesktopTest("popups") {}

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
    // The machine kept busy beside the program.
    std::vector<std::unique_ptr<Process>> busy;
    for (int i = 0; i < 4; ++i)
        busy.push_back(std::make_unique<Process>(std::vector<std::string>{"/bin/sh", "-c", "while :; do :; done"},
                                                 std::vector<std::string>{}, std::string{}, true));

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
}

}  // namespace
