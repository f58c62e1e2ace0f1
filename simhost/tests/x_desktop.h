// What the window tests share: an X server of the test's own (Xvfb),
// programs started under it, the windows it shows and its screen read back,
// X input events, and a simulator folder of the test's own with the
// shipped panel's design coordinates.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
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
#include "platform/winsys/tests/x_server.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>

namespace xdesk {

namespace fsys = std::filesystem;
using xtest::Process;
using xtest::XServer;
using xtest::process_runs;
using xtest::wait_for;

inline std::string title_of(Display* d, Window w) {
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

inline long cardinal_of(Display* d, Window w, const char* property) {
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

// The mapped top-level windows of the programs, at their places on the
// screen: the root's children, or under a window manager the windows in its
// frames (a frame has neither title nor process id).
inline void collect_shown(Display* d, Window parent, int depth, std::vector<ShownWindow>& out) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.c_class == InputOnly) continue;
        ShownWindow w{children[i], title_of(d, children[i]), cardinal_of(d, children[i], "_NET_WM_PID"), a.x, a.y,
                      a.width, a.height};
        if (depth > 0 && w.title.empty() && w.pid == 0) {
            if (depth < 3) collect_shown(d, children[i], depth + 1, out);
            continue;
        }
        if (depth == 0 && w.title.empty() && w.pid == 0) collect_shown(d, children[i], depth + 1, out);
        Window child = 0;
        if (depth > 0) XTranslateCoordinates(d, children[i], DefaultRootWindow(d), 0, 0, &w.x, &w.y, &child);
        out.push_back(w);
    }
    if (children) XFree(children);
}
inline std::vector<ShownWindow> shown_windows(Display* d) {
    std::vector<ShownWindow> out;
    collect_shown(d, DefaultRootWindow(d), 0, out);
    return out;
}

// Starts a window manager (openbox) on the display; false when none came
// up within the time.
inline bool start_window_manager(const XServer& x, std::unique_ptr<Process>& manager) {
    manager = std::make_unique<Process>(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                                        std::vector<std::string>{"DISPLAY=" + x.name()}, std::string{}, true);
    Display* d = x.display();
    return manager->started() && wait_for([&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                              1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                           data && count == 1;
        if (data) XFree(data);
        return found;
    }, 15000);
}

inline std::optional<ShownWindow> shown(Display* d, const std::string& title) {
    for (const auto& w : shown_windows(d))
        if (w.title == title) return w;
    return std::nullopt;
}

