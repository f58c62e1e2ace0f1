#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "platform/winsys/windows_qt.h"
#include "xp_test_support.h"

#include <QCoreApplication>
#include <QTimer>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using QtLoop = xptest::Isolated;

// Timers, posted messages and messages from another process all run from
// the Qt event loop once attached.
TEST_F(QtLoop, DispatchesTimersPostsAndForeignMessages) {
    int argc = 1;
    char name[] = "xp";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(ws::AttachMessagesToQt());
    EXPECT_FALSE(ws::AttachMessagesToQt());

    int ticks = 0, posted = 0, foreign = 0;
    const ws::HWND w = ws::CreateWindow(
        {.className = "FS98MAIN", .title = "Qt host",
         .proc = [&](ws::HWND, ws::UINT m, ws::WPARAM, ws::LPARAM) -> ws::LRESULT {
             if (m == ws::WM_USER) ++posted;
             if (m == ws::WM_USER + 1) ++foreign;
             return 5;
         }});
    ASSERT_NE(w, 0u);
    ws::SetTimer(w, 1, 20, [&](auto...) { ++ticks; });
    ws::PostMessage(w, ws::WM_USER, 0, 0);

    // Another process sends to our window while our Qt loop runs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ws::LRESULT r = 0;
        const ws::HWND found = ws::FindWindow(std::nullopt, "Qt host");
        const bool ok = found && ws::SendMessageTimeout(found, ws::WM_USER + 1, 0, 0, 0, 5000, &r) && r == 5;
        _exit(ok ? 0 : 1);
    }

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ticks >= 3 && posted == 1 && foreign == 1) app.quit();
    });
    poll.start(5);
    QTimer::singleShot(10000, &app, [&] { app.quit(); });
    app.exec();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(foreign, 1);
    ws::SetWakeHandler({});
}

} // namespace
