// The options editor's real window, offscreen: the folder search, the state of
// the controls, the close question, where the close writes, a refused write,
// the tab order and pictures of the window.
#include "tools/setupdesk/main_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/winsys/name_text.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"
#include "platform/winsys/services.h"
#include "tools/common/choosers.h"

namespace setupdesk {
namespace {

namespace fs = std::filesystem;

QApplication& app() {
    static int argc = 1;
    static char name[] = "setupdesk_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

struct Window : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("setupdesk_window_" + std::to_string(::getpid()));
    fs::path sim = root / "FS9";
    fs::path other = root / "Other FS";
    fs::path previous = fs::current_path();
    ws::RegistryStore store{root / "registry.ini"};
    ws::ScopedRecordingServices boxes;
    tools::ScopedScriptedChoices choices;
    std::unique_ptr<THauptformular> w;

    Window() {
        app();
        for (const fs::path& folder : {sim, other}) {
            fs::create_directories(folder / "Aircraft");
            fs::create_directories(folder / "Gauges");
        }
        fs::create_directories(root / "cwd");
        fs::current_path(root / "cwd");
    }
    ~Window() override {
        w.reset();
        fs::current_path(previous);
        fs::remove_all(root);
    }
    void register_sim() { ASSERT_TRUE(store.set_string(ws::RegRoot::local_machine, kSim9Key, kExePathValue, sim.string())); }
    void write(const fs::path& folder, const std::string& text) {
        std::ofstream(folder / kOptionsFileName, std::ios::binary) << text;
    }
    static std::string file(const fs::path& folder) {
        return ws::read_file_bytes(folder / kOptionsFileName).value_or("<missing>");
    }
    void open() {
        w = std::make_unique<THauptformular>(store);
        w->show();
        QCoreApplication::processEvents();
    }
    template <class T>
    T* get(const char* name) {
        T* widget = w->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void shot(const std::string& name) {
        fs::create_directories(SETUPDESK_SCREENSHOTS);
        EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(SETUPDESK_SCREENSHOTS "/") + name), "PNG"));
    }
    // Runs `act` with the real boxes: the box it shows is saved as a picture
    // and closed with OK; its text is returned.
    QString real_box(const std::string& png, const std::function<void()>& act) {
        ws::QtServices real;
        ws::Services* before = ws::install_services(&real);
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            shown = box->text();
            fs::create_directories(SETUPDESK_SCREENSHOTS);
            box->grab().save(QString::fromStdString(std::string(SETUPDESK_SCREENSHOTS "/") + png), "PNG");
            box->button(QMessageBox::Ok)->click();
        });
        act();
        ws::install_services(before);
        return shown;
    }
    std::vector<std::string> box_texts() {
        std::vector<std::string> texts;
        for (const auto& b : (*boxes).boxes()) texts.push_back(b.text);
        return texts;
    }
};

TEST_F(Window, WithoutAFolderNothingIsReadOrWritten) {
    open();
    EXPECT_TRUE(get<QLineEdit>("eFSPath")->text().isEmpty());
    EXPECT_FALSE(get<QGroupBox>("gbxPanel")->isEnabled());
    EXPECT_FALSE(get<QGroupBox>("gbxGeneral")->isEnabled());
    EXPECT_FALSE(get<QPushButton>("bSave")->isEnabled());
    EXPECT_TRUE(get<QToolButton>("bbFSPath")->isEnabled());
    shot("no-folder.png");
    w->close();
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_NE(entry.path().filename(), kOptionsFileName) << entry.path();
    EXPECT_TRUE(store.key_exists(ws::RegRoot::current_user, kOwnKey));  // opened with creation
    EXPECT_FALSE(store.get_string(ws::RegRoot::current_user, kOwnKey, kOwnValue));
}

