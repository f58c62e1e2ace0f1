#include "platform/winsys/native_focus_qt.h"

#include "platform/winsys/windows.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <memory>
#include <vector>

#if defined(AV_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define AV_NATIVE_FOCUS_X11 1
#endif

namespace ws {
namespace {

#if defined(AV_NATIVE_FOCUS_X11)

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window property `name` of `w` as 32-bit values.
std::vector<std::uint32_t> property(xcb_connection_t* c, xcb_window_t w, const char* name, xcb_atom_t type) {
    std::vector<std::uint32_t> out;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, name), type, 0, 1024), nullptr), &std::free);
    if (!r || r->format != 32) return out;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    return out;
}

// True while a window manager runs that activates windows on request.
bool managerActivates(xcb_connection_t* c, xcb_window_t root) {
    const auto check = property(c, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    if (check.empty()) return false;
    const auto self = property(c, check.front(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    if (self.empty() || self.front() != check.front()) return false;  // left behind by a manager that ended
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    for (std::uint32_t a : property(c, root, "_NET_SUPPORTED", XCB_ATOM_ATOM))
        if (a == active) return true;
    return false;
}

xcb_connection_t* connection() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void activate(std::uint64_t native) {
    xcb_connection_t* c = connection();
    if (!c || native == 0 || native > 0xFFFFFFFFu) return;
    const auto w = static_cast<xcb_window_t>(native);
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE) return;  // gone, or not on the screen
    if (managerActivates(c, g->root)) {
        // As a pager asks: the manager does not weigh the request's time.
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom(c, "_NET_ACTIVE_WINDOW");
        e.data.data32[0] = 2;
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, g->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    } else {
        // No manager: the server's focus itself, kept by the window's parent
        // should the window go.  The stacking order stays.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

#endif

class FocusWatch : public QObject {
public:
    explicit FocusWatch(QGuiApplication* app) : QObject(app) {
        QObject::connect(app, &QGuiApplication::focusWindowChanged, this, [](QWindow* w) {
            if (w) {
                if (const HWND hwnd = FindNativeWindow(w->winId())) NoteFocus(hwnd);
            } else if (const HWND had = GetFocus(); had != 0 && IsOwnWindow(had)) {
                // The keyboard left this program (for one of ours, which
                // records itself, or a stranger's): none of ours has it.
                NoteFocus(0);
            }
        });
    }
};

QPointer<FocusWatch> g_watch;

} // namespace

bool AttachNativeFocusToQt() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (g_watch || !gui) return false;
    g_watch = new FocusWatch(gui);
#if defined(AV_NATIVE_FOCUS_X11)
    if (connection()) SetNativeFocusHandler([](std::uint64_t native) { activate(native); });
#endif
    return true;
}

bool LinkNativeWindow(HWND hwnd, QWidget& widget) {
    QWidget* top = widget.window();
    return top && SetNativeWindow(hwnd, static_cast<std::uint64_t>(top->winId())) != 0;
}

bool KeepAboveWindow(QWidget& widget, HWND owner) {
    std::uint64_t native = 0;
    for (int depth = 0; owner != 0 && native == 0 && depth < 16; ++depth) {
        native = GetNativeWindow(owner);
        const HWND up = GetOwner(owner);
        owner = up != 0 ? up : GetParent(owner);
    }
    QWidget* top = widget.window();
    top->winId();  // the native window, made now when there is none
    QWindow* handle = top->windowHandle();
    if (!handle) return false;
    // One stand-in per foreign window at a time, made again for another.
    static QPointer<QWindow> foreign;
    if (native == 0) {
        handle->setTransientParent(nullptr);
        return false;
    }
    if (!foreign || foreign->winId() != static_cast<WId>(native)) {
        if (foreign && handle->transientParent() == foreign) handle->setTransientParent(nullptr);
        delete foreign;
        foreign = QWindow::fromWinId(static_cast<WId>(native));
    }
    if (!foreign) return false;
    handle->setTransientParent(foreign);
    return true;
}

} // namespace ws
