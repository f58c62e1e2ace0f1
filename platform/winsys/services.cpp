/*
 * Routes message boxes, sounds and event pumping through one replaceable Services object, so the
 * same calls can reach Qt or a recorder. The free functions at the end look up the current object
 * on each call through services(), which reads an atomic pointer and falls back to a lazily built
 * QtServices when it is null. Box text passes through utf8_from_1252 on its way to Qt, and the
 * button Qt reports is mapped back to a MsgAnswer. The program title is separate shared state
 * under its own mutex. Messages from the runtime join the same path once install_services or
 * start_services has registered the sink.
 */
#include "platform/winsys/services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/runtime/message_sink.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/locale_text.h"

namespace ws {

MsgAnswer default_answer(MsgButtons buttons) noexcept {
    switch (buttons) {
        case MsgButtons::ok:
        case MsgButtons::ok_cancel: return MsgAnswer::ok;
        case MsgButtons::yes_no:
        case MsgButtons::yes_no_cancel: return MsgAnswer::yes;
        case MsgButtons::retry_cancel: return MsgAnswer::retry;
        case MsgButtons::abort_retry_ignore: return MsgAnswer::abort;
    }
    // Reached only when the value matches no enumerator, for instance after a cast from an
    // integer.
    return MsgAnswer::ok;
}

// --- RecordingServices -----------------------------------------------------

MsgAnswer RecordingServices::message_box(const MessageBoxRequest& request) {
    // Recorded before an answer is chosen, so the event is kept whether or not the script has one.
    // The sound is only a filler here; `kind` tells which field counts.
    events_.push_back({Event::Kind::message_box, request, Sound::beep});
    if (answers_.empty()) return default_answer(request.buttons);
    const MsgAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingServices::play(Sound sound) { events_.push_back({Event::Kind::sound, {}, sound}); }

void RecordingServices::pump_events() { events_.push_back({Event::Kind::pump, {}, Sound::beep}); }

// Returns copies in call order, so the result stays usable after clear().
std::vector<MessageBoxRequest> RecordingServices::boxes() const {
    std::vector<MessageBoxRequest> result;
    for (const Event& e : events_)
        if (e.kind == Event::Kind::message_box) result.push_back(e.box);
    return result;
}

std::size_t RecordingServices::pumps() const {
    std::size_t n = 0;
    for (const Event& e : events_)
        if (e.kind == Event::Kind::pump) ++n;
    return n;
}

// --- Text ------------------------------------------------------------------

std::string utf8_from_1252(std::string_view text) {
    // Code points of 0x80..0x9F; 0 marks the five unassigned bytes, which map
    // to the C1 control of the same number.
    static constexpr char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Plain char may be signed; without this cast a byte such as 0xE9 could widen to a huge
        // code point instead of 233.
        const unsigned char c = static_cast<unsigned char>(ch);
        char32_t cp = c;
        // Only 0x80..0x9F differ from Latin-1; every other byte is its own code point. Byte 0x80
        // becomes 0x20AC, while 0x81 finds a 0 in the table and stays 0x81.
        if (c >= 0x80 && c <= 0x9F && high[c - 0x80] != 0) cp = high[c - 0x80];
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two bytes: 0xE9 gives 0xC0|3 and 0x80|0x29, that is C3 A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bytes: 0x20AC gives E2 82 AC. No longer form is needed, since the largest
            // table entry is 0x2122.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// --- QtServices --------------------------------------------------------------

namespace {

QString qt_text(std::string_view text) {
    const std::string utf8 = utf8_from_1252(text);
    // The length is passed explicitly, so a zero byte inside the text does not end the string.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QMessageBox::StandardButtons qt_buttons(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::ok: return QMessageBox::Ok;
        case MsgButtons::ok_cancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::yes_no: return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::yes_no_cancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::retry_cancel: return QMessageBox::Retry | QMessageBox::Cancel;
        case MsgButtons::abort_retry_ignore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon qt_icon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::none: return QMessageBox::NoIcon;
        case MsgIcon::error: return QMessageBox::Critical;
        case MsgIcon::warning: return QMessageBox::Warning;
        case MsgIcon::information: return QMessageBox::Information;
        case MsgIcon::question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A recognised button decides alone; `buttons` matters only when the value matches none of the
// cases.
MsgAnswer answer_of(int button, MsgButtons buttons) {
    switch (button) {
        case QMessageBox::Ok: return MsgAnswer::ok;
        case QMessageBox::Cancel: return MsgAnswer::cancel;
        case QMessageBox::Yes: return MsgAnswer::yes;
        case QMessageBox::No: return MsgAnswer::no;
        case QMessageBox::Retry: return MsgAnswer::retry;
        case QMessageBox::Abort: return MsgAnswer::abort;
        case QMessageBox::Ignore: return MsgAnswer::ignore;
        default: break;
    }
    // Closed without a button (Escape or the close box): Cancel where there
    // is one, else the only button.
    switch (buttons) {
        case MsgButtons::ok: return MsgAnswer::ok;
        case MsgButtons::yes_no: return MsgAnswer::no;
        case MsgButtons::abort_retry_ignore: return MsgAnswer::abort;
        default: return MsgAnswer::cancel;
    }
}

}  // namespace

MsgAnswer QtServices::message_box(const MessageBoxRequest& request) {
    // The caption falls back in order: the request's title, the program's title, then Qt's
    // application name if an application object exists.
    std::string title = request.title.empty() ? program_title() : request.title;
    if (title.empty() && QCoreApplication::instance() != nullptr)
        title = QCoreApplication::applicationName().toStdString();
    // The cast yields null both when there is no application object and when it is a plain
    // QCoreApplication, and a widget needs a QApplication in either case. This path returns at
    // once without waiting for a user.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", locale_text(rt::terminal_safe(title)).c_str(), locale_text(request.text).c_str());
        return default_answer(request.buttons);
    }
    QMessageBox box(qt_icon(request.icon), qt_text(title), qt_text(request.text), qt_buttons(request.buttons));
    // exec() runs a nested event loop until the box closes, so other handlers of the program can
    // run before this returns.
    return answer_of(box.exec(), request.buttons);
}

// Each kind of sound gives the same bell; without a QApplication the call does nothing.
void QtServices::play(Sound) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) QApplication::beep();
}

void QtServices::pump_events() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

// --- Installation ------------------------------------------------------------

namespace {

// Not owned; null selects default_services().
std::atomic<Services*> g_services{nullptr};
std::mutex g_title_mutex;
std::string g_title;

// Built on first use, so no Qt services object exists while another one is always installed.
Services& default_services() {
    static QtServices instance;
    return instance;
}

void ensure_message_sink() {
    static std::once_flag once;
    std::call_once(once, [] {
        rt::set_message_sink([](std::string_view text, std::string_view title) {
            // services() is looked up for each message, not captured, so a later install takes
            // effect without registering the sink again.
            services().message_box({std::string(text), std::string(title), MsgButtons::ok, MsgIcon::none});
        });
    });
}

}  // namespace

Services* install_services(Services* s) {
    ensure_message_sink();
    // The swap is one atomic step. The result is null if the default was in use, and passing that
    // null back restores the default, which is how nested installs unwind.
    return g_services.exchange(s);
}

void start_services() { ensure_message_sink(); }

Services& services() {
    Services* s = g_services.load();
    return s != nullptr ? *s : default_services();
}

void set_program_title(std::string title) {
    std::lock_guard lock(g_title_mutex);
    g_title = std::move(title);
}

// Returns a copy made under the lock, so a later set_program_title cannot change the string the
// caller holds.
std::string program_title() {
    std::lock_guard lock(g_title_mutex);
    return g_title;
}

MsgAnswer message_box(std::string_view text, std::string_view title, MsgButtons buttons, MsgIcon icon) {
    return services().message_box({std::string(text), std::string(title), buttons, icon});
}

void beep(Sound sound) { services().play(sound); }

void pump_events() { services().pump_events(); }

}  // namespace ws
