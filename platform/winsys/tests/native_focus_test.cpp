// The real keyboard focus on an X server of the test's own (Xvfb): SetFocus
// gives a window's native window the X server's input focus while no window
// manager runs, and asks the manager (_NET_ACTIVE_WINDOW) once one
// announces itself; the focus record follows the keyboard the window
// system hands to one of our windows, and away from them.
#include "platform/winsys/native_focus_qt.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"
#include "platform/winsys/windows_qt.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>
#include <filesystem>

#include <gtest/gtest.h>

// Last: the X headers define names (Status, None, Bool) that others use.
#include "platform/winsys/tests/x_server.h"
#include <X11/Xatom.h>

namespace {

using xtest::wait_for;

Window focus_of(Display* d) {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(d, &w, &revert);
    return w;
}

bool viewable(Display* d, WId w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, static_cast<Window>(w), &a) && a.map_state == IsViewable;
}

// Waits while the application runs its events.
bool settle(const std::function<bool()>& done, int ms = 5000) {
    return wait_for([&] {
        QApplication::processEvents();
        return done();
    }, ms);
}

TEST(NativeFocus, TheKeyboardGoesToTheWindowWithAndWithoutAManager) {
    xtest::XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (scripts/setup installs it)";
    Display* d = x.display();
    ::setenv("DISPLAY", x.name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ws::setNamespace("nativefocus" + std::to_string(::getpid()));
    int argc = 1;
    char name[] = "native_focus_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ASSERT_TRUE(ws::AttachMessagesToQt());

    const ws::HWND main = ws::CreateWindow({.className = "FS98MAIN", .title = "Main"});
    const ws::HWND child = ws::CreateWindow({.className = "FS98CHILD", .title = "Panel", .parent = main});
    const ws::HWND other = ws::CreateWindow({.className = "Other", .title = "Other"});
    QWidget main_view, other_view;
    main_view.setGeometry(0, 0, 200, 100);
    other_view.setGeometry(300, 0, 200, 100);
    main_view.show();
    other_view.show();
    ASSERT_TRUE(settle([&] { return viewable(d, main_view.winId()) && viewable(d, other_view.winId()); }));
    ASSERT_TRUE(ws::LinkNativeWindow(main, main_view));
    ASSERT_TRUE(ws::LinkNativeWindow(other, other_view));
    EXPECT_EQ(ws::GetNativeWindow(main), main_view.winId());
    EXPECT_EQ(ws::FindNativeWindow(other_view.winId()), other);
    EXPECT_EQ(ws::FindNativeWindow(0), 0u);

    // No manager: the X server's focus itself, also for a child window
    // (its parent's native window) and when the record names it already.
    XSetInputFocus(d, static_cast<Window>(other_view.winId()), RevertToParent, CurrentTime);
    XSync(d, False);
    ws::SetFocus(child);
    EXPECT_TRUE(wait_for([&] { return focus_of(d) == main_view.winId(); }, 3000)) << focus_of(d);
    XSetInputFocus(d, static_cast<Window>(other_view.winId()), RevertToParent, CurrentTime);
    XSync(d, False);
    ws::SetFocus(child);
    EXPECT_TRUE(wait_for([&] { return focus_of(d) == main_view.winId(); }, 3000)) << focus_of(d);

    // The window system hands the other window the keyboard: the record follows.
    XSetInputFocus(d, static_cast<Window>(other_view.winId()), RevertToParent, CurrentTime);
    XSync(d, False);
    EXPECT_TRUE(settle([&] { return ws::GetFocus() == other; })) << ws::GetFocus();
    // ... and to a stranger's window: none of ours has it.
    const Window stranger = XCreateSimpleWindow(d, DefaultRootWindow(d), 600, 0, 50, 50, 0, 0, 0);
    XMapWindow(d, stranger);
    XSync(d, False);
    ASSERT_TRUE(wait_for([&] { return viewable(d, stranger); }, 3000));
    XSetInputFocus(d, stranger, RevertToParent, CurrentTime);
    XSync(d, False);
    EXPECT_TRUE(settle([&] { return ws::GetFocus() == 0; })) << ws::GetFocus();

    // A manager announces itself: it is asked, as a pager asks, and decides.
    const Window root = DefaultRootWindow(d);
    const Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom check_atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    for (Window w : {root, check})
        XChangeProperty(d, w, check_atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&active), 1);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    ws::SetFocus(main);
    XEvent asked{};
    EXPECT_TRUE(wait_for([&] {
        while (XPending(d)) {
            XNextEvent(d, &asked);
            if (asked.type == ClientMessage && asked.xclient.message_type == active) return true;
        }
        return false;
    }, 3000));
    EXPECT_EQ(asked.xclient.window, main_view.winId());
    EXPECT_EQ(asked.xclient.data.l[0], 2);
    EXPECT_EQ(focus_of(d), stranger);  // the manager moves it, not we

    ws::ShutdownWindows();
    std::error_code ec;
    std::filesystem::remove_all(ws::runtimeFolder(), ec);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's X11 platform reads the keyboard through a library that takes
    // counted strings with strndup, which the sanitizer's strict string
    // checks report: this program runs again without them.
    if (const char* options = std::getenv("ASAN_OPTIONS");
        options && std::strstr(options, "strict_string_checks=1") && !std::strstr(options, "strict_string_checks=0")) {
        const std::string relaxed = std::string(options) + ":strict_string_checks=0";
        ::setenv("ASAN_OPTIONS", relaxed.c_str(), 1);
        ::execv("/proc/self/exe", argv);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
