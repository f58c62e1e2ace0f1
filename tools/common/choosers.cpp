/*
 * Asks for a file, a folder or a printer, either through a Qt dialog or from a queue of prepared
 * answers. One process-wide switch decides which: while it is on, a chooser takes the front answer
 * and returns before any dialog is built. A path from either source passes through the same
 * conversion to program text. The switch and the queue are plain globals without a lock, so use
 * them from one thread.
 */
#include "tools/common/choosers.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

#include <deque>

#include "platform/winsys/name_text.h"

namespace tools {
namespace {

bool g_scripted = false;
std::deque<std::optional<std::string>> g_answers;

// A chosen path becomes program text here, as the user's name it is
// (name_text.h), whether a dialog or a script chose it.
std::optional<std::string> as_text(std::optional<std::string> path) {
    if (path) *path = ws::name_text(*path);
    return path;
}

std::optional<std::string> next_answer() {
    // The caller sees an empty queue and a queued "cancel" as the same result.
    if (g_answers.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(g_answers.front());
    g_answers.pop_front();
    return as_text(std::move(answer));
}

// Captions are plain ASCII; paths go to the dialogs in their file-system form.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString host(std::string_view path) { return QString::fromStdString(ws::host_name(path)); }

bool ends_with_pdf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The cast matters for non-ASCII bytes: std::tolower is undefined for the negative values a
    // plain char may hold.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".pdf";
}

}  // namespace

void set_scripted_choices(bool on) { g_scripted = on; }
bool scripted_choices() { return g_scripted; }
void script_choice(std::optional<std::string> answer) { g_answers.push_back(std::move(answer)); }
void clear_scripted_choices() { g_answers.clear(); }

// The old switch value is saved before the body sets the new one, so nested scopes restore it in
// turn. The queue is not saved: entering or leaving an inner scope also drops answers still
// waiting in the outer one.
ScopedScriptedChoices::ScopedScriptedChoices() : previous_(g_scripted) {
    g_scripted = true;
    g_answers.clear();
}

ScopedScriptedChoices::~ScopedScriptedChoices() {
    g_scripted = previous_;
    g_answers.clear();
}

std::optional<std::string> choose_file(const FileRequest& request, QWidget* parent) {
    if (g_scripted) return next_answer();
    QFileDialog dialog(parent, q(request.title), host(request.directory), q(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog accepts a new name whatever must_exist says.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                    : (request.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!request.file_name.empty()) dialog.selectFile(host(request.file_name));
    if (!request.default_suffix.empty()) dialog.setDefaultSuffix(q(request.default_suffix));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return as_text(dialog.selectedFiles().front().toStdString());
}

std::optional<std::string> choose_folder(std::string_view title, std::string_view start, QWidget* parent) {
    if (g_scripted) return next_answer();
    const QString folder = QFileDialog::getExistingDirectory(parent, q(title), host(start));
    if (folder.isEmpty()) return std::nullopt;
    return as_text(folder.toStdString());
}

bool choose_printer(QPrinter& printer, QWidget* parent) {
    if (g_scripted) {
        const std::optional<std::string> answer = next_answer();
        // The check comes before the printer is touched, so a refused answer is used up but leaves
        // its settings alone.
        if (!answer || !ends_with_pdf(*answer)) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(host(*answer));
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace tools
