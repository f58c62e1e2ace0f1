// The real window, offscreen, driven through QTest events on widgets found
// by name; boxes through the recording services.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "platform/winsys/profile.h"
#include "platform/winsys/services.h"
#include "tools/common/choosers.h"
#include "tools/paxcargo/files.h"
#include "tools/paxcargo/main_window.h"
#include "tools/paxcargo/seat_map.h"
#include "tools/paxcargo/tests/fixture.h"

namespace paxcargo {
namespace {

namespace fs = std::filesystem;
using test::TempRoot;

struct Editor : ::testing::Test {
    explicit Editor(bool with_zelta = true, const std::string& sim_name = "sim") : t(with_zelta, sim_name) {
        test::app();
        ws::write_profile_string(LoadEditorIniPath(t.program.string()), "Settings", "FS2004", t.sim());
    }
    ~Editor() override {
        window.reset();
        ws::inject_write_fault(ws::WriteFault::none);
    }

    THauptformular& open() {
        window = std::make_unique<THauptformular>(EditorSetup{t.program.string(), ws::RegistryStore(t.registry), {}, {}});
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }
    template <class W = QWidget>
    W* w(const char* name) {
        W* found = window->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string text(const char* name) {
        if (auto* l = window->findChild<QLabel*>(name)) return l->text().toStdString();
        if (auto* e = window->findChild<QLineEdit*>(name)) return e->text().toStdString();
        if (auto* s = window->findChild<QSpinBox*>(name)) return s->text().toStdString();
        ADD_FAILURE() << name;
        return {};
    }
    void click(const char* name) { QTest::mouseClick(w(name), Qt::LeftButton); }
    void click_map(int x, int y) { QTest::mouseClick(w("pbxPaint"), Qt::LeftButton, {}, QPoint(x, y)); }
    void select(int index) { w<QComboBox>("cbxAircraft")->setCurrentIndex(index); }
    std::vector<std::string> box_texts() {
        std::vector<std::string> out;
        for (const auto& b : recorder->boxes()) out.push_back(b.text);
        return out;
    }

    TempRoot t;
    ws::ScopedRecordingServices recorder;
    tools::ScopedScriptedChoices choices;
    std::unique_ptr<THauptformular> window;
};

TEST_F(Editor, OpensOnTheFirstModelAndTogglesSeatsByClicks) {
    THauptformular& e = open();
    EXPECT_EQ(e.windowTitle().toStdString(), "Aerovane Professional Load-Editor");
    EXPECT_EQ(e.size(), QSize(792, 486));
    EXPECT_EQ(w<QComboBox>("cbxAircraft")->currentText().toStdString(), "ATR 42-300 (46 Seats)");
    EXPECT_EQ(text("eDOW"), "10285");
    EXPECT_EQ(text("lPaxe"), "0 Passengers on board");
    EXPECT_EQ(text("sePaxWeight"), "84");
    EXPECT_EQ(w("pbxPaint")->size(), QSize(602, 152));
    EXPECT_EQ(w("pbxPaint")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(recorder->boxes().empty());
    EXPECT_FALSE(e.modified());

    click_map(20, 10);  // row 1, seat 1: x 13..42, y 2..31
    EXPECT_EQ(text("lPaxe"), "1 Passengers on board");
    EXPECT_TRUE(e.config().seat(1, 1));
    EXPECT_TRUE(e.modified());
    QTest::mouseClick(w("pbxPaint"), Qt::LeftButton, {}, QPoint(42, 31));  // its last pixel
    EXPECT_FALSE(e.config().seat(1, 1));
    // A double click toggles twice.
    QTest::mouseClick(w("pbxPaint"), Qt::LeftButton, {}, QPoint(70, 40));
    QTest::mouseDClick(w("pbxPaint"), Qt::LeftButton, {}, QPoint(70, 40));
    EXPECT_EQ(text("lPaxe"), "0 Passengers on board");
    // Blank cell (row 12, seat 1) and the aisle: nothing.
    click_map(570, 10);
    click_map(70, 70);
    EXPECT_EQ(text("lPaxe"), "0 Passengers on board");

    click("bbFull");
    EXPECT_EQ(text("lPaxe"), "46 Passengers on board");
    EXPECT_EQ(text("lZFW"), "15745 kg / 34712 lbs");
    click("bbClear");
    EXPECT_EQ(text("lPaxe"), "0 Passengers on board");
    click("bbRandom");
    EXPECT_LE(e.config().seat(12, 1) + e.config().seat(12, 2), 0);
}

TEST_F(Editor, CountersMoveByArrowsOnlyAndHoldsStepByFive) {
    THauptformular& e = open();
    auto* pax = w<QSpinBox>("sePaxWeight");
    QTest::keyClick(pax, Qt::Key_Up);
    EXPECT_EQ(text("sePaxWeight"), "85");
    EXPECT_EQ(text("lPax"), "(= 187 lbs)");
    EXPECT_EQ(e.config().PaxWeight, 85);
    EXPECT_TRUE(e.modified());
    QTest::keyClicks(pax, "9");
    QTest::keyClick(pax, Qt::Key_Backspace);
    EXPECT_EQ(text("sePaxWeight"), "85");
    auto* fwd = w<QSpinBox>("seCargoFwd");
    QTest::keyClick(fwd, Qt::Key_Down);
    EXPECT_EQ(e.config().CargoFwd, 715);
    EXPECT_EQ(text("lFwd"), "(= 1576 lbs)");
    // The arrows of the box, by mouse.
    auto* crew = w<QSpinBox>("seCrew");
    QTest::mouseClick(crew, Qt::LeftButton, {}, QPoint(crew->width() - 4, 4));
    EXPECT_EQ(e.config().Crew, 3);
    EXPECT_EQ(text("lCrew"), "= 255 kg / 561 lbs");
    QTest::mouseClick(crew, Qt::LeftButton, {}, QPoint(crew->width() - 4, 4));
    EXPECT_EQ(e.config().Crew, 3);  // its maximum on an ATR
    EXPECT_FALSE(w<QSpinBox>("seCargoAft2")->isEnabled());
    EXPECT_EQ(text("lAft2Range"), "(n/a)");
}

TEST_F(Editor, ModelChangesAskBeforeLosingChanges) {
    THauptformular& e = open();
    select(10);  // no changes: no question
    EXPECT_TRUE(recorder->boxes().empty());
    EXPECT_EQ(e.model_index(), 10);
    EXPECT_TRUE(w("seCargoAft2")->isEnabled());
    EXPECT_EQ(text("lAft2Range"), "(0 - 500kg)");
    EXPECT_EQ(text("seCargoAft2"), "375");

    click("bbFull");
    recorder->script_answer(ws::MsgAnswer::no);
    select(7);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Changes will be lost. Continue?"});
    EXPECT_EQ(w<QComboBox>("cbxAircraft")->currentIndex(), 10);
    EXPECT_EQ(text("lPaxe"), "142 Passengers on board");
    EXPECT_TRUE(e.modified());

    recorder->script_answer(ws::MsgAnswer::yes);
    select(7);  // BAe 146-200: third hold greyed
    EXPECT_EQ(e.model_index(), 7);
    EXPECT_FALSE(w("seCargoAft2")->isEnabled());
    EXPECT_EQ(text("lAft2Range"), "(n/a)");
    EXPECT_EQ(text("seCargoAft2"), "0");
    EXPECT_FALSE(e.modified());

    select(kQuietTrader);
    EXPECT_FALSE(w("seCargoFwd")->isEnabled());
    EXPECT_FALSE(w("seCargoAft")->isEnabled());
    EXPECT_EQ(text("lFwdRange"), "(0 - 0kg)");
    EXPECT_EQ(text("lAftRange"), "(0 - 0kg)");
    EXPECT_EQ(text("lPaxUnit"), "Average &Unit Weight");
    for (const char* fa : {"seFAFront", "seFARear"}) {
        EXPECT_FALSE(w(fa)->isEnabled());
        EXPECT_EQ(text(fa), "0");
    }
    click_map(20, 50);
    EXPECT_EQ(text("lPaxe"), "1200kg cargo on board");

    // A missing aircraft.cfg puts the list back and keeps the load.
    fs::remove(t.cfg(2));
    select(2);
    EXPECT_EQ(box_texts().back(), "Aircraft.cfg file not found!");
    EXPECT_EQ(w<QComboBox>("cbxAircraft")->currentIndex(), kQuietTrader);
    EXPECT_EQ(e.model_index(), kQuietTrader);
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(text("lPaxe"), "1200kg cargo on board");
}

TEST_F(Editor, SaveWritesBothFilesAndCloseAsksOnlyWithChanges) {
    THauptformular& e = open();
    click("bbFull");
    click("bbSave");
    EXPECT_TRUE(recorder->boxes().empty());
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(ws::leading_int(ws::profile_value(t.cfg(0).string(), "weight_and_balance", "station_load.6").value()), 741);
    EXPECT_EQ(ws::profile_value(t.loadsheet().string(), "ATR 42-300", "Seat_12_3"), "1");

    QTest::keyClick(w("seCrew"), Qt::Key_Up);
    recorder->script_answer(ws::MsgAnswer::no);
    e.close();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Changes will be lost. Do you really want to exit?"});
    recorder->script_answer(ws::MsgAnswer::yes);
    e.close();
    EXPECT_FALSE(e.isVisible());
}

TEST_F(Editor, AFailedWriteLeavesTheFileWholeAndKeepsTheChanges) {
    THauptformular& e = open();
    const std::string before = test::read(t.cfg(0));
    click("bbFull");
    ws::inject_write_fault(ws::WriteFault::short_write);
    click("bbSave");
    ASSERT_EQ(recorder->boxes().size(), 1u);
    EXPECT_EQ(recorder->boxes()[0].icon, ws::MsgIcon::error);
    EXPECT_NE(recorder->boxes()[0].text.find(t.cfg(0).string()), std::string::npos);
    EXPECT_EQ(test::read(t.cfg(0)), before);
    EXPECT_FALSE(fs::exists(t.loadsheet()));
    EXPECT_TRUE(e.modified());
    // An error sound before the box.
    ASSERT_FALSE(recorder->events().empty());
    EXPECT_EQ(recorder->events()[0].kind, ws::RecordingServices::Event::Kind::sound);
    EXPECT_EQ(recorder->events()[0].sound, ws::Sound::error);
}

struct EditorWithoutZelta : Editor {
    EditorWithoutZelta() : Editor(false) {}
};

TEST_F(EditorWithoutZelta, NothingIsWritten) {
    THauptformular& e = open();
    const std::string before = test::read(t.cfg(0));
    click("bbFull");
    click("bbSave");
    ASSERT_EQ(recorder->boxes().size(), 1u);
    EXPECT_NE(recorder->boxes()[0].text.find("Loadsheet.dat"), std::string::npos);
    EXPECT_EQ(test::read(t.cfg(0)), before);
    EXPECT_TRUE(e.modified());
}

TEST_F(Editor, WithoutASimulatorFolderTheProgramEnds) {
    ws::write_profile_string(LoadEditorIniPath(t.program.string()), "Settings", "FS2004", t.base.string());
    tools::script_choice(std::nullopt);
    THauptformular& e = open();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"No FS2002 folder selected!"});
    QCoreApplication::processEvents();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(ws::profile_value(LoadEditorIniPath(t.program.string()), "Settings", "FS2004"), t.base.string());
}

TEST_F(Editor, AnUnreadableFirstModelLeavesNothingToSave) {
    test::write(t.cfg(0), "[WEIGHT_AND_BALANCE]\r\nempty_weight=heavy\r\n");
    const std::string before = test::read(t.cfg(0));
    THauptformular& e = open();
    ASSERT_EQ(recorder->boxes().size(), 1u);
    EXPECT_NE(recorder->boxes()[0].text.find("empty_weight"), std::string::npos);
    EXPECT_TRUE(e.isVisible());
    for (const char* name : {"bbSave", "bbFull", "sePaxWeight", "seCrew"}) EXPECT_FALSE(w(name)->isEnabled()) << name;
    e.bbSaveClick();
    EXPECT_EQ(test::read(t.cfg(0)), before);
    EXPECT_FALSE(fs::exists(t.loadsheet()));
    // Another model loads.
    select(1);
    EXPECT_EQ(e.model_index(), 1);
    EXPECT_TRUE(w("bbSave")->isEnabled());
}

struct EditorInAccentedFolder : Editor {
    EditorInAccentedFolder() : Editor(true, "\xC5\x81\xC3\xB3" "d\xC5\xBA J\xC3\xB6rg") {}  // Łódź Jörg
};

// A read-only aircraft.cfg in a folder with accents: the real error box
// names the file as the user wrote it and nothing is written.
TEST_F(EditorInAccentedFolder, AReadOnlyFileGetsABoxNamingIt) {
    THauptformular& e = open();
    const std::string before = test::read(t.cfg(0));
    fs::permissions(t.cfg(0), fs::perms(0444));
    click("bbFull");
    ws::QtServices real;
    ws::install_services(&real);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        shown = box->text();
        fs::create_directories(AV_SCREENSHOT_DIR);
        box->grab().save(QString(AV_SCREENSHOT_DIR) + "/read-only-box.png");
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    click("bbSave");
    ws::install_services(&*recorder);
    EXPECT_TRUE(shown.contains(QString::fromUtf8("/L\xC3\xB3" "dz J\xC3\xB6rg/Aircraft/ATR 42-300 Aerovane Pro/aircraft.cfg")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("read-only"));
    EXPECT_EQ(test::read(t.cfg(0)), before);
    EXPECT_FALSE(fs::exists(t.loadsheet()));
    EXPECT_TRUE(e.modified());
}

TEST_F(Editor, ARealQuestionBoxAnsweredNo) {
    THauptformular& e = open();
    click("bbFull");
    ws::QtServices real;
    ws::install_services(&real);
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = box->text() == "Changes will be lost. Continue?";
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    select(1);
    ws::install_services(&*recorder);
    EXPECT_TRUE(seen);
    EXPECT_EQ(e.model_index(), 0);
    EXPECT_EQ(w<QComboBox>("cbxAircraft")->currentIndex(), 0);
}

TEST_F(Editor, ScreenshotsShowSeatAndWeightColours) {
    THauptformular& e = open();
    fs::create_directories(AV_SCREENSHOT_DIR);
    auto probe = [&](const char* file) {
        const QImage shot = e.grab().toImage();
        EXPECT_TRUE(shot.save(QString(AV_SCREENSHOT_DIR) + "/" + file));
        return shot;
    };
    auto map_pixel = [&](const QImage& shot, int x, int y) {
        return QColor(shot.pixel(w("pbxPaint")->mapTo(&e, QPoint(x, y))));
    };
    // Any clearly red pixel inside a label: its text is drawn red.
    auto has_red_text = [&](const QImage& shot, const char* name) {
        const QRect r(w(name)->mapTo(&e, QPoint(0, 0)), w(name)->size());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c(shot.pixel(x, y));
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
            }
        return false;
    };

    click_map(20, 10);
    QImage atr = probe("atr42-300.png");
    EXPECT_EQ(map_pixel(atr, 25, 15), QColor(0, 128, 0));      // occupied
    EXPECT_EQ(map_pixel(atr, 25, 50), QColor(192, 192, 192));  // free
    EXPECT_EQ(map_pixel(atr, 13, 2), QColor(0, 0, 0));         // outline
    EXPECT_EQ(map_pixel(atr, 575, 15), QColor(255, 255, 255)); // blank cell
    EXPECT_FALSE(has_red_text(atr, "lZFW"));

    select(11);
    click("bbFull");
    w<QSpinBox>("sePaxWeight")->setValue(150);
    w<QSpinBox>("seCargoFwd")->setValue(4000);
    w<QSpinBox>("seCargoAft")->setValue(4000);
    QImage a320 = probe("a320-200.png");
    EXPECT_TRUE(e.config().ZFW > e.config().MTOW) << e.config().ZFW;
    EXPECT_TRUE(has_red_text(a320, "lZFW"));
    EXPECT_TRUE(has_red_text(a320, "lMFW"));
    EXPECT_EQ(text("lMFW").substr(0, 1), "-");

    recorder->script_answer(ws::MsgAnswer::yes);
    select(kFreighter);
    click_map(600 - 40, 70);  // tenth unit
    QImage freighter = probe("atr72-200f.png");
    EXPECT_EQ(map_pixel(freighter, 560, 70), QColor(0, 128, 0));
    EXPECT_EQ(map_pixel(freighter, 595, 70), QColor(255, 255, 255));  // beyond the last unit
    EXPECT_EQ(text("lPaxe"), "790kg cargo on board");
}

}  // namespace
}  // namespace paxcargo
