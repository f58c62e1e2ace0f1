// Our windows' key events as the keyboard path's events: the key state is
// kept from presses and releases by the native scan code where the window
// system gives one (X11: keycode - 8 is the evdev code), else by Qt's key
// at its US-keyboard place; an accepted key goes no further.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include "navcomputer/core/extras_standins.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/input/pc_keyboard.h"

namespace nc {
namespace {

int key_code_of(const QKeyEvent& e) {
  const quint32 native = e.nativeScanCode();
  if (native > 8) {
    if (const int code = key_code_from_evdev(static_cast<int>(native) - 8)) return code;
  }
  return key_code_from_qt(e.key(), e.modifiers().testFlag(Qt::KeypadModifier));
}

std::int16_t shift_state(Qt::KeyboardModifiers m) {
  if (m & (Qt::ControlModifier | Qt::AltModifier)) return 2;
  return m.testFlag(Qt::ShiftModifier) ? 1 : 0;
}

bool is_ancestor(const QObject* a, const QObject* child) {
  for (const QObject* o = child->parent(); o; o = o->parent())
    if (o == a) return true;
  return false;
}

class PcKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (type == QEvent::ApplicationDeactivate) {
      // Releases made in other programs' windows are not seen: no key stays down.
      g_pc_keyboard.keyboard_state.fill(0);
      return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    // Our widgets only (their window hands the event to them), and an event
    // that was not taken and travels on to the parent widgets counts once.
    // (A window hands its key events to its focus widget.)
    if (!watched || watched->isWindowType()) return false;
    auto& e = *static_cast<QKeyEvent*>(event);
    if (event == last_.event && type == last_.type && e.timestamp() == last_.time && e.key() == last_.key &&
        last_.receiver && is_ancestor(watched, last_.receiver))
      return false;
    last_ = {event, type, e.timestamp(), e.key(), watched};
    const int code = key_code_of(e);
    auto& state = g_pc_keyboard.keyboard_state;
    state[42] = e.modifiers().testFlag(Qt::ShiftModifier) ? 0x80 : 0;
    bool cancel = false;
    if (type == QEvent::KeyPress) {
      if (code == 70 && !e.isAutoRepeat()) scroll_lock_pressed();
      if (code != 0) state[static_cast<std::size_t>(code)] = 0x80;
      pc_key_down(shift_state(e.modifiers()), cancel);
    } else {
      if (e.isAutoRepeat()) return cancel_repeat_release();
      if (code != 0) state[static_cast<std::size_t>(code)] = 0;
      pc_key_up(cancel);
    }
    return cancel;
  }

 private:
  // The release of an auto-repeat pair: the key is still down.
  bool cancel_repeat_release() const { return is_scroll_lock_on(); }
  struct Seen {
    const QEvent* event = nullptr;
    QEvent::Type type = QEvent::None;
    quint64 time = 0;
    int key = 0;
    QPointer<QObject> receiver;
  } last_;
};

}  // namespace

void install_pc_key_filter() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  QCoreApplication::instance()->installEventFilter(new PcKeyFilter(QCoreApplication::instance()));
}

}  // namespace nc