// An options file no real one resembles (far larger than any) is named in a
// box at the start, its settings show their defaults, and it is not parsed
// nor rewritten.
TEST_F(Window, AnOversizedOptionsFileIsNamedAndLeftAlone) {
    register_sim();
    const std::string huge = "[General]\r\nVSI.3=5\r\n" + std::string(ws::kProfileSizeLimit, ';');
    write(sim, huge);
    open();
    const auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Unable to read " + (sim / kOptionsFileName).string() +
                            "\nIt is too large (" + std::to_string(huge.size()) +
                            " bytes, at most 1048576); the settings shown are the defaults.");
    w->close();
    EXPECT_EQ(file(sim).size(), huge.size()) << "left as it was";
}

// Values the lists cannot show, or no number at all, are named in one box
// at the start, with the file and line of each.
TEST_F(Window, OddOptionValuesAreNamedAtTheStart) {
    register_sim();
    write(sim, "[General]\r\nVSI.3=5\r\nGPWS=yes\r\n");
    open();
    const auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    const std::string file = (sim / kOptionsFileName).string();
    EXPECT_NE(texts[0].find(file + " line 2: [General] VSI.3=5: out of range 0 to 1"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(file + " line 3: [General] GPWS=yes: not a whole number, 1 used"), std::string::npos)
        << texts[0];
    EXPECT_TRUE(get<QCheckBox>("cbGPWS")->isChecked());
}

TEST_F(Window, ShowsTheFileAndGreysTheAccentListWithTheCallouts) {
    register_sim();
    write(sim, "[General]\r\nVSI.3=5\r\nVSI.5=1\r\nAltitude=0\r\nAltitude Accent=2\r\n");
    open();
    EXPECT_EQ(get<QLineEdit>("eFSPath")->text().toStdString(), sim.string() + "/");
    EXPECT_TRUE(get<QPushButton>("bSave")->isEnabled());
    EXPECT_EQ(get<QComboBox>("cbxVSI722")->currentIndex(), -1);  // 5 has no item
    EXPECT_EQ(get<QComboBox>("cbxVSI722F")->currentText().toStdString(), "Analogue (without TCAS)");
    EXPECT_EQ(get<QComboBox>("cbxVSI423")->currentText().toStdString(), "Digital (with TCAS)");
    auto* accent = get<QComboBox>("cbxAccent");
    auto* callouts = get<QCheckBox>("cbAltitude");
    EXPECT_FALSE(callouts->isChecked());
    EXPECT_FALSE(accent->isEnabled());  // from the first show on
    EXPECT_EQ(accent->currentText().toStdString(), "English (UK)");
    EXPECT_FALSE(w->modified());
    shot("callouts-off.png");
    const QImage off = w->grab().toImage();
    const QPoint probe = accent->mapTo(w.get(), QPoint(accent->width() - 36, accent->height() / 2));

    QTest::mouseClick(callouts, Qt::LeftButton);
    EXPECT_TRUE(accent->isEnabled());
    EXPECT_TRUE(w->modified());
    shot("folder.png");
    const QImage on = w->grab().toImage();
    // The window colour while on, the button face while off (the style shades
    // the fill a little).
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 24;
    };
    const QColor on_fill = on.pixelColor(probe), off_fill = off.pixelColor(probe);
    EXPECT_TRUE(near(on_fill, QPalette().color(QPalette::Active, QPalette::Base))) << on_fill.name().toStdString();
    EXPECT_TRUE(near(off_fill, QPalette().color(QPalette::Active, QPalette::Button))) << off_fill.name().toStdString();
    EXPECT_NE(on.pixelColor(probe), off.pixelColor(probe));

    // Save keeps a value the list cannot show instead of writing -1.
    QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton);
    EXPECT_FALSE(w->modified());
    EXPECT_NE(file(sim).find("VSI.3=5\r\n"), std::string::npos);
    EXPECT_NE(file(sim).find("Altitude=1\r\n"), std::string::npos);
    EXPECT_EQ(file(sim).find("-1"), std::string::npos);
}

