// Message boxes, sounds and event pumping through the installed services.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "platform/runtime/message_sink.h"
#include "platform/winsys/services.h"

namespace {

TEST(Services, RecorderAnswersFromItsScriptThenTheDefaultButton) {
    ws::ScopedRecordingServices rec;
    rec->script_answer(ws::MsgAnswer::no);
    EXPECT_EQ(ws::message_box("Changes will be lost. Continue?", "", ws::MsgButtons::yes_no, ws::MsgIcon::question),
              ws::MsgAnswer::no);
    EXPECT_EQ(ws::message_box("again", "", ws::MsgButtons::yes_no), ws::MsgAnswer::yes);
    EXPECT_EQ(ws::message_box("retry?", "", ws::MsgButtons::retry_cancel), ws::MsgAnswer::retry);
    ws::beep(ws::Sound::error);
    ws::pump_events();
    ASSERT_EQ(rec->events().size(), 5u);
    EXPECT_EQ(rec->boxes()[0].icon, ws::MsgIcon::question);
    EXPECT_EQ(rec->events()[3].sound, ws::Sound::error);
    EXPECT_EQ(rec->pumps(), 1u);
}

TEST(Services, RuntimeMessagesBecomeOkBoxes) {
    ws::ScopedRecordingServices rec;
    rt::show_message("Runtime Error 6 in Sub update_eta");
    rt::show_message("DirectSound: Object Create failed", "DEBUG");
    const auto boxes = rec->boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Runtime Error 6 in Sub update_eta");
    EXPECT_EQ(boxes[0].title, "");
    EXPECT_EQ(boxes[0].buttons, ws::MsgButtons::ok);
    EXPECT_EQ(boxes[1].title, "DEBUG");
}

TEST(Services, ScopesRestoreThePreviousServices) {
    ws::ScopedRecordingServices outer;
    {
        ws::ScopedRecordingServices inner;
        ws::beep();
        EXPECT_EQ(inner->events().size(), 1u);
    }
    ws::beep();
    EXPECT_EQ(outer->events().size(), 1u);
}

TEST(Services, Windows1252TextReachesTheRealBoxAsUnicode) {
    EXPECT_EQ(ws::utf8_from_1252("M\xFCnchen \x80 \x93x\x94 \x81"), "M\xC3\xBCnchen \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xC2\x81");
}

TEST(Services, RealBoxShowsTitleTextAndButtons) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ws::set_program_title("ATR 42/72 Configuration");
    ws::QtServices real;
    QString seen_title;
    QString seen_text;
    std::function<void()> answer = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
                seen_title = box->windowTitle();
                seen_text = box->text();
                box->button(QMessageBox::No)->click();
                return;
            }
        }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(real.message_box({"Changes will be lost. Do you really want to exit?", "", ws::MsgButtons::yes_no,
                                ws::MsgIcon::question}),
              ws::MsgAnswer::no);
    EXPECT_EQ(seen_title.toStdString(), "ATR 42/72 Configuration");
    EXPECT_EQ(seen_text.toStdString(), "Changes will be lost. Do you really want to exit?");
    real.play(ws::Sound::question);
    real.pump_events();
}

}  // namespace
