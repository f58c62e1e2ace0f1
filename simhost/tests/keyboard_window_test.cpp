// The PC keyboard on a real display: simhost with the built module and
// Navcomputer docked into the gauge's pop-up, under an X server of the
// test's own.  Keys typed into a panel window go to the CDU while Scroll
// Lock is on and never reach the panel; Tab hides and shows the docked CDU
// from the panel's keyboard; the keyboard goes back to the simulator's main
// window after a CDU key.  simhost prints the keys that reach its windows
// (--keys).

#include <QImage>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/cdu/cdu_face_layout.h"
#include "simhost/tests/x_desktop.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

using namespace xdesk;

class KeyboardWindow : public DesktopTest {
protected:
    KeyboardWindow() : DesktopTest("keys") {}
};

void type(Display* d, KeySym key) {
    const KeyCode code = XKeysymToKeycode(d, key);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 20);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

// The keyboard's Scroll Lock lamp, as `xset led named "Scroll Lock"` lights it.
void scroll_lock(Display* d, bool on) {
    XkbSetNamedIndicator(d, XInternAtom(d, "Scroll Lock", False), True, on ? True : False, False, nullptr);
    XSync(d, False);
}

Window focus_window(Display* d) {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(d, &w, &revert);
    return w;
}

std::string file_text(const fsys::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A rectangle of the CDU face (design units) on the screen.
QRect on_screen(const ShownWindow& cdu, const cdu_face::Box& b) {
    const double sx = static_cast<double>(cdu.width) / cdu_face::kDesignWidth,
                 sy = static_cast<double>(cdu.height) / cdu_face::kDesignHeight;
    return QRect(cdu.x + static_cast<int>(b.x * sx), cdu.y + static_cast<int>(b.y * sy), static_cast<int>(b.w * sx),
                 static_cast<int>(b.h * sy));
}

// Pixels of a screen rectangle that differ between two pictures.
int changed(const QImage& a, const QImage& b, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60;
        }
    return n;
}