TEST_F(Window, ClosingWithChangesAsksFirst) {
    register_sim();
    open();
    get<QComboBox>("cbxAccent")->setCurrentIndex(1);
    EXPECT_TRUE(w->modified());
    (*boxes).script_answer(ws::MsgAnswer::no);
    w->close();
    EXPECT_TRUE(w->isVisible());
    (*boxes).script_answer(ws::MsgAnswer::yes);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(box_texts(), (std::vector<std::string>{kLeaveQuestion, kLeaveQuestion}));
    EXPECT_EQ(file(sim), "<missing>") << "nothing is written without Save";
}

// A close without Save writes no options file: a missing one stays
// missing, and one with values the editor cannot read (a decimal, a word)
// keeps them; the folder is kept for the next start.
TEST_F(Window, ACloseWithoutSaveLeavesTheOptionsFileAsItIs) {
    const std::vector<std::string> files = {"<missing>", "[General]\r\nColdDark=1,5\r\nTCAS=abc\r\n",
                                            "[General]\r\nVSI.3=1\r\nColdDark=1\r\n"};
    register_sim();
    for (const std::string& before : files) {
        SCOPED_TRACE(before);
        fs::remove(sim / kOptionsFileName);
        if (before != "<missing>") write(sim, before);
        for (const bool changed : {false, true}) {
            open();
            if (changed) {
                QTest::mouseClick(get<QCheckBox>("cbGPWS"), Qt::LeftButton);
                (*boxes).script_answer(ws::MsgAnswer::yes);
            }
            w->close();
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(file(sim), before);
            EXPECT_EQ(store.get_string(ws::RegRoot::current_user, kOwnKey, kOwnValue).value_or(""), sim.string() + "/");
        }
    }
}

