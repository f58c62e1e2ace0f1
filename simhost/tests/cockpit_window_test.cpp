// The main job on a real display: an X server of the test's own (Xvfb), the
// simulator stand-in with the built Gaugepack module on the shipped 72-500
// panel, and a user's clicks sent as X input events (XTest) at the panel's
// design coordinates.  What the user would see is read back from the
// screen.  The test leaves a picture of the screen with the CDU docked in
// COCKPIT_SCREENSHOT.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"
#include "simhost/host.h"
#include "simhost/module_loader.h"
#include "simhost/panel_config.h"

// Last: the X headers define names (Status, None, Bool) that others use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

namespace fsys = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kAircraft = "Aircraft\\ATR 72-500 Aerovane Pro";
constexpr int kOverhead = 20;  // the overhead panel's window ident

bool wait_for(const std::function<bool()>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A program started with extra environment variables (name=value; a bare
// name removes the variable).
class Process {
public:
    Process(std::vector<std::string> argv, const std::vector<std::string>& env) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            bool replaced = false;
            for (const auto& x : env) replaced = replaced || v.substr(0, v.find('=')) == x.substr(0, x.find('='));
            if (!replaced) vars.push_back(v);
        }
        for (const auto& x : env)
            if (x.find('=') != std::string::npos) vars.push_back(x);
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status once the program ended within `ms` (-1 for a signal).
    std::optional<int> wait(int ms) {
        if (status_) return status_;
        wait_for([&] {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) != pid_) return false;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            return true;
        }, ms);
        return status_;
    }
    void stop() {
        if (pid_ <= 0 || status_) return;
        ::kill(pid_, SIGTERM);
        if (!wait(3000)) {
            ::kill(pid_, SIGKILL);
            wait(3000);
        }
    }

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
};

// True while a process (not a child of ours) runs: not gone, not a zombie.
bool process_runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// An X server of the test's own on a free display number.
class XServer {
public:
    XServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // Xvfb gets the writing end only
        xvfb_ = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24",
                                     "-nolisten", "tcp", "-noreset"},
            std::vector<std::string>{});
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
    ~XServer() {
        if (display_) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<Process> xvfb_;
    std::string name_;
    Display* display_ = nullptr;
};

std::string title_of(Display* d, Window w) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

long cardinal_of(Display* d, Window w, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (count == 1) value = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return value;
}

struct ShownWindow {
    Window id = 0;
    std::string title;
    long pid = 0;
    int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

// The mapped top-level windows (no window manager: the root's children).
std::vector<ShownWindow> shown_windows(Display* d) {
    std::vector<ShownWindow> out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.c_class == InputOnly) continue;
        out.push_back({children[i], title_of(d, children[i]), cardinal_of(d, children[i], "_NET_WM_PID"), a.x, a.y,
                       a.width, a.height});
    }
    if (children) XFree(children);
    return out;
}

std::optional<ShownWindow> shown(Display* d, const std::string& title) {
    for (const auto& w : shown_windows(d))
        if (w.title == title) return w;
    return std::nullopt;
}

QImage screen(Display* d) {
    const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    XImage* x = XGetImage(d, DefaultRootWindow(d), 0, 0, w, h, AllPlanes, ZPixmap);
    if (!x) return {};
    QImage img;
    if (x->bits_per_pixel == 32 && x->byte_order == LSBFirst) {
        img = QImage(reinterpret_cast<const uchar*>(x->data), w, h, x->bytes_per_line, QImage::Format_RGB32).copy();
    } else {
        img = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w; ++i) img.setPixel(i, y, static_cast<QRgb>(XGetPixel(x, i, y)) | 0xFF000000u);
    }
    XDestroyImage(x);
    return img;
}

// The share of pixels in a screen rectangle that `is` picks.
double share(const QImage& img, int x, int y, int w, int h, const std::function<bool(QColor)>& is) {
    int hits = 0, all = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i, ++all)
            if (img.valid(i, j) && is(img.pixelColor(i, j))) ++hits;
    return all ? static_cast<double>(hits) / all : 0;
}

void click(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, 30);
    XTestFakeButtonEvent(d, 1, False, 60);
    XFlush(d);
}

