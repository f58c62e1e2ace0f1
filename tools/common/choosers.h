#pragma once
// The tools' choosers: a file, a folder or a printer.  Each shows the Qt
// dialog, unless scripted answers are switched on (the --drive mode and the
// tests): then each chooser takes the next scripted answer, and an empty
// script answers "cancel".  Paths given to the choosers may be in either form;
// the chosen path comes back as program text (platform/winsys/name_text.h).

#include <optional>
#include <string>
#include <string_view>

class QPrinter;
class QWidget;

namespace tools {

struct FileRequest {
    std::string title;
    // Qt filter text, for example "Flight Simulator (FS9.exe)".
    std::string filter;
    std::string directory;
    std::string file_name;
    std::string default_suffix;
    bool save = false;        // a save dialog instead of an open dialog
    bool must_exist = true;   // open dialogs: the chosen file must exist
};

// The chosen file, or nothing on cancel.
std::optional<std::string> choose_file(const FileRequest& request, QWidget* parent = nullptr);
// The chosen folder, or nothing on cancel.
std::optional<std::string> choose_folder(std::string_view title, std::string_view start,
                                         QWidget* parent = nullptr);
// Sets up the printer from the print dialog; false on cancel.  A scripted
// path sends the output to that file as PDF (a path that does not end in
// ".pdf" is taken as a cancel).
bool choose_printer(QPrinter& printer, QWidget* parent = nullptr);

// Scripted answers.  While on, no dialog is ever shown.
void set_scripted_choices(bool on);
bool scripted_choices();
// Queues one answer: a path, or nothing for "cancel".
void script_choice(std::optional<std::string> answer);
void clear_scripted_choices();

// Switches scripted answers on for a scope and clears them after.
class ScopedScriptedChoices {
public:
    ScopedScriptedChoices();
    ~ScopedScriptedChoices();
    ScopedScriptedChoices(const ScopedScriptedChoices&) = delete;
    ScopedScriptedChoices& operator=(const ScopedScriptedChoices&) = delete;

private:
    bool previous_;
};

}  // namespace tools