// A folder chosen with the browser shows its own options, the defaults where
// it has no file; unsaved changes are asked about first: No keeps the folder
// and the changes, Yes drops them, and changes saved before the browse are in
// the former folder's file.  Nothing is written into either folder but by
// Save, and the next start shows the folder's own options again.
TEST_F(Window, AChosenFolderShowsItsOwnOptions) {
    const std::string cold = "[General]\r\nColdDark=1\r\nVSI.3=1\r\n";
    const std::string quiet = "[General]\r\nTCAS=0\r\nGPWS=0\r\n";
    const std::string damaged = "[General]\r\nColdDark=1,5\r\nTCAS=abc\r\n";
    struct Shown {
        bool cold_dark, tcas, gpws;
        int vsi722;  // cbxVSI722's item
    };
    const Shown defaults{false, true, true, 0};
    struct Case {
        const char* what;
        std::string from, to;   // the two folders' files ("" none)
        bool edit;              // GPWS clicked before the browse
        const char* handling;   // "save" before the browse, or the answer "yes" / "no"
        bool moved;             // the chosen folder shown afterwards
        Shown shown;
    };
    const Case cases[] = {
        {"to a folder without a file", cold, "", false, "", true, defaults},
        {"to a folder with its file", "", quiet, false, "", true, {false, false, false, 0}},
        {"from a file to another", cold, quiet, false, "", true, {false, false, false, 0}},
        {"to a damaged file: its readable values, the defaults for the rest", "", damaged, false, "", true,
         {false, true, true, 0}},
        {"edits dropped: Yes", cold, "", true, "yes", true, defaults},
        {"edits kept: No", cold, quiet, true, "no", false, {true, true, false, 1}},
        {"edits saved first", cold, quiet, true, "save", true, {false, false, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(sim / kOptionsFileName);
        fs::remove(other / kOptionsFileName);
        if (!c.from.empty()) write(sim, c.from);
        if (!c.to.empty()) write(other, c.to);
        ASSERT_TRUE(store.set_string(ws::RegRoot::current_user, kOwnKey, kOwnValue, sim.string()));
        open();
        if (c.edit) QTest::mouseClick(get<QCheckBox>("cbGPWS"), Qt::LeftButton);
        if (std::string(c.handling) == "save") QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton);
        (*boxes).clear();
        if (std::string(c.handling) == "yes") (*boxes).script_answer(ws::MsgAnswer::yes);
        if (std::string(c.handling) == "no") (*boxes).script_answer(ws::MsgAnswer::no);
        tools::script_choice(other.string());
        QTest::mouseClick(get<QToolButton>("bbFSPath"), Qt::LeftButton);
        const bool asked = c.edit && std::string(c.handling) != "save";
        const auto texts = box_texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kBrowseQuestion)), asked ? 1 : 0);
        EXPECT_EQ(get<QLineEdit>("eFSPath")->text().toStdString(), (c.moved ? other : sim).string() + "/");
        EXPECT_EQ(get<QCheckBox>("cbColdDark")->isChecked(), c.shown.cold_dark);
        EXPECT_EQ(get<QCheckBox>("cbTCAS")->isChecked(), c.shown.tcas);
        EXPECT_EQ(get<QCheckBox>("cbGPWS")->isChecked(), c.shown.gpws);
        EXPECT_EQ(get<QComboBox>("cbxVSI722")->currentIndex(), c.shown.vsi722);
        EXPECT_EQ(w->modified(), !c.moved && c.edit) << "a chosen folder's options are shown unmodified";
        if (w->modified()) (*boxes).script_answer(ws::MsgAnswer::yes);
        w->close();
        EXPECT_EQ(file(other), c.to.empty() ? "<missing>" : c.to);
        if (std::string(c.handling) == "save") {
            TConfig saved;
            saved.LoadFromFile(sim.string());
            EXPECT_FALSE(saved.GPWS) << "the edit saved into the former folder";
        } else {
            EXPECT_EQ(file(sim), c.from.empty() ? "<missing>" : c.from);
        }
        // The next start: the folder shown last, with its own options.
        open();
        EXPECT_EQ(get<QLineEdit>("eFSPath")->text().toStdString(), (c.moved ? other : sim).string() + "/");
        if (c.moved) {
            EXPECT_EQ(get<QCheckBox>("cbColdDark")->isChecked(), c.shown.cold_dark);
            EXPECT_EQ(get<QCheckBox>("cbTCAS")->isChecked(), c.shown.tcas);
        }
        w->close();
    }
}

// The browse takes a simulator's folder only (one with Aircraft and Gauges),
// and, started in a simulator root, one inside it: any other is refused with
// a message, nothing is written into it, and the folder shown is the one the
// next start shows.
TEST_F(Window, TheBrowseTakesOnlyASimulatorFolderAndTheNextStartShowsIt) {
    const fs::path inside = sim / "Copy";
    struct Case {
        const char* what;
        fs::path folder;
        std::vector<const char*> subfolders;
        bool taken;
    };
    const Case cases[] = {
        {"an empty folder", sim / "Empty", {}, false},
        {"Aircraft alone", sim / "OnlyAircraft", {"Aircraft"}, false},
        {"Gauges alone", sim / "OnlyGauges", {"Gauges"}, false},
        {"a simulator folder outside the root", other, {"Aircraft", "Gauges"}, false},
        {"a simulator folder inside the root", inside, {"Aircraft", "Gauges"}, true},
    };
    register_sim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.folder);
        for (const char* sub : c.subfolders) fs::create_directories(c.folder / sub);
        w = std::make_unique<THauptformular>(store, sim.string());
        w->show();
        QCoreApplication::processEvents();
        const std::string before = get<QLineEdit>("eFSPath")->text().toStdString();
        (*boxes).clear();
        tools::script_choice(c.folder.string());
        QTest::mouseClick(get<QToolButton>("bbFSPath"), Qt::LeftButton);
        const std::string after = get<QLineEdit>("eFSPath")->text().toStdString();
        EXPECT_EQ(after, c.taken ? c.folder.string() + "/" : before);
        EXPECT_EQ(box_texts().size(), c.taken ? 0u : 1u);
        if (!c.taken && !box_texts().empty()) {
            EXPECT_EQ(box_texts()[0].rfind(c.folder.string(), 0), 0u) << box_texts()[0];
        }
        QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton);
        w->close();
        EXPECT_EQ(fs::exists(c.folder / kOptionsFileName), c.taken);
        // The next start shows what this one showed last.
        w = std::make_unique<THauptformular>(store, sim.string());
        w->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(get<QLineEdit>("eFSPath")->text().toStdString(), after);
        w->close();
        ASSERT_TRUE(store.set_string(ws::RegRoot::current_user, kOwnKey, kOwnValue, sim.string()));
    }
}