// What a window manager sends for the close button of the title bar.
void ask_to_close(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

// A simulator folder of the test's own, from the laid-out one: files copied
// (the programs write their settings and state beside themselves), the
// large read-only folders linked, and of the programs only the 72-500's.
fsys::path lay_out_root(const fsys::path& root) {
    const fsys::path from = LAID_OUT_ROOT;
    const fsys::path nc = fsys::path("Skyrail Software") / "Waypoint Navigator";
    fsys::remove_all(root);
    fsys::create_directories(root / nc);
    for (const auto& e : fsys::directory_iterator(from)) {
        const fsys::path name = e.path().filename();
        if (name == "Sound")
            fsys::create_directory_symlink(e.path(), root / name);
        else if (name != "Skyrail Software")
            fsys::copy(e.path(), root / name, fsys::copy_options::recursive);
    }
    for (const auto& e : fsys::directory_iterator(from / nc)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory() && name != "Saved Plans")
            fsys::create_directory_symlink(e.path(), root / nc / name);
        else if (e.is_directory() || name.find('.') != std::string::npos || name == "Navcomputer72-500")
            fsys::copy(e.path(), root / nc / name, fsys::copy_options::recursive);
    }
    return root;
}

// Design coordinates: a point of a gauge (in its own pixels) in its window
// of the shipped panel file.
struct PanelMap {
    simhost::PanelConfig config;
    simhost::GaugeModule module;

    const simhost::PanelWindowConfig* window(std::uint32_t ident) const {
        for (const auto& w : config.windows)
            if (w.ident == ident) return &w;
        return nullptr;
    }
    // The window of the gauge's first placement and the point in it.
    std::pair<std::uint32_t, QPoint> at(const std::string& gauge, double gx, double gy) const {
        const panel::GAUGEHDR* g = module.find(gauge);
        for (const auto& w : config.windows)
            for (const auto& p : w.gauges)
                if (g && p.gauge == gauge) {
                    const double design = g->size_x_mm > 0 ? g->size_x_mm : 100;
                    const double scale = p.w > 0 ? p.w / design : 1.0;
                    return {w.ident, QPoint(p.x + static_cast<int>(gx * scale), p.y + static_cast<int>(gy * scale))};
                }
        ADD_FAILURE() << "no gauge " << gauge << " on the panel";
        return {0, {}};
    }
};

class CockpitWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tag_ = std::to_string(::getpid());
        ws::setNamespace("cockpit" + tag_);
        root_ = lay_out_root(fsys::temp_directory_path() / ("cockpit_window_" + tag_));
        const auto cfg = simhost::read_panel_config((root_ / "Aircraft" / "ATR 72-500 Aerovane Pro" / "panel" / "panel.cfg").string());
        ASSERT_TRUE(cfg);
        map_.config = *cfg;
        ASSERT_TRUE(map_.module.load(root_ / "Gauges" / "Gaugepack.gau", simhost::Host::panels())) << map_.module.error();
    }
    void TearDown() override {
        simhost_.reset();
        for (long pid : others_)
            if (process_runs(static_cast<pid_t>(pid))) ::kill(static_cast<pid_t>(pid), SIGKILL);
        map_.module.unload();
        ws::ShutdownWindows();
        std::error_code ec;
        fsys::remove_all(ws::runtimeFolder(), ec);
        fsys::remove_all(root_, ec);
    }

    // Clicks a gauge point in its window as shown on the screen.
    void click_gauge(Display* d, const std::string& gauge, double gx, double gy) {
        const auto [ident, point] = map_.at(gauge, gx, gy);
        const auto* w = map_.window(ident);
        ASSERT_TRUE(w);
        const auto shown_window = shown(d, w->title);
        ASSERT_TRUE(shown_window) << w->title << " is not on the screen";
        click(d, shown_window->x + point.x() * shown_window->width / w->width,
              shown_window->y + point.y() * shown_window->height / w->height);
    }

    std::string tag_;
    fsys::path root_;
    PanelMap map_;
    std::unique_ptr<Process> simhost_;
    std::vector<long> others_;  // programs the run started (to end should the test fail)
};