// A drawable's pixels (a window's with what shows of its children, or a
// pixmap's).
inline QImage image_of(Display* d, Drawable drawable, int w, int h) {
    XImage* x = XGetImage(d, drawable, 0, 0, w, h, AllPlanes, ZPixmap);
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

inline QImage screen(Display* d) {
    return image_of(d, DefaultRootWindow(d), DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
}

// What the programs' top-level windows showed, kept after they went.  With
// the root's children redirected (`redirect`, automatic compositing: the
// screen looks the same) every window draws into a pixmap of its own; the
// recorder names that pixmap at each map and resize, which keeps it, with
// the last picture drawn into it, after the window is unmapped or
// destroyed.  It does so on a connection and thread of its own, woken by
// the server's events, so that a window shown for a moment only (a
// start-up splash) is kept however busy or late the test is.  No window
// manager: the root's children are the programs' windows.
class WindowRecorder {
public:
    struct Shot {
        Window id = 0;
        int x = 0, y = 0, width = 0, height = 0;  // on the screen
        Pixmap pixmap = 0;                         // readable through any connection
    };

    // False when the server cannot redirect.
    static bool redirect(Display* d) {
        int event = 0, error = 0, major = 0, minor = 2;
        if (!XCompositeQueryExtension(d, &event, &error) || !XCompositeQueryVersion(d, &major, &minor) ||
            (major == 0 && minor < 2))
            return false;
        XCompositeRedirectSubwindows(d, DefaultRootWindow(d), CompositeRedirectAutomatic);
        XSync(d, False);
        return true;
    }

    // Recording from now on (nothing when the display cannot be opened).
    explicit WindowRecorder(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
        if (d_ == nullptr) return;
        XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
        XSync(d_, False);
        thread_ = std::thread([this] { record(); });
    }
    ~WindowRecorder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (d_) XCloseDisplay(d_);  // the named pixmaps go with the connection
    }
    WindowRecorder(const WindowRecorder&) = delete;
    WindowRecorder& operator=(const WindowRecorder&) = delete;

    bool recording() const { return d_ != nullptr; }
    // Every place and size each window was shown at, in order.
    std::vector<Shot> shots() const {
        std::lock_guard lock(mutex_);
        return shots_;
    }

private:
    void record() {
        while (!stop_) {
            if (XPending(d_) == 0) {
                pollfd p{ConnectionNumber(d_), POLLIN, 0};
                ::poll(&p, 1, 20);
                continue;
            }
            XEvent e;
            XNextEvent(d_, &e);
            if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d_)) {
                keep(e.xmap.window);
            } else if (e.type == ConfigureNotify && e.xconfigure.event == DefaultRootWindow(d_)) {
                const XConfigureEvent& c = e.xconfigure;
                std::optional<Shot> last;
                {
                    std::lock_guard lock(mutex_);
                    for (auto s = shots_.rbegin(); s != shots_.rend() && !last; ++s)
                        if (s->id == c.window) last = *s;
                }
                if (!last) continue;  // not shown yet
                if (last->width != c.width || last->height != c.height) {
                    keep(c.window);  // a new pixmap
                } else if (last->x != c.x || last->y != c.y) {
                    std::lock_guard lock(mutex_);
                    shots_.push_back({c.window, c.x, c.y, c.width, c.height, last->pixmap});
                }
            }
        }
    }
    void keep(Window w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d_, w, &a) || a.map_state != IsViewable) return;  // gone meanwhile
        const Pixmap p = XCompositeNameWindowPixmap(d_, w);
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(d_, p, &root, &x, &y, &width, &height, &border, &depth)) return;  // unmapped meanwhile
        std::lock_guard lock(mutex_);
        shots_.push_back({w, a.x, a.y, a.width, a.height, p});
    }

    Display* d_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Shot> shots_;
};

// The share of pixels in a screen rectangle that `is` picks.
inline double share(const QImage& img, int x, int y, int w, int h, const std::function<bool(QColor)>& is) {
    int hits = 0, all = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i, ++all)
            if (img.valid(i, j) && is(img.pixelColor(i, j))) ++hits;
    return all ? static_cast<double>(hits) / all : 0;
}

inline void click(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, 30);
    XTestFakeButtonEvent(d, 1, False, 60);
    XFlush(d);
}

