#include "platform/winsys/windows_qt.h"

#include "platform/winsys/keyboard_qt.h"
#include "platform/winsys/native_focus_qt.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "platform/winsys/windows_loop.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace ws {
namespace {

class QtPump : public QObject {
public:
    explicit QtPump(QObject* parent) : QObject(parent) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { pump(); });
    }
    // Something changed: look again soon (from the loop, not from inside the
    // caller).
    void schedule() {
        if (!timer_.isActive() || timer_.remainingTime() > 0) timer_.start(0);
    }
    void pump() {
        if (detail::sharedClockHoldsLoop()) {
            // A follower of the shared clock: woken by the master's turns
            // (through the socket), and now and then to look after it.  It
            // takes turns once its event loop runs: its start-up is over.
            if (QThread::currentThread()->loopLevel() > 0)
                PumpMessages();
            else
                detail::serveIncoming();
            watchSocket();
            timer_.start(kFollowerLookMs);
            return;
        }
        PumpMessages();
        watchSocket();
        std::int64_t next = NextTimerDelayMs();
        if (detail::postedPending()) next = 0;
        if (next >= 0)
            timer_.start(static_cast<int>(std::min<std::int64_t>(next, 0x7FFFFFFF)));
        else
            timer_.stop();
    }

private:
    static constexpr int kFollowerLookMs = 50;

    void watchSocket() {
        watch(notifier_, EndpointSocket());
        watch(clockNotifier_, detail::sharedClockWakeFd());
    }
    void watch(QSocketNotifier*& notifier, int fd) {
        if (fd < 0 || (notifier && notifier->socket() == fd)) return;
        delete notifier;
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        QObject::connect(notifier, &QSocketNotifier::activated, this, [this] { pump(); });
    }

    QTimer timer_;
    QSocketNotifier* notifier_ = nullptr;
    QSocketNotifier* clockNotifier_ = nullptr;  // the shared clock's turns
};

QPointer<QtPump> g_pump;

} // namespace

bool AttachMessagesToQt(QObject* parent) {
    if (g_pump) return false;
    if (!parent) parent = QCoreApplication::instance();
    g_pump = new QtPump(parent);
    SetWakeHandler([] {
        if (g_pump) g_pump->schedule();
    });
    g_pump->schedule();
    AttachKeyboardToQt();
    AttachNativeFocusToQt();
    return true;
}

} // namespace ws
