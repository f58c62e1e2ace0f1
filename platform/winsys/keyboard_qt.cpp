// A Qt program's part of the desktop keyboard: every key event of the
// program's widgets sets the key in the keyboard state and is offered to
// the keyboard hook before it goes on; a key the hook cancelled goes no
// further.  The key is taken by the native scan code where the window
// system gives one (X11: keycode - 8 is the evdev code), else by Qt's key
// at its US-keyboard place.
#include "platform/winsys/keyboard_qt.h"

#include "platform/winsys/keyboard.h"
#include "platform/winsys/namespace.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <array>

namespace ws {
namespace {

int keyCodeOf(const QKeyEvent& e) {
    const quint32 native = e.nativeScanCode();
    if (native > 8) {
        if (const int code = KeyCodeFromEvdev(static_cast<int>(native) - 8)) return code;
    }
    return KeyCodeFromQtKey(e.key(), e.modifiers().testFlag(Qt::KeypadModifier));
}

std::int16_t shiftStateOf(Qt::KeyboardModifiers m) {
    std::int16_t shift = kShiftNone;
    if (m.testFlag(Qt::ShiftModifier)) shift |= kShiftShift;
    if (m.testFlag(Qt::ControlModifier)) shift |= kShiftCtrl;
    if (m.testFlag(Qt::AltModifier)) shift |= kShiftAlt;
    return shift;
}

// The modifier keys as the event says they are (an event made by a program
// comes without the modifier keys' own events).
void followModifiers(Qt::KeyboardModifiers m) {
    const KeyboardState keys = GetKeyboardState();
    const auto follow = [&](Qt::KeyboardModifier modifier, int left, int right) {
        const bool down = keys[static_cast<std::size_t>(left)] || keys[static_cast<std::size_t>(right)];
        if (m.testFlag(modifier) == down) return;
        SetKeyState(left, !down);
        if (down) SetKeyState(right, false);
    };
    follow(Qt::ShiftModifier, kKeyLeftShift, kKeyRightShift);
    follow(Qt::ControlModifier, kKeyLeftCtrl, kKeyRightCtrl);
    follow(Qt::AltModifier, kKeyLeftAlt, kKeyRightAlt);
}

bool isAncestor(const QObject* a, const QObject* child) {
    for (const QObject* o = child->parent(); o; o = o->parent())
        if (o == a) return true;
    return false;
}

class KeyboardFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::ApplicationDeactivate) {
            // Releases made in other programs' windows are not seen: no key stays down.
            ClearKeyboardState();
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
        // Widgets only (their window hands the event to them), and an event
        // that was not taken and travels on to the parent widgets counts once.
        if (!watched || watched->isWindowType()) return false;
        auto& e = *static_cast<QKeyEvent*>(event);
        if (event == last_.event && type == last_.type && e.timestamp() == last_.time && e.key() == last_.key &&
            last_.receiver && isAncestor(watched, last_.receiver))
            return false;
        last_ = {event, type, e.timestamp(), e.key(), watched};
        const int code = keyCodeOf(e);
        const auto slot = static_cast<std::size_t>(code);
        // The release of an auto-repeat pair: the key is still down, and
        // goes where its repeat went.
        if (type == QEvent::KeyRelease && e.isAutoRepeat()) return cancelled_[slot];
        followModifiers(e.modifiers());
        SetKeyState(code, type == QEvent::KeyPress);
        const bool cancel =
            OfferKeyToHook({type == QEvent::KeyPress, shiftStateOf(e.modifiers()), static_cast<std::uint32_t>(currentPid())});
        cancelled_[slot] = cancel;
        return cancel;
    }

private:
    struct Seen {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        quint64 time = 0;
        int key = 0;
        QPointer<QObject> receiver;
    } last_;
    std::array<bool, 256> cancelled_{};
};

QPointer<KeyboardFilter> g_filter;

} // namespace

bool AttachKeyboardToQt() {
    if (g_filter || !QCoreApplication::instance()) return false;
    g_filter = new KeyboardFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_filter);
    return true;
}

} // namespace ws
