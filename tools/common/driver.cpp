/*
 * Turns a text script into steps and plays them on live widgets. The parser checks verbs, word
 * counts and numbers for the whole script first, and the code that runs a step relies on this when
 * it indexes arguments and converts numbers. The driver then takes one step per zero-delay timer
 * turn and sends QTest events to the widget it finds by object name. Answers for boxes and
 * choosers wait in two separate queues, so a script must give them before the click that needs
 * them.
 */
#include "tools/common/driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <iostream>

#include "platform/winsys/locale_text.h"
#include "platform/runtime/terminal_text.h"
#include "tools/common/choosers.h"

namespace tools {

// A quote groups only at the start of a word: a"b stays one word with its quote, while "a b"
// becomes a b without them. An unclosed quote takes the rest of the line, and "" gives an empty
// word. A carriage return counts as a blank, so CRLF scripts split the same way.
std::vector<std::string> split_step_words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            word = std::string(line.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
            i = end == std::string_view::npos ? line.size() : end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

namespace {

struct Shape {
    const char* verb;
    std::size_t min_args;
    std::size_t max_args;
};

// The limits count the words after the verb. The range 1 to 3 for the clicks also lets 2 through,
// which the parser refuses on its own with a clearer reason.
constexpr Shape kShapes[] = {
    {"click", 1, 3}, {"dblclick", 1, 3}, {"select", 2, 2}, {"key", 2, 2}, {"row", 2, 2}, {"dblrow", 2, 2},
    {"answer", 1, 1}, {"choose", 1, 1},  {"shot", 1, 1},   {"expect", 2, 2}, {"close", 0, 0},
};

// At most nine characters pass, sign included, so the largest value is 999999999; it fits a 32-bit
// int and std::stoi cannot throw. A lone "-" is refused, and *out is written only on success.
bool to_int(const std::string& text, int* out) {
    if (text.empty() || text.size() > 9) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    *out = std::stoi(text);
    return true;
}

std::optional<ws::MsgAnswer> answer_of(const std::string& word) {
    if (word == "yes") return ws::MsgAnswer::yes;
    if (word == "no") return ws::MsgAnswer::no;
    if (word == "ok") return ws::MsgAnswer::ok;
    if (word == "cancel") return ws::MsgAnswer::cancel;
    return std::nullopt;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A double click as the mouse delivers it: press, release, double click,
// release.
void double_click(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

}  // namespace

std::optional<std::vector<DriveStep>> parse_drive_script(std::string_view text, std::string* error) {
    std::vector<DriveStep> steps;
    int number = 0;
    std::size_t pos = 0;
    // The test is <= so that a last line without a newline is read and the loop still ends. For
    // "close\n" (6 characters) the first pass sets pos to 6, the second reads an empty line there
    // and sets pos to 7.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the script.
        ++number;
        std::vector<std::string> words = split_step_words(line);
        if (words.empty() || words[0].starts_with("#")) continue;
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (words[0] == s.verb) shape = &s;
        const std::size_t n = words.size() - 1;
        std::string why;
        // The order of this chain protects the indexing: words[1] is read only after the word
        // count has passed.
        if (shape == nullptr) {
            why = "unknown step \"" + words[0] + "\"";
        } else if (n < shape->min_args || n > shape->max_args) {
            why = "wrong number of words for \"" + words[0] + "\"";
        } else if ((words[0] == "click" || words[0] == "dblclick") && n == 2) {
            why = "a point needs X and Y";
        } else if (words[0] == "answer" && !answer_of(words[1])) {
            why = "answer must be yes, no, ok or cancel";
        }
        int unused = 0;
        // An empty reason here means the count was right, so words[2] and words[3] exist when n is
        // 3. A click with a name alone skips this check and later uses the widget's centre.
        if (why.empty() && (words[0] == "click" || words[0] == "dblclick") && n == 3 &&
            !(to_int(words[2], &unused) && to_int(words[3], &unused)))
            why = "X and Y must be whole numbers";
        if (why.empty() && (words[0] == "row" || words[0] == "dblrow") && !to_int(words[2], &unused))
            why = "the row must be a whole number";
        if (!why.empty()) {
            // One bad line refuses the whole script, including the good steps before it, so
            // nothing runs halfway. The caller may pass a null error.
            if (error) *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        DriveStep step;
        step.verb = words[0];
        step.args.assign(words.begin() + 1, words.end());
        step.line = number;
        steps.push_back(std::move(step));
    }
    return steps;
}

std::string box_kind(ws::MsgIcon icon) {
    switch (icon) {
        case ws::MsgIcon::error: return "error";
        case ws::MsgIcon::warning: return "warning";
        case ws::MsgIcon::information: return "information";
        case ws::MsgIcon::question: return "question";
        case ws::MsgIcon::none: break;
    }
    return "message";
}

ws::MsgAnswer UnattendedServices::message_box(const ws::MessageBoxRequest& request) {
    std::cout << "box " << box_kind(request.icon) << ": " << ws::locale_text(request.text) << std::endl;
    // Only an empty queue falls back to the default of the box's buttons. A queued answer is
    // returned as it stands, without comparing it with the buttons offered.
    if (answers_.empty()) return ws::default_answer(request.buttons);
    const ws::MsgAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void UnattendedServices::pump_events() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

// The window title is tried last, so a label or button that is itself a window gives its own text.
// A null widget fails each cast and gives an empty string.
std::string shown_text(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text().toStdString();
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return spin->text().toStdString();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text().toStdString();
    if (w != nullptr && w->isWindow()) return w->windowTitle().toStdString();
    return {};
}

Driver::Driver(std::vector<DriveStep> steps, QWidget* main_window, UnattendedServices* services)
    : steps_(std::move(steps)), main_(main_window), services_(services) {}

// Returns at once; the first step runs when the event loop does. Passing this as context drops the
// timer if the driver is destroyed first.
void Driver::start() { QTimer::singleShot(0, this, [this] { tick(); }); }

void Driver::tick() {
    if (failed_ || finished_) return;
    if (next_ >= steps_.size()) {
        finished_ = true;
        QCoreApplication::exit(0);
        return;
    }
    // next_ moves on before the step runs, because a modal dialog opened by it calls tick() again
    // from its own loop. That nested call must find the following step, not this one.
    const DriveStep step = steps_[next_++];
    // The next turn is queued first: a step that opens a modal dialog
    // returns only when the dialog closes, and the steps after it drive it.
    QTimer::singleShot(0, this, [this] { tick(); });
    if (!run(step)) {
        // One more turn is already queued at this point; the flag makes it return without running
        // a step.
        failed_ = true;
        QCoreApplication::exit(1);
    }
}

void Driver::fail(const DriveStep& step, const std::string& why) {
    std::cerr << "drive: line " << step.line << " (" << rt::terminal_safe(step.verb) << "): " << rt::terminal_safe(why)
              << std::endl;
}

// The modal dialog comes first, so a name used in both places means the one in the dialog. Each
// root is compared by itself because findChild looks only at descendants. The main window may be
// listed twice, which only repeats a search.
QWidget* Driver::find(const std::string& name) const {
    const QString wanted = qs(name);
    std::vector<QWidget*> roots;
    if (QWidget* modal = QApplication::activeModalWidget()) roots.push_back(modal);
    if (main_) roots.push_back(main_);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) roots.push_back(top);
    for (QWidget* root : roots) {
        if (root->objectName() == wanted) return root;
        if (auto* found = root->findChild<QWidget*>(wanted)) return found;
    }
    return nullptr;
}

bool Driver::run(const DriveStep& step) {
    const std::string& verb = step.verb;
    if (verb == "answer") {
        // The dereference relies on the parser, which accepts an answer step only if answer_of
        // knows its word.
        services_->script_answer(*answer_of(step.args[0]));
        return true;
    }
    if (verb == "choose") {
        // Quotes are gone by now, so a quoted "cancel" also means cancel and not a file of that
        // name.
        if (step.args[0] == "cancel") script_choice(std::nullopt);
        else script_choice(step.args[0]);
        return true;
    }
    if (verb == "close") {
        if (main_) main_->close();
        return true;
    }
    if (verb == "shot") {
        QWidget* target = QApplication::activeModalWidget();
        if (target == nullptr) target = main_;
        if (target == nullptr || !target->grab().save(qs(step.args[0]), "PNG")) {
            fail(step, "cannot write " + step.args[0]);
            return false;
        }
        return true;
    }

    // The verbs below all name a widget in their first word. "close" has no words at all, so it
    // must return before this line.
    QWidget* w = find(step.args[0]);
    if (w == nullptr) {
        fail(step, "no widget named " + step.args[0]);
        return false;
    }
    if (verb == "click" || verb == "dblclick") {
        QPoint at = w->rect().center();
        if (step.args.size() == 3) at = QPoint(std::stoi(step.args[1]), std::stoi(step.args[2]));
        if (verb == "click") QTest::mouseClick(w, Qt::LeftButton, {}, at);
        else double_click(w, at);
        return true;
    }
    if (verb == "key") {
        const QKeySequence seq = QKeySequence::fromString(qs(step.args[1]));
        if (seq.isEmpty()) {
            fail(step, "unknown key " + step.args[1]);
            return false;
        }
        // Only the first combination is pressed: "Ctrl+A, Ctrl+B" sends Ctrl+A.
        const QKeyCombination k = seq[0];
        QTest::keyClick(w, k.key(), k.keyboardModifiers());
        return true;
    }
    if (verb == "expect") {
        const std::string got = shown_text(w);
        if (got != step.args[1]) {
            fail(step, step.args[0] + " shows \"" + got + "\", expected \"" + step.args[1] + "\"");
            return false;
        }
        return true;
    }
    if (verb == "select") {
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const int index = combo->findText(qs(step.args[1]), Qt::MatchExactly);
            if (index < 0) {
                fail(step, "no item \"" + step.args[1] + "\"");
                return false;
            }
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user. It is emitted here so that handlers connected to it run, even if the item was
            // already current.
            emit combo->activated(index);
            return true;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            // The search starts at the first row and stops at one hit, so of several equal texts
            // the topmost is taken. It covers column 0 of the top level, not child items.
            const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                              qs(step.args[1]), 1, Qt::MatchExactly);
            if (hits.isEmpty()) {
                fail(step, "no item \"" + step.args[1] + "\"");
                return false;
            }
            view->setCurrentIndex(hits.front());
            return true;
        }
        fail(step, step.args[0] + " is not a list");
        return false;
    }
    // row / dblrow
    auto* view = qobject_cast<QAbstractItemView*>(w);
    const int row = std::stoi(step.args[1]);
    // The parser lets negative numbers through, so the range is checked here, after the tests that
    // view and model exist.
    if (view == nullptr || view->model() == nullptr || row < 0 || row >= view->model()->rowCount()) {
        fail(step, "no row " + step.args[1] + " in " + step.args[0]);
        return false;
    }
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling comes before visualRect, whose result depends on the scroll position; a row out of
    // view would give a point outside the viewport. The rectangle is in viewport coordinates, so
    // the click goes to the viewport too.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    if (verb == "row") QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    else double_click(view->viewport(), at);
    return true;
}

}  // namespace tools
