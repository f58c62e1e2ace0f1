#pragma once
// The user-interface services the programs call directly: message boxes,
// the system sounds and "let pending events run".  Two implementations: a
// recording one for tests (answers from a script) and a real one for the
// programs (a Qt message box, the system bell, Qt's event loop).
//
// Texts are Windows-1252 bytes, as the programs hold them.  An empty title
// stands for the program's title (ws::program_title()).

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

enum class MsgButtons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel, abort_retry_ignore };
enum class MsgIcon { none, error, warning, information, question };
enum class MsgAnswer { ok, cancel, yes, no, retry, abort, ignore };
// MessageBeep kinds; `beep` is the plain system beep.
enum class Sound { beep, error, warning, information, question };

struct MessageBoxRequest {
    std::string text;
    std::string title;
    MsgButtons buttons = MsgButtons::ok;
    MsgIcon icon = MsgIcon::none;
};

// The answer of the default (first) button: OK, Yes, Retry or Abort.
MsgAnswer default_answer(MsgButtons buttons) noexcept;

class Services {
public:
    virtual ~Services() = default;
    // Shows a modal box and returns the button pressed.
    virtual MsgAnswer message_box(const MessageBoxRequest& request) = 0;
    virtual void play(Sound sound) = 0;
    // Runs the events that are pending, then returns.
    virtual void pump_events() = 0;
};

// Records every call.  Each box takes the next scripted answer, or the
// default answer when the script is empty.
class RecordingServices : public Services {
public:
    struct Event {
        enum class Kind { message_box, sound, pump } kind;
        MessageBoxRequest box;  // for message_box
        Sound sound = Sound::beep;  // for sound
    };

    MsgAnswer message_box(const MessageBoxRequest& request) override;
    void play(Sound sound) override;
    void pump_events() override;

    void script_answer(MsgAnswer answer) { answers_.push_back(answer); }
    const std::vector<Event>& events() const noexcept { return events_; }
    std::vector<MessageBoxRequest> boxes() const;
    std::size_t pumps() const;
    void clear() { events_.clear(); answers_.clear(); }

private:
    std::vector<Event> events_;
    std::deque<MsgAnswer> answers_;
};

// The real services: a QMessageBox when a QApplication exists (else the text
// goes to stderr and the default answer is taken), the system bell, and
// QCoreApplication::processEvents.
class QtServices : public Services {
public:
    MsgAnswer message_box(const MessageBoxRequest& request) override;
    void play(Sound sound) override;
    void pump_events() override;
};

// The services in use; before any installation, a QtServices.  Installing
// also routes the runtime's messages (rt::show_message, the error traps'
// boxes) to the installed services as OK boxes.  The caller keeps the object
// alive while it is installed; install_services(nullptr) returns to the
// default.  Returns the services that were installed before.
Services* install_services(Services* services);
Services& services();
// Routes the runtime's messages to the services without changing them;
// every program calls it at start.
void start_services();

// The program's title, the caption of boxes without a title of their own.
void set_program_title(std::string title);
std::string program_title();

// Shortcuts through services().
MsgAnswer message_box(std::string_view text, std::string_view title = {},
                      MsgButtons buttons = MsgButtons::ok, MsgIcon icon = MsgIcon::none);
void beep(Sound sound = Sound::beep);
void pump_events();

// Windows-1252 bytes as UTF-8, for the real boxes.
std::string utf8_from_1252(std::string_view text);

// Keeps a RecordingServices installed for the lifetime of a test scope.
class ScopedRecordingServices {
public:
    ScopedRecordingServices() : previous_(install_services(&recorder_)) {}
    ~ScopedRecordingServices() { install_services(previous_); }
    ScopedRecordingServices(const ScopedRecordingServices&) = delete;
    ScopedRecordingServices& operator=(const ScopedRecordingServices&) = delete;
    RecordingServices& operator*() noexcept { return recorder_; }
    RecordingServices* operator->() noexcept { return &recorder_; }

private:
    RecordingServices recorder_;
    Services* previous_;
};

}  // namespace ws