// Started in a simulator root, the editor passes over a folder the registry
// keeps from another root (as a copied root's store does) and writes nothing
// there when it closes.
TEST_F(Window, AStoredFolderOutsideItsRootIsPassedOver) {
    register_sim();
    ASSERT_TRUE(store.set_string(ws::RegRoot::current_user, kOwnKey, kOwnValue, other.string()));
    w = std::make_unique<THauptformular>(store, sim.string());
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(get<QLineEdit>("eFSPath")->text().toStdString(), sim.string() + "/");
    w->close();
    EXPECT_FALSE(fs::exists(other / kOptionsFileName));
    EXPECT_FALSE(fs::exists(sim / kOptionsFileName));  // nothing written without Save
    EXPECT_EQ(store.get_string(ws::RegRoot::current_user, kOwnKey, kOwnValue).value_or(""), sim.string() + "/");
}

// A store that cannot keep the folder at the close says so, with its file
// and the system's reason, as a refused options file does.
TEST_F(Window, AStoreThatCannotKeepTheFolderIsTold) {
    register_sim();
    w = std::make_unique<THauptformular>(store, sim.string());
    w->show();
    QCoreApplication::processEvents();
    (*boxes).clear();
    // The store's file turned into a folder: no write can replace it.
    const std::string kept = ws::read_file_bytes(store.file()).value_or("");
    fs::remove(store.file());
    fs::create_directories(store.file() / "in the way");
    w->close();
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(box_texts()[0].rfind("Unable to write to " + store.file().string(), 0), 0u) << box_texts()[0];
    EXPECT_NE(box_texts()[0].find('\n'), std::string::npos) << box_texts()[0];
    fs::remove_all(store.file());
    std::ofstream(store.file(), std::ios::binary) << kept;
}

TEST_F(Window, ARefusedWriteKeepsTheFileAndTheModifiedFlag) {
    register_sim();
    write(sim, "[General]\r\nGPWS=1\r\n");
    open();
    QTest::mouseClick(get<QCheckBox>("cbGPWS"), Qt::LeftButton);
    ws::inject_write_fault(ws::WriteFault::fail_sync);
    QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton);
    EXPECT_EQ(file(sim), "[General]\r\nGPWS=1\r\n");
    EXPECT_TRUE(w->modified());
    ASSERT_EQ(box_texts().size(), 1u);
    // The system's reason of the failed sync (an injected EIO) is told.
    EXPECT_EQ(box_texts()[0], "Unable to write to " + sim.string() +
                                  "/ZELTA_ATR.CFG\nInput/output error; the file was left as it was.");
}