TEST_F(KeyboardWindow, PanelKeysReachTheCduTabHidesAndShowsItAndTheFocusGoesBack) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    Display* d = x.display();
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(d, &event, &error, &major, &minor));

    // The focus goes back 2 s after a CDU key; no tutorial screen over the CDU.
    const fsys::path cfg = root_ / "Skyrail Software" / "Waypoint Navigator" / "Navcomputer.cfg";
    std::string settings = file_text(cfg);
    for (const std::string setting : {"FocusTime=2", "Hide_Tutorials=1"}) {
        const auto at = settings.find(setting.substr(0, setting.find('=') + 1));
        ASSERT_NE(at, std::string::npos) << setting;
        settings.replace(at, settings.find('\n', at) - at, setting);
    }
    std::ofstream(cfg, std::ios::trunc) << settings;

    const fsys::path keys_seen = root_ / "simhost-keys.txt";
    start_simhost(x, {"--keys", "--cold-and-dark"}, keys_seen.string());
    ASSERT_TRUE(simhost_->started());
    const auto& main_config = map_.config.windows.front();
    std::optional<ShownWindow> main;
    ASSERT_TRUE(wait_for([&] { return (main = shown(d, main_config.title)).has_value() || simhost_->wait(0); }, 40000));
    ASSERT_TRUE(main) << "simhost ended before showing \"" << main_config.title << "\"";

    // Battery on, then the FMC gauge docks the CDU.
    battery_on(d);
    if (HasFatalFailure()) return;
    const ws::HWND popup = dock_cdu(d);
    ASSERT_NE(popup, 0u) << "the CDU did not dock";
    const auto cdu_at_popup = [&](int ms) { return cdu_at(d, popup, main->id, ms); };
    std::optional<ShownWindow> cdu = cdu_at_popup(20000);
    ASSERT_TRUE(cdu) << "no CDU window at the pop-up";
    others_.push_back(cdu->pid);
    const QRect scratchpad = on_screen(*cdu, {cdu_face::kScreen.x, 300, cdu_face::kScreen.w, 41});
    ASSERT_TRUE(wait_for([&] {
        const QImage s = screen(d);
        return share(s, cdu->x, cdu->y, cdu->width, cdu->height, [](QColor c) { return c.green() > 150 && c.red() < 100; }) >
               0.001;
    }, 20000)) << "no CDU face at the pop-up";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the start-up's messages come and go

    // The main panel window has the keyboard; Scroll Lock on.  Letters go to
    // the scratchpad and never reach the panel.
    XSetInputFocus(d, main->id, RevertToParent, CurrentTime);
    scroll_lock(d, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const QImage before = screen(d);
    for (KeySym k : {XK_k, XK_l, XK_x}) type(d, k);
    EXPECT_TRUE(wait_for([&] { return changed(before, screen(d), scratchpad) > 40; }, 5000))
        << "the letters do not show in the scratchpad";
    EXPECT_EQ(file_text(keys_seen).find("key "), std::string::npos) << file_text(keys_seen);

    // Scroll Lock off: the letter is the panel's.
    scroll_lock(d, false);
    type(d, XK_q);
    EXPECT_TRUE(wait_for([&] { return file_text(keys_seen).find("key down \"q\"") != std::string::npos; }, 5000))
        << file_text(keys_seen);

    // Tab from the panel hides the docked CDU (and reaches the panel too);
    // the second Tab, from the same panel, shows it again where it was.
    const ShownWindow docked = *cdu;
    type(d, XK_Tab);
    EXPECT_TRUE(wait_for([&] { return !cdu_at_popup(0) && !shown(d, docked.title).has_value(); }, 10000))
        << "the first Tab did not hide the CDU";
    ws::RECT hidden{};
    EXPECT_TRUE(ws::GetWindowRect(popup, &hidden));
    EXPECT_EQ(hidden, (ws::RECT{0, 0, 1, 1}));
    EXPECT_EQ(focus_window(d), main->id);
    type(d, XK_Tab);
    EXPECT_TRUE(wait_for([&] {
        cdu = cdu_at_popup(0);
        return cdu && cdu->x == docked.x && cdu->y == docked.y && cdu->width == docked.width;
    }, 10000)) << "the second Tab did not show the CDU again";
    EXPECT_TRUE(wait_for([&] {
        const std::string seen = file_text(keys_seen);
        return seen.find("key down \"\t\"") != seen.rfind("key down \"\t\"");
    }, 5000)) << file_text(keys_seen);

    // The CDU takes the keyboard and a key of its face is clicked: two
    // seconds on, the keyboard is back with the simulator's main window.
    ASSERT_TRUE(cdu);
    XSetInputFocus(d, cdu->id, RevertToParent, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(wait_for([&] { return focus_window(d) == cdu->id; }, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const cdu_face::FaceKey* a_key = nullptr;
    for (const auto& k : cdu_face::keys())
        if (k.code == 30) a_key = &k;  // A
    ASSERT_TRUE(a_key);
    const QRect a = on_screen(*cdu, a_key->box);
    // FocusTime 2: at the clock's second two on from the key's, on the
    // main cycle's next half second: 1 to 2.5 s after the key (a busy
    // machine's timers given 1.5 s more), never at once.
    const auto pressed = std::chrono::steady_clock::now();
    click(d, a.center().x(), a.center().y());
    EXPECT_TRUE(wait_for([&] { return focus_window(d) == main->id; }, 6000))
        << "the keyboard stays with window " << focus_window(d) << ", not the main window " << main->id;
    const double back_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    std::printf("the keyboard came back %.2f s after the CDU key\n", back_s);
    EXPECT_GE(back_s, 0.9);
    EXPECT_LE(back_s, 4.0);

    // Closing the main window ends the run (while the display is there).
    ask_to_close(d, main->id);
    EXPECT_EQ(simhost_->wait(40000), std::optional<int>(0));
}

}  // namespace

namespace {

// The window manager's close of the docked CDU (Alt+F4 with the CDU in
// front, and the close a title bar or task bar sends) asks the question
// Escape and the menu's EXIT FMC ask, over the CDU's face: NO leaves
// Navcomputer running with the CDU where it was (its route and performance
// data with it), YES ends it.
TEST_F(KeyboardWindow, TheWindowManagersCloseOfTheDockedCduAsksFirst) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    Display* d = x.display();
    std::unique_ptr<Process> manager;
    ASSERT_TRUE(start_window_manager(x, manager)) << "openbox did not start (scripts/setup installs it)";
    // No tutorial screen over the CDU.
    const fsys::path cfg = root_ / "Skyrail Software" / "Waypoint Navigator" / "Navcomputer.cfg";
    std::string settings = file_text(cfg);
    const auto at = settings.find("Hide_Tutorials=");
    ASSERT_NE(at, std::string::npos);
    settings.replace(at, settings.find('\n', at) - at, "Hide_Tutorials=1");
    std::ofstream(cfg, std::ios::trunc) << settings;

    start_simhost(x, {"--cold-and-dark"});
    ASSERT_TRUE(simhost_->started());
    const auto& main_config = map_.config.windows.front();
    std::optional<ShownWindow> main;
    ASSERT_TRUE(wait_for([&] { return (main = shown(d, main_config.title)).has_value() || simhost_->wait(0); }, 40000));
    ASSERT_TRUE(main) << "simhost ended before showing \"" << main_config.title << "\"";
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // placed by the manager
    battery_on(d);
    if (HasFatalFailure()) return;
    ws::HWND popup = 0;
    for (int i = 0; i < 2 && popup == 0; ++i) popup = dock_cdu(d);
    ASSERT_NE(popup, 0u) << "the CDU did not dock";
    std::optional<ShownWindow> cdu = cdu_at(d, popup, main->id, 20000);
    ASSERT_TRUE(cdu) << "no CDU window at the pop-up";
    others_.push_back(cdu->pid);
    ASSERT_TRUE(wait_for([&] {
        return share(screen(d), cdu->x, cdu->y, cdu->width, cdu->height,
                     [](QColor c) { return c.green() > 150 && c.red() < 100; }) > 0.001;
    }, 20000)) << "no CDU face at the pop-up";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the start-up's messages come and go

    // The question's panel (320 x 200) lies centred on the face: its white
    // question across the middle, YES (yellow at first) and NO (cyan) below.
    // The face's own page has some white there too: the question is more.
    const QPoint centre(cdu->x + cdu->width / 2, cdu->y + cdu->height / 2);
    const auto white_share = [&] {
        return share(screen(d), centre.x() - 150, centre.y() - 31, 300, 66,
                     [](QColor c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; });
    };
    const double face_white = white_share();
    const auto question_shown = [&] {
        const QImage now = screen(d);
        const double yes = share(now, centre.x() - 99, centre.y() + 52, 78, 29,
                                 [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; });
        return white_share() > face_white + 0.03 && yes > 0.02;
    };
    ASSERT_FALSE(question_shown()) << "a question over the face before any close";
    const auto navcomputer_runs = [&] { return process_runs(static_cast<pid_t>(cdu->pid)); };

    struct Close {
        const char* what;
        std::function<void()> send;
    };
    const Close closes[] = {
        {"Alt+F4 with the CDU in front",
         [&] {
             raise_window(d, cdu->id);
             // The keys go where the keyboard is: to the CDU once the
             // manager has given it the focus (a loaded machine takes its
             // time), and a moment for its window to settle.
             if (!wait_for([&] { return focus_window(d) == cdu->id; }, 10000))
               ADD_FAILURE() << "the CDU did not take the keyboard when raised: it is with window " << focus_window(d);
             std::this_thread::sleep_for(std::chrono::milliseconds(500));
             const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L), f4 = XKeysymToKeycode(d, XK_F4);
             XTestFakeKeyEvent(d, alt, True, 0);
             XTestFakeKeyEvent(d, f4, True, 30);
             XTestFakeKeyEvent(d, f4, False, 30);
             XTestFakeKeyEvent(d, alt, False, 30);
             XSync(d, False);
         }},
        {"the manager's close message", [&] { ask_to_close(d, cdu->id); }},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.what);
        c.send();
        EXPECT_TRUE(wait_for(question_shown, 10000)) << "no question over the CDU";
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_TRUE(navcomputer_runs()) << "Navcomputer ended without asking";
        // NO: the question goes, the CDU stays docked where it was.
        click(d, centre.x() - 160 + 220, centre.y() - 100 + 166);
        EXPECT_TRUE(wait_for([&] { return !question_shown(); }, 10000)) << "NO leaves the question";
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ASSERT_TRUE(navcomputer_runs()) << "NO ended Navcomputer";
        const auto still = cdu_at(d, popup, main->id, 5000);
        EXPECT_TRUE(still && still->id == cdu->id) << "the CDU left the pop-up";
    }
    // YES ends it.
    ask_to_close(d, cdu->id);
    ASSERT_TRUE(wait_for(question_shown, 10000)) << "no question over the CDU";
    click(d, centre.x() - 160 + 100, centre.y() - 100 + 166);
    EXPECT_TRUE(wait_for([&] { return !navcomputer_runs(); }, 20000)) << "YES did not end Navcomputer";

    ask_to_close(d, main->id);
    EXPECT_TRUE(simhost_->wait(40000).has_value()) << "simhost stays after its main window was closed";
}

}  // namespace
