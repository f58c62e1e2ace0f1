#pragma once
// Scripted runs of a tool's real window: one step a line, run through QTest
// on the live widgets after the window was first shown.
//
//   click NAME [X Y]        a left click (at X Y inside the widget)
//   dblclick NAME [X Y]     a double click, as the mouse gives it
//   select NAME "item"      picks the item of a list or combo box by its text
//   key NAME KEY            a key press (Qt key names: Up, Down, Return, A)
//   row NAME N / dblrow     selects / double-clicks row N (from 0) of a view
//   answer yes|no|ok|cancel the answer of the next message box
//   choose PATH|cancel      the answer of the next file, folder or print chooser
//   shot FILE               a PNG of the active dialog, else the main window
//   expect NAME "text"      the text the widget shows; a mismatch ends with 1
//   close                   closes the main window
//
// NAME is a widget's object name, looked up in the active modal dialog
// first, then in every window.  Blank lines and lines starting with "#" are
// skipped.  Steps go on while a modal dialog runs, so its controls can be
// driven too.  Message boxes are printed to standard output as
// "box <kind>: <text>".

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winsys/services.h"

namespace tools {

struct DriveStep {
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
};

// Splits one line into words: blanks separate, double quotes group.
std::vector<std::string> split_step_words(std::string_view line);

// Parses a script; on a malformed line, nothing and the reason in *error.
std::optional<std::vector<DriveStep>> parse_drive_script(std::string_view text, std::string* error);

// The services of an unattended run: boxes are printed to standard output
// and take the scripted answers (else the default answer); no sound.
class UnattendedServices : public ws::Services {
public:
    ws::MsgAnswer message_box(const ws::MessageBoxRequest& request) override;
    void play(ws::Sound) override {}
    void pump_events() override;
    void script_answer(ws::MsgAnswer answer) { answers_.push_back(answer); }

private:
    std::deque<ws::MsgAnswer> answers_;
};

// The kind word of a box in the printed line.
std::string box_kind(ws::MsgIcon icon);

// Runs the steps one per event-loop turn; at the end (or at the first
// failed step) the application exits with 0 (or 1).
class Driver : public QObject {
public:
    Driver(std::vector<DriveStep> steps, QWidget* main_window, UnattendedServices* services);
    void start();
    bool failed() const noexcept { return failed_; }

private:
    void tick();
    // Runs one step; false when it failed (the reason went to stderr).
    bool run(const DriveStep& step);
    QWidget* find(const std::string& name) const;
    void fail(const DriveStep& step, const std::string& why);

    std::vector<DriveStep> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> main_;
    UnattendedServices* services_;
    bool failed_ = false;
    bool finished_ = false;
};

// The text a widget shows (labels, edits, spin boxes, combo boxes, buttons,
// a window's title); empty for other widgets.
std::string shown_text(const QWidget* widget);

}  // namespace tools