// What a window manager sends for the close button of the title bar.
inline void ask_to_close(Display* d, Window w) {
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

// What a pager or task bar sends to raise and focus a window: the manager
// brings it to the top.
inline void raise_window(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager: obeyed whatever the focus
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
}

// A simulator folder of the test's own, from the laid-out one: files copied
// (the programs write their settings and state beside themselves), the
// large read-only folders linked, and of the programs only the 72-500's.
inline fsys::path lay_out_root(const fsys::path& root) {
    const fsys::path from = LAID_OUT_ROOT;
    const fsys::path nc = fsys::path("Skyrail Software") / "Waypoint Navigator";
    fsys::remove_all(root);
    fsys::create_directories(root / nc);
    for (const auto& e : fsys::directory_iterator(from)) {
        const fsys::path name = e.path().filename();
        // The gauge's log is no part of the layout: runs in the shared
        // folder beside this test write and delete it (copied as it went,
        // the copy failed on a file no longer there).
        if (name == "PerformanceGauge.txt") continue;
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
    // The settings as shipped: other tests' programs run in the laid-out
    // folder and write theirs there.
    fsys::copy_file(SHIPPED_NC_CONFIG, root / nc / "Navcomputer.cfg", fsys::copy_options::overwrite_existing);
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

constexpr const char* kAircraft = "Aircraft\\ATR 72-500 Aerovane Pro";
constexpr int kOverheadIdent = 20;  // the overhead panel's window ident

// A window test: a namespace and simulator folder of its own, the shipped
// panel's map, and the programs it started ended at its end.
class DesktopTest : public ::testing::Test {
protected:
    explicit DesktopTest(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        tag_ = std::to_string(::getpid());
        ws::setNamespace(name_ + tag_);
        root_ = lay_out_root(fsys::temp_directory_path() / (name_ + "_window_" + tag_));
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

    // simhost with the module on the 72-500's panel, its windows on the
    // test's display, with further options; its standard output into
    // `output` when one is given.
    void start_simhost(const XServer& x, const std::vector<std::string>& options, const std::string& output = {}) {
        std::vector<std::string> argv{SIMHOST_PROGRAM, "--simroot", root_.string(), "--module",
                                      (root_ / "Gauges" / "Gaugepack.gau").string(), "--aircraft", kAircraft, "--window"};
        argv.insert(argv.end(), options.begin(), options.end());
        simhost_ = std::make_unique<Process>(
            argv,
            std::vector<std::string>{"DISPLAY=" + x.name(), "QT_QPA_PLATFORM", "AV_NAMESPACE=" + name_ + tag_,
                                     "AV_SIMROOT=" + root_.string(),
                                     // The X keyboard library reads counted strings with strndup.
                                     "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0"},
            output);
    }

    // The battery switched on: the overhead opened from its hot spot on the
    // main panel, the switch clicked, the overhead closed by its own spot.
    void battery_on(Display* d) {
        const auto* overhead = map_.window(kOverheadIdent);
        ASSERT_TRUE(overhead);
        click_gauge(d, "MPNL", 1000, 50);
        ASSERT_TRUE(wait_for([&] { return shown(d, overhead->title).has_value(); }, 15000)) << overhead->title;
        click_gauge(d, "ELEC", 220, 180);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        click_gauge(d, "OVHC", 40, 15);
        ASSERT_TRUE(wait_for([&] { return !shown(d, overhead->title).has_value(); }, 15000)) << "the overhead stays open";
    }

    // The FMC gauge clicked: Navcomputer starts and docks its CDU into the
    // gauge's pop-up, which comes back (0 when it did not dock).
    ws::HWND dock_cdu(Display* d) {
        click_gauge(d, "FMC", 62, 15);
        return docked_popup();
    }
    ws::HWND docked_popup() {
        ws::HWND popup = 0;
        const bool docked = wait_for([&] {
            popup = ws::FindWindow(std::nullopt, "Skyrail 737 FMC Pop");
            return popup != 0 && !ws::ChildWindows(popup).empty();
        }, 30000);
        return docked ? popup : 0;
    }

    // The docked CDU: the window of another program shown exactly at the
    // pop-up's place with the face's shape (508 x 768; the start-up's splash
    // shows there first), waited for up to `ms`.
    std::optional<ShownWindow> cdu_at(Display* d, ws::HWND popup, Window except, int ms) {
        std::optional<ShownWindow> found;
        wait_for([&] {
            ws::RECT r{};
            if (!ws::GetWindowRect(popup, &r)) return false;
            for (const auto& w : shown_windows(d))
                if (w.pid != 0 && w.id != except && w.x == r.left && w.y == r.top && w.width == r.right - r.left &&
                    w.height == r.bottom - r.top && w.width > 1 && std::abs(w.height * 508 - w.width * 768) <= 768)
                    found = w;
            return found.has_value();
        }, ms);
        return found;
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

    std::string name_;
    std::string tag_;
    fsys::path root_;
    PanelMap map_;
    std::unique_ptr<Process> simhost_;
    std::vector<long> others_;  // programs the run started (to end should the test fail)
};

}  // namespace xdesk