// A read-only options file is never replaced by Save, which says so in a box
// that names the file, and the file keeps its bytes and its mode; the close
// writes no options.
TEST_F(Window, AReadOnlyOptionsFileIsNeverReplaced) {
    register_sim();
    const std::string before = "[General]\r\nGPWS=1\r\n";
    write(sim, before);
    fs::permissions(sim / kOptionsFileName, fs::perms(0444));
    open();
    QTest::mouseClick(get<QCheckBox>("cbGPWS"), Qt::LeftButton);
    const QString shown = real_box("read-only-box.png", [&] { QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton); });
    EXPECT_TRUE(shown.contains(QString::fromStdString(sim.string() + "/ZELTA_ATR.CFG"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("read-only")) << shown.toStdString();
    EXPECT_TRUE(w->modified());
    QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton);
    (*boxes).script_answer(ws::MsgAnswer::yes);  // the close question
    w->close();
    const std::string refused =
        "Unable to write to " + sim.string() + "/ZELTA_ATR.CFG\nThe file is read-only; it was left as it is.";
    EXPECT_EQ(box_texts(), (std::vector<std::string>{refused, kLeaveQuestion}));
    EXPECT_EQ(file(sim), before);
    EXPECT_EQ(fs::status(sim / kOptionsFileName).permissions(), fs::perms(0444));
}

// Folder names with accents show as the user wrote them, in the folder field
// and in the boxes, and the options go into that very folder; a name with
// letters outside Windows-1252 shows their nearest Latin letters and still
// gets its file.
TEST_F(Window, AccentedFolderNamesShowAsTheUserWroteThem) {
    const fs::path joerg = root / "J\xC3\xB6rg" / "FS9";          // Jörg
    const fs::path lodz = root / "\xC5\x81\xC3\xB3" "d\xC5\xBA";  // Łódź
    fs::create_directories(joerg);
    fs::create_directories(lodz / "Aircraft");
    fs::create_directories(lodz / "Gauges");
    // The folder as the file system names it, as an older version kept it.
    ASSERT_TRUE(store.set_string(ws::RegRoot::local_machine, kSim9Key, kExePathValue, joerg.string()));
    open();
    EXPECT_EQ(get<QLineEdit>("eFSPath")->text(), QString::fromStdString(joerg.string() + "/"));
    QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton);
    EXPECT_TRUE(fs::is_regular_file(joerg / kOptionsFileName));
    shot("accented-folder.png");

    tools::script_choice(lodz.string());
    QTest::mouseClick(get<QToolButton>("bbFSPath"), Qt::LeftButton);
    EXPECT_EQ(get<QLineEdit>("eFSPath")->text(), QString::fromStdString(root.string() + "/L\xC3\xB3" "dz/"));
    QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton);
    ASSERT_TRUE(fs::is_regular_file(lodz / kOptionsFileName));
    EXPECT_FALSE(fs::exists(root / "L\xC3\xB3" "dz"));  // no folder of the shown name was made

    fs::permissions(lodz / kOptionsFileName, fs::perms(0444));
    QTest::mouseClick(get<QCheckBox>("cbTCAS"), Qt::LeftButton);
    const QString shown =
        real_box("accented-read-only-box.png", [&] { QTest::mouseClick(get<QPushButton>("bSave"), Qt::LeftButton); });
    EXPECT_TRUE(shown.startsWith(QString::fromStdString("Unable to write to " + root.string() + "/L\xC3\xB3" "dz/ZELTA_ATR.CFG")))
        << shown.toStdString();
    (*boxes).script_answer(ws::MsgAnswer::yes);
    w->close();
    // The registry keeps the programs' text of the folder.
    EXPECT_EQ(store.get_string(ws::RegRoot::current_user, kOwnKey, kOwnValue).value_or(""),
              ws::name_text(root.string()) + "/L\xF3" "dz/");
}

TEST_F(Window, TabWalksSaveBrowseTheListsThenTheGeneralOptions) {
    register_sim();
    open();
    QApplication::setActiveWindow(w.get());
    get<QPushButton>("bSave")->setFocus();
    std::vector<std::string> order;
    for (int i = 0; i < 13; ++i) {
        order.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "?");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"bSave", "bbFSPath", "cbxVSI423", "cbxVSI425", "cbxVSI722",
                                               "cbxVSI722P", "cbxVSI722F", "cbxVSI72X", "cbxVSI725", "cbColdDark",
                                               "cbGPWS", "cbAltitude", "cbxAccent"}));
}

}  // namespace
}  // namespace setupdesk