TEST_F(CockpitWindow, OpensFliesFromClicksStartsTheDockedCduAndEndsWhenClosed) {
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    Display* d = x.display();
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(d, &event, &error, &major, &minor));

    simhost_ = std::make_unique<Process>(
        std::vector<std::string>{SIMHOST_PROGRAM, "--simroot", root_.string(), "--module",
                                 (root_ / "Gauges" / "Gaugepack.gau").string(), "--aircraft", kAircraft, "--model", "--window"},
        std::vector<std::string>{"DISPLAY=" + x.name(), "QT_QPA_PLATFORM", "AV_NAMESPACE=cockpit" + tag_,
                                 "AV_SIMROOT=" + root_.string(),
                                 // The X keyboard library reads counted strings with strndup.
                                 "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0"});
    ASSERT_TRUE(simhost_->started());

    // The main window on the screen under the panel file's title.
    const auto& main_config = map_.config.windows.front();
    std::optional<ShownWindow> main;
    ASSERT_TRUE(wait_for([&] { return (main = shown(d, main_config.title)).has_value() || simhost_->wait(0); }, 40000));
    ASSERT_TRUE(main) << "simhost ended with " << simhost_->wait(0).value_or(-99) << " before showing \"" << main_config.title << "\"";
    EXPECT_EQ(main->width, main_config.width);
    EXPECT_EQ(main->height, main_config.height);

    // Cold and dark: the PFD shows nothing.
    const auto [pfd_window, pfd] = map_.at("PFD", 0, 0);
    const auto [pfd_window_end, pfd_end] = map_.at("PFD", 100, 100);
    const QRect pfd_rect(main->x + pfd.x(), main->y + pfd.y(), pfd_end.x() - pfd.x(), pfd_end.y() - pfd.y());
    const auto sky = [](QColor c) { return c.blue() > 150 && c.blue() > c.red() + 60; };
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(share(screen(d), pfd_rect.x(), pfd_rect.y(), pfd_rect.width(), pfd_rect.height(), sky), 0.02);

    // The overhead from its hot spot on the main panel, the battery on it,
    // then the overhead closed by its own hot spot.
    const auto* overhead = map_.window(kOverhead);
    ASSERT_TRUE(overhead);
    click_gauge(d, "MPNL", 1000, 50);
    ASSERT_TRUE(wait_for([&] { return shown(d, overhead->title).has_value(); }, 15000)) << overhead->title;
    click_gauge(d, "ELEC", 220, 180);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click_gauge(d, "OVHC", 40, 15);
    ASSERT_TRUE(wait_for([&] { return !shown(d, overhead->title).has_value(); }, 15000)) << "the overhead stays open";

    // The displays have power: the PFD's sky.
    EXPECT_TRUE(wait_for([&] { return share(screen(d), pfd_rect.x(), pfd_rect.y(), pfd_rect.width(), pfd_rect.height(), sky) > 0.1; },
                         20000))
        << "the PFD stays dark after the battery click";

    // The FMC gauge starts Navcomputer, whose CDU docks into the gauge's pop-up.
    const QImage panel_only = screen(d);
    click_gauge(d, "FMC", 62, 15);
    ws::HWND popup = 0;
    ASSERT_TRUE(wait_for([&] {
        popup = ws::FindWindow(std::nullopt, "Skyrail 737 FMC Pop");
        return popup != 0 && !ws::ChildWindows(popup).empty();
    }, 30000)) << "the CDU did not dock";
    std::optional<ShownWindow> cdu;
    ws::RECT r{};
    ASSERT_TRUE(wait_for([&] {
        if (!ws::GetWindowRect(popup, &r)) return false;
        for (const auto& w : shown_windows(d))
            if (w.pid != 0 && w.id != main->id && w.x == r.left && w.y == r.top && w.width == r.right - r.left &&
                w.height == r.bottom - r.top)
                cdu = w;
        return cdu.has_value();
    }, 20000)) << "no window on the screen at the pop-up " << r.left << "," << r.top << " " << r.right - r.left << "x"
               << r.bottom - r.top;
    others_.push_back(cdu->pid);
    // The CDU face is drawn there, over the panel: most of the pixels changed,
    // the screen's green text among them.
    const auto cdu_drawn = [&] {
        const QImage now = screen(d);
        int changed = 0, green = 0;
        for (int y = cdu->y; y < cdu->y + cdu->height; ++y)
            for (int x = cdu->x; x < cdu->x + cdu->width; ++x) {
                const QColor a = panel_only.pixelColor(x, y), b = now.pixelColor(x, y);
                changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30;
                green += b.green() > 150 && b.red() < 100 && b.blue() < 100;
            }
        return changed > cdu->width * cdu->height / 2 && green > 200;
    };
    ASSERT_TRUE(wait_for(cdu_drawn, 20000)) << "no CDU face at the pop-up";
    const QImage shot = screen(d);
    const fsys::path shot_path = COCKPIT_SCREENSHOT;
    fsys::create_directories(shot_path.parent_path());
    EXPECT_TRUE(shot.copy(0, 0, std::max(main->width, cdu->x + cdu->width), std::max(main->height, cdu->y + cdu->height))
                    .save(QString::fromStdString(shot_path.string())));

    // Closing the main window ends the run, and Navcomputer with it.
    // (Its closing road waits for Navcomputer's window for some seconds.)
    ask_to_close(d, main->id);
    EXPECT_TRUE(wait_for([&] { return !shown(d, main_config.title).has_value(); }, 10000)) << "the main window stays";
    EXPECT_EQ(simhost_->wait(40000), std::optional<int>(0));
    EXPECT_TRUE(wait_for([&] { return !process_runs(static_cast<pid_t>(cdu->pid)); }, 20000)) << "Navcomputer stays";
}

}  // namespace
