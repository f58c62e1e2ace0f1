#include "simhost/panel_view_window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "platform/winsys/clock.h"
#include "platform/winsys/native_focus_qt.h"
#include "platform/winsys/windows.h"
#include "platform/winsys/windows_qt.h"
#include "simhost/application.h"
#include "simhost/select_keys.h"

#ifdef SIMHOST_HAVE_X11
#include <xcb/xcb.h>
#endif

namespace simhost {

namespace {

// Sees the X server destroy one of our windows (another client may do it,
// as a window manager's "destroy" or xkill -id does), which Qt takes no
// notice of: a destroyed main window ends the run as a closed one does.
// And tells which of the watched windows the screen showed nothing of at
// the user's last click (the X server's visibility events: covered whole by
// other windows).  A window manager that raises the clicked window with its
// transients uncovers them before the program sees the click: a window
// uncovered within kJustUncovered counts as covered still.
class WindowWatch : public QAbstractNativeEventFilter {
public:
    explicit WindowWatch(WId watched) : watched_(watched) {}
    bool destroyed() const { return destroyed_; }
    bool covered(WId w) const {
        if (covered_.count(w) != 0) return true;
        const auto at = uncovered_at_.find(w);
        return at != uncovered_at_.end() && std::chrono::steady_clock::now() - at->second < kJustUncovered;
    }
    // The window's visibility events from now on.
    void watch_visibility([[maybe_unused]] QWidget& w) {
#ifdef SIMHOST_HAVE_X11
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return;
        const auto id = static_cast<xcb_window_t>(w.winId());
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        if (!a) return;
        const std::uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        std::free(a);
        xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
#endif
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef SIMHOST_HAVE_X11
        if (type == "xcb_generic_event_t") {
            const auto* e = static_cast<const xcb_generic_event_t*>(message);
            switch (e->response_type & 0x7f) {
                case XCB_DESTROY_NOTIFY:
                    if (static_cast<const xcb_destroy_notify_event_t*>(message)->window == watched_) destroyed_ = true;
                    break;
                case XCB_VISIBILITY_NOTIFY: {
                    const auto* v = static_cast<const xcb_visibility_notify_event_t*>(message);
                    if (v->state == XCB_VISIBILITY_FULLY_OBSCURED) {
                        covered_.insert(v->window);
                    } else if (covered_.erase(v->window) != 0) {
                        uncovered_at_[v->window] = std::chrono::steady_clock::now();
                    }
                    break;
                }
                case XCB_UNMAP_NOTIFY:
                    covered_.erase(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
                    uncovered_at_.erase(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
                    break;
                default:
                    break;
            }
        }
#else
        (void)type;
        (void)message;
#endif
        return false;
    }

private:
    static constexpr std::chrono::milliseconds kJustUncovered{2000};
    WId watched_;
    bool destroyed_ = false;
    std::set<WId> covered_;
    std::map<WId, std::chrono::steady_clock::time_point> uncovered_at_;
};

// An arrow cursor pointing `degrees` clockwise from up, hot spot at its tip.
QCursor arrow_cursor(double degrees) {
    constexpr int kSize = 24;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kSize / 2.0, kSize / 2.0);
    p.rotate(degrees);
    QPainterPath arrow;
    arrow.moveTo(0, -11);
    arrow.lineTo(8, -1);
    arrow.lineTo(3, -1);
    arrow.lineTo(3, 10);
    arrow.lineTo(-3, 10);
    arrow.lineTo(-3, -1);
    arrow.lineTo(-8, -1);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    p.end();
    const double r = degrees * 3.141592653589793 / 180.0;
    const int hx = static_cast<int>(std::lround(kSize / 2.0 + std::sin(r) * 11));
    const int hy = static_cast<int>(std::lround(kSize / 2.0 - std::cos(r) * 11));
    return QCursor(pm, std::clamp(hx, 0, kSize - 1), std::clamp(hy, 0, kSize - 1));
}

std::uint32_t button_of(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return panel::mouse::kLeftSingle;
        case Qt::RightButton:
            return panel::mouse::kRightSingle;
        default:
            return 0;
    }
}

}  // namespace

QCursor qt_cursor(CursorLook look) {
    switch (look) {
        case CursorLook::up_arrow:
            return QCursor(Qt::UpArrowCursor);
        case CursorLook::down_arrow:
            return arrow_cursor(180);
        case CursorLook::left_arrow:
            return arrow_cursor(270);
        case CursorLook::right_arrow:
            return arrow_cursor(90);
        case CursorLook::hand:
            return QCursor(Qt::PointingHandCursor);
        case CursorLook::crosshair:
            return QCursor(Qt::CrossCursor);
        case CursorLook::grab:
            return QCursor(Qt::ClosedHandCursor);
        case CursorLook::arrow:
            break;
    }
    return QCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------- PanelWindow

PanelWindow::PanelWindow(PanelView& view, std::uint32_t ident, QWidget* parent)
    : QWidget(parent), view_(view), ident_(ident) {
    const WindowView* w = view_.window(ident);
    size_ = w ? QSize(w->width, w->height) : QSize(640, 480);
    setWindowTitle(QString::fromStdString(w && !w->title.empty() ? w->title : "Panel " + std::to_string(ident)));
    resize(size_);
    // At the configured place; other programs find it there in the registry.
    ws::RECT r{};
    if (ws::GetWindowRect(view_.host().panel_window(ident_), &r)) move(r.left, r.top);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The hot spots' tooltips show as the pointer rests on them, also before
    // the window has been clicked (the simulator's panels are never active
    // windows under a bare X server).
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

QPoint PanelWindow::to_window(QPointF pt) const {
    const double sx = width() > 0 ? static_cast<double>(size_.width()) / width() : 1.0;
    const double sy = height() > 0 ? static_cast<double>(size_.height()) / height() : 1.0;
    return QPoint(static_cast<int>(std::floor(pt.x() * sx)), static_cast<int>(std::floor(pt.y() * sy)));
}

void PanelWindow::paintEvent(QPaintEvent*) {
    const QImage img = view_.render(ident_);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (img.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), img);
}

void PanelWindow::mousePressEvent(QMouseEvent* e) {
    if (on_press_) on_press_();
    const std::uint32_t button = button_of(e->button());
    if (!button) return;
    const QPoint at = to_window(e->position());
    if (view_.press(ident_, at.x(), at.y(), button)) update();
}

void PanelWindow::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = to_window(e->position());
    if (view_.host().held()) {
        view_.move(at.x(), at.y());
        return;
    }
    setCursor(qt_cursor(view_.at(ident_, at.x(), at.y()).cursor));
}

void PanelWindow::mouseReleaseEvent(QMouseEvent*) {
    view_.release();
    update();
}

// The registry windows follow the window on the screen, so that programs
// placing windows over the panel (the docked CDU, the start-up splash
// centred on the simulator's main window) find it there.
void PanelWindow::follow_registry() {
    const QRect g = geometry();
    const ws::HWND registry = view_.host().panel_window(ident_);
    ws::RECT r{};
    if (ws::GetWindowRect(registry, &r) &&
        (r.left != g.x() || r.top != g.y() || r.right - r.left != g.width() || r.bottom - r.top != g.height()))
        ws::SetWindowPos(registry, 0, g.x(), g.y(), g.width(), g.height(), ws::SWP_NOZORDER | ws::SWP_NOACTIVATE);
    if (view_.windows().empty() || view_.windows().front().ident != ident_) return;
    const ws::HWND main = view_.host().main_window();
    if (ws::GetWindowRect(main, &r) &&
        (r.left != g.x() || r.top != g.y() || r.right - r.left != g.width() || r.bottom - r.top != g.height()))
        ws::SetWindowPos(main, 0, g.x(), g.y(), g.width(), g.height(), ws::SWP_NOZORDER | ws::SWP_NOACTIVATE);
}

void PanelWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    follow_registry();
}

void PanelWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    follow_registry();
}

void PanelWindow::closeEvent(QCloseEvent* e) {
    view_.release();
    view_.host().close_window(ident_);
    closed_by_user_ = true;
    e->accept();
}

// The simulator's keyboard: what reaches a panel window (after the desktop
// keyboard's hook let it through) is written to the key log, and the select
// mode's keys act.
void PanelWindow::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (key_log_)
        *key_log_ << "key down \"" << text.toStdString() << "\" " << event->key() << " in \""
                  << windowTitle().toStdString() << "\"" << std::endl;
    char key = 0;
    if (event->key() == Qt::Key_Escape)
        key = select::kEscape;
    else if (text.size() == 1 && text[0].unicode() < 0x80)
        key = static_cast<char>(text[0].unicode());
    if (key != 0 && view_.host().type_key(key)) {
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::keyReleaseEvent(QKeyEvent* e) {
    if (key_log_ && !e->isAutoRepeat())
        *key_log_ << "key up \"" << e->text().toStdString() << "\" " << e->key() << " in \""
                  << windowTitle().toStdString() << "\"" << std::endl;
    QWidget::keyReleaseEvent(e);
}

bool PanelWindow::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QPoint at = to_window(help->pos());
        const PointInfo info = view_.at(ident_, at.x(), at.y());
        if (info.tooltip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(info.tooltip), this);
        return true;
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------- session

PanelViewSession::PanelViewSession(const std::filesystem::path& module, PanelConfig config)
    : config_(std::move(config)), pictures_(gfx::resource_folder_of(module) / "BITMAP") {}

PanelViewSession::~PanelViewSession() = default;

void PanelViewSession::prepare(HostOptions& options) { options.picture_size = pictures_.sizer(); }

void PanelViewSession::attach(Host& host) {
    pictures_.use_gauges([&host] { return host.module().gauges(); });
    view_ = std::make_unique<PanelView>(host, config_, pictures_);
}

bool PanelViewSession::screenshots(const std::filesystem::path& dir, std::ostream& log) {
    if (!view_) return false;
    std::string error;
    if (!make_application(false, error)) {
        log << "simhost: " << error << "\n";
        return false;
    }
    if (view_->host().frame_count() == 0) view_->host().frame();
    const auto files = view_->save_screenshots(dir, &error);
    for (const auto& f : files) log << "screenshot " << f.string() << "\n";
    if (!error.empty()) log << "simhost: " << error << "\n";
    return error.empty();
}

int PanelViewSession::run_windows(const volatile std::sig_atomic_t* stop, std::string* error) {
    const auto fail = [error](std::string cause) {
        if (error) *error = std::move(cause);
        return 1;
    };
    if (!view_) return fail("no gauge module and panel to show");
    std::string cause;
    if (!make_application(true, cause)) return fail(cause);
    if (QGuiApplication::primaryScreen() == nullptr) return fail("the display has no screen");
    Host& host = view_->host();
    if (view_->windows().empty()) return fail("the panel file has no windows");
    // The panel file's first window is the main one: closing it ends the run.
    const WindowView& main = view_->windows().front();
    if (!host.window_open(main.ident).value_or(false))
        return fail("the main window \"" + main.title + "\" is not open at the start");
    ws::AttachMessagesToQt();

    std::vector<std::unique_ptr<PanelWindow>> windows;
    for (const WindowView& w : view_->windows()) {
        windows.push_back(std::make_unique<PanelWindow>(*view_, w.ident));
        windows.back()->set_key_log(key_log_);
    }
    PanelWindow& main_window = *windows.front();
    // The windows that cover the main window's whole place are the cockpit's
    // views (the main panel, the overhead, the control stand, the approach
    // view); the smaller ones are pop-ups.  A pop-up is shown as an owned
    // window of the view it was opened over (the view last pressed; the main
    // panel before any), so that the window manager keeps it in front of
    // that view, as it keeps the docked CDU in front of the main panel: a
    // click on the view leaves it there.
    std::vector<bool> popup;
    for (const WindowView& w : view_->windows())
        popup.push_back(&w != &main && (w.width < main.width || w.height < main.height));
    PanelWindow* front_view = &main_window;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!popup[i]) windows[i]->set_on_press([&front_view, w = windows[i].get()] { front_view = w; });
        // A tool window: Qt ties only such windows to their transient parent
        // for the window manager.
        if (popup[i]) windows[i]->setWindowFlag(Qt::Tool, true);
    }
    // The registry's windows shown by these: giving one the focus gives the
    // real window the keyboard; the simulator's main window is the first.
    const auto show = [&](PanelWindow& w) {
        const auto at = std::find_if(windows.begin(), windows.end(), [&](const auto& p) { return p.get() == &w; });
        if (at != windows.end() && popup[static_cast<std::size_t>(at - windows.begin())]) {
            PanelWindow* owner = front_view->isVisible() ? front_view : &main_window;
            owner->winId();
            w.winId();
            if (w.windowHandle() && owner->windowHandle()) w.windowHandle()->setTransientParent(owner->windowHandle());
        }
        w.show();
        ws::LinkNativeWindow(host.panel_window(w.ident()), w);
        if (&w == &main_window) ws::LinkNativeWindow(host.main_window(), w);
    };

    WindowWatch destroy_watch(main_window.winId());
    QCoreApplication::instance()->installNativeEventFilter(&destroy_watch);
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (popup[i]) destroy_watch.watch_visibility(*windows[i]);
    // A pop-up's button on a pop-up out of sight (covered whole, or
    // minimised by the window manager) brings it to the front rather than
    // closing it.
    host.set_bring_to_front([&](std::uint32_t ident) {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            PanelWindow& w = *windows[i];
            if (w.ident() != ident || !popup[i] || !w.isVisible()) continue;
            if (!w.isMinimized() && !destroy_watch.covered(w.winId())) return false;
            w.showNormal();
            w.raise();
            w.activateWindow();
            return true;
        }
        return false;
    });

    std::uint64_t frames = host.frame_count();
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    auto step = [&] {
        // The virtual clock (after a scenario) follows real time too.
        const qint64 ms = elapsed.restart();
        host.advance(ws::virtualClock() ? ms : 0);
        const bool new_frame = host.frame_count() != frames;
        frames = host.frame_count();
        if (new_frame) view_->take_surfaces();
        bool any_open = false, user_closed = false;
        for (auto& w : windows) {
            const bool open = host.window_open(w->ident()).value_or(false);
            if (open && w->isHidden()) {
                w->reset_closed();
                show(*w);
            } else if (!open && w->isVisible()) {
                w->hide();
            }
            if (open && new_frame) w->update();
            any_open = any_open || open;
            user_closed = user_closed || w->closed_by_user();
        }
        if (!host.running() || !ws::IsWindow(host.main_window()) || main_window.closed_by_user() || destroy_watch.destroyed() ||
            (!any_open && user_closed) || (stop && *stop))
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    QObject::connect(&tick, &QTimer::timeout, step);
    step();
    tick.start(5);
    const int rc = QCoreApplication::exec();
    QCoreApplication::instance()->removeNativeEventFilter(&destroy_watch);
    host.set_bring_to_front(nullptr);
    windows.clear();
    return rc;
}

}  // namespace simhost
