// The scripted driver against a small window of real widgets: boxes answered
// from the script, a modal dialog driven while it runs, a failed expectation.
#include "tools/common/driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

#include "platform/winsys/services.h"
#include "tools/common/choosers.h"

namespace tools {
namespace {

// Qt allows one application object per process, so the tests share this one. It keeps references
// to argc and argv, which is why they are static, and it is not deleted.
QApplication& app() {
    static int argc = 1;
    static char name[] = "tools_common_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A button that asks a question, one that opens a modal dialog with an edit
// box, and a label that shows what came back.
std::unique_ptr<QWidget> make_window() {
    auto w = std::make_unique<QWidget>();
    w->setObjectName("wMain");
    auto* layout = new QVBoxLayout(w.get());
    auto* answer = new QLabel("none", w.get());
    answer->setObjectName("lAnswer");
    auto* ask = new QPushButton("Ask", w.get());
    ask->setObjectName("bbAsk");
    auto* open = new QPushButton("Open", w.get());
    open->setObjectName("bbOpen");
    auto* pick = new QPushButton("Pick", w.get());
    pick->setObjectName("bbPick");
    for (QWidget* c : {static_cast<QWidget*>(answer), static_cast<QWidget*>(ask), static_cast<QWidget*>(open),
                       static_cast<QWidget*>(pick)})
        layout->addWidget(c);
    // The label is the context object, so the connection ends when the label is destroyed.
    QObject::connect(ask, &QPushButton::clicked, answer, [answer] {
        const bool yes = ws::message_box("Proceed?", {}, ws::MsgButtons::yes_no, ws::MsgIcon::question) ==
                         ws::MsgAnswer::yes;
        answer->setText(yes ? "yes" : "no");
    });
    // The raw pointer is captured because w itself is moved out on return, while the widget stays
    // at the same address. exec() blocks inside this click in an event loop of its own, which is
    // where the driver's next steps run.
    QObject::connect(open, &QPushButton::clicked, answer, [answer, parent = w.get()] {
        QDialog dialog(parent);
        dialog.setObjectName("dName");
        auto* edit = new QLineEdit(&dialog);
        edit->setObjectName("eName");
        auto* ok = new QPushButton("OK", &dialog);
        ok->setObjectName("bbOk");
        // The dialog has no layout, so the button is moved down by hand to keep it off the edit
        // box.
        ok->move(0, 40);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        if (dialog.exec() == QDialog::Accepted) answer->setText(edit->text());
    });
    QObject::connect(pick, &QPushButton::clicked, answer, [answer] {
        const auto file = choose_file({"Open", "All (*)", "", "", "", false, true});
        answer->setText(file ? QString::fromStdString(*file) : "cancelled");
    });
    return w;
}

struct DriveResult {
    int code;
    std::string out;
    std::string text;  // lAnswer at the end
};

// Plays one script on a fresh window and collects what it left behind. A script that does not
// parse is reported and replaced by an empty list, which ends with code 0; EXPECT is used because
// ASSERT cannot return from a function with a result.
DriveResult drive(std::string_view script) {
    app();
    std::string error;
    auto steps = parse_drive_script(script, &error);
    EXPECT_TRUE(steps.has_value()) << error;
    auto window = make_window();
    window->show();
    UnattendedServices services;
    ws::install_services(&services);
    ScopedScriptedChoices choices;
    testing::internal::CaptureStdout();
    Driver driver(steps.value_or(std::vector<DriveStep>{}), window.get(), &services);
    driver.start();
    // Blocks until the driver calls exit(), and returns the code given there.
    const int code = QApplication::exec();
    DriveResult run{code, testing::internal::GetCapturedStdout(), window->findChild<QLabel*>("lAnswer")->text().toStdString()};
    // The services object is a local, so it is uninstalled before it goes out of scope.
    ws::install_services(nullptr);
    return run;
}

TEST(DriveScript, ParsesStepsAndRefusesMalformedLines) {
    std::string error;
    auto steps = parse_drive_script("# comment\n\nclick pbxPaint 10 20\r\nselect cbxAircraft \"ATR 42-500 (48 Seats)\"\nclose", &error);
    ASSERT_TRUE(steps.has_value()) << error;
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[0].args, (std::vector<std::string>{"pbxPaint", "10", "20"}));
    EXPECT_EQ((*steps)[1].args[1], "ATR 42-500 (48 Seats)");
    EXPECT_EQ((*steps)[1].line, 4);

    const struct {
        const char* line;
        const char* why;
    } bad[] = {{"wiggle x", "unknown step"},       {"click a 1", "X and Y"},      {"click a 1 b", "whole numbers"},
               {"answer maybe", "yes, no"},        {"row list two", "whole number"}, {"expect lDOW", "number of words"},
               {"close now", "number of words"}};
    for (const auto& c : bad) {
        error.clear();
        EXPECT_FALSE(parse_drive_script(std::string("close\n") + c.line, &error)) << c.line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(Driver, AnswersBoxesDrivesModalDialogsAndChoosers) {
    // The first click uses up the queued "no", so the second finds the queue empty. The keys and
    // the click on bbOk run while the dialog is still open, and its edit text reaches the label
    // only after it is accepted. The keys are sent without Shift, hence "ab" in small letters.
    const DriveResult run = drive(
        "answer no\nclick bbAsk\nexpect lAnswer \"no\"\n"
        "click bbAsk\nexpect lAnswer \"yes\"\n"  // an empty script takes the default button
        "click bbOpen\nkey eName A\nkey eName B\nexpect eName \"ab\"\nclick bbOk\nexpect lAnswer \"ab\"\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.text, "ab");
    // A path with blanks is quoted; an empty script cancels.
    const DriveResult quoted = drive("choose \"/tmp/some file.txt\"\nclick bbPick\nexpect lAnswer \"/tmp/some file.txt\"\n"
                             "click bbPick\nexpect lAnswer \"cancelled\"\n"
                             "answer no\nclick bbAsk\nclick bbAsk\n");
    EXPECT_EQ(quoted.code, 0);
    EXPECT_EQ(quoted.out, "box question: Proceed?\nbox question: Proceed?\n");
    EXPECT_EQ(quoted.text, "yes");
}

TEST(Driver, FailedExpectationEndsWithOneAndRunsNothingAfter) {
    // The label shows "no", so the third step fails. A single printed box proves that the last
    // click did not run.
    const DriveResult run = drive("answer no\nclick bbAsk\nexpect lAnswer \"yes\"\nclick bbAsk\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "box question: Proceed?\n");
    // A name that is not found fails in the same way, before a box can appear.
    const DriveResult missing = drive("click bbNowhere\nclick bbAsk\n");
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace tools

namespace tools {
namespace {

TEST(Choosers, ScriptedPrinterAnswersPrintToPdfOrCancel) {
    app();
    // Must come before the answers are queued, since its constructor empties the queue.
    ScopedScriptedChoices choices;
    // The capital suffix shows that the check ignores case, while the printer still receives the
    // name as written.
    const std::string pdf = (std::filesystem::temp_directory_path() / "tools_common_print.PDF").string();
    script_choice(pdf);
    script_choice(std::string("/tmp/not-a-pdf.txt"));
    QPrinter printer;
    ASSERT_TRUE(choose_printer(printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName().toStdString(), pdf);
    EXPECT_FALSE(choose_printer(printer));  // not a .pdf
    EXPECT_FALSE(choose_printer(printer));  // script empty: cancel
    // Files, folders and printers share one queue, which the first two printer calls have emptied,
    // so this is a cancel as well.
    EXPECT_FALSE(choose_folder("Folder", "/"));
}

}  // namespace
}  // namespace tools
