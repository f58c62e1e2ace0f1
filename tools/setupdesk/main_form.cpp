#include "tools/setupdesk/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "platform/winsys/paths.h"
#include "platform/winsys/name_text.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"
#include "platform/winsys/services.h"
#include "tools/common/choosers.h"
#include "tools/common/app.h"
#include "tools/common/write_failure.h"

namespace setupdesk {

namespace {

constexpr int kClientWidth = 629;
constexpr int kClientHeight = 463;
const char* const kVsiItems[] = {"Digital (with TCAS)", "Analogue (without TCAS)"};
const char* const kAccentItems[] = {"German", "English (US)", "English (UK)"};

// The browse button's folder picture, 16 by 16, in colour or greyed.
QPixmap folder_glyph(bool enabled) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor body = enabled ? QColor(236, 196, 80) : QColor(192, 192, 192);
    const QColor edge = enabled ? QColor(128, 96, 0) : QColor(128, 128, 128);
    p.setPen(edge);
    p.setBrush(body.darker(115));
    p.drawRect(1, 3, 6, 2);  // the tab
    p.setBrush(body);
    p.drawRect(1, 5, 13, 8);
    p.setPen(enabled ? QColor(255, 240, 190) : QColor(224, 224, 224));
    p.drawLine(2, 6, 13, 6);
    return pixmap;
}

// A caption: "&" marks the accelerator of a label with a buddy, and "&&"
// stands for one ampersand either way.
QLabel* label(QWidget* parent, const char* text, int x, int y, int w = 160, bool has_buddy = false) {
    QString caption = QString::fromUtf8(text);
    if (!has_buddy) caption.replace("&&", "&");
    auto* l = new QLabel(caption, parent);
    l->setGeometry(x, y, w, 16);
    return l;
}

QCheckBox* check_box(QWidget* parent, const char* name, const char* text, int x, int y) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(name);
    box->setGeometry(x, y, 280, 19);
    return box;
}

QComboBox* list(QWidget* parent, const char* name, std::initializer_list<const char*> items, int x, int y, int w) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const char* item : items) box->addItem(QString::fromUtf8(item));
    box->setGeometry(x, y, w, 21);
    return box;
}

// The list's selection as the file's value, or the held value when nothing
// is selected (a value the list has no item for).
std::int32_t index_or(const QComboBox* box, std::int32_t held) {
    return box->currentIndex() >= 0 ? box->currentIndex() : held;
}

// An item index for a stored value: none for a value without an item.
int item_for(const QComboBox* box, std::int32_t value) { return value >= 0 && value < box->count() ? value : -1; }

}  // namespace

THauptformular::THauptformular(ws::RegistryStore store, std::string root)
    : store_(std::move(store)), root_(std::move(root)) {
    setObjectName("Hauptformular");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    // The folder row.
    QLabel* location = label(this, "FS &location", 8, 14, 70, true);
    eFSPath = new QLineEdit(this);
    eFSPath->setObjectName("eFSPath");
    eFSPath->setGeometry(80, 10, 424, 21);
    eFSPath->setEnabled(false);
    QPalette info = eFSPath->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        info.setColor(group, QPalette::Base, info.color(QPalette::Active, QPalette::ToolTipBase));
        info.setColor(group, QPalette::Text, info.color(QPalette::Active, QPalette::ToolTipText));
    }
    eFSPath->setPalette(info);
    bbFSPath = new QToolButton(this);
    bbFSPath->setObjectName("bbFSPath");
    bbFSPath->setGeometry(508, 10, 22, 21);
    QIcon glyph;
    glyph.addPixmap(folder_glyph(true), QIcon::Normal);
    glyph.addPixmap(folder_glyph(false), QIcon::Disabled);
    bbFSPath->setIcon(glyph);
    bbFSPath->setIconSize(QSize(16, 16));
    location->setBuddy(bbFSPath);
    bSave = new QPushButton("Sa&ve", this);
    bSave->setObjectName("bSave");
    bSave->setGeometry(546, 8, 75, 25);

    // The indicator of each variant.
    gbxPanel = new QGroupBox("Vertical Speed Indicator", this);
    gbxPanel->setObjectName("gbxPanel");
    gbxPanel->setGeometry(8, 42, 613, 214);
    for (std::size_t i = 0; i < kVsiRows.size(); ++i) {
        const int y = 24 + static_cast<int>(i) * 26;
        QLabel* row = label(gbxPanel, kVsiRows[i].label, 16, y + 3, 180, true);
        vsi_lists_[i] = list(gbxPanel, kVsiRows[i].list, {kVsiItems[0], kVsiItems[1]}, 200, y, 220);
        row->setBuddy(vsi_lists_[i]);
        connect(vsi_lists_[i], &QComboBox::currentIndexChanged, this, [this] { cbxChanged(); });
    }

    // The general options.
    gbxGeneral = new QGroupBox("General Options", this);
    gbxGeneral->setObjectName("gbxGeneral");
    gbxGeneral->setGeometry(8, 262, 613, 193);
    label(gbxGeneral, "Initial Aircraft Status", 16, 22);
    cbColdDark = check_box(gbxGeneral, "cbColdDark", "&Cold && Dark Cockpit", 32, 40);
    label(gbxGeneral, "Callouts && Virtual F/O", 16, 68);
    cbGPWS = check_box(gbxGeneral, "cbGPWS", "Enable &GPWS Sounds", 32, 86);
    cbAltitude = check_box(gbxGeneral, "cbAltitude", "Enable &Altitude and Speed Callouts", 32, 106);
    QLabel* accent = label(gbxGeneral, "Accent", 52, 131, 50, true);
    cbxAccent = list(gbxGeneral, "cbxAccent", {kAccentItems[0], kAccentItems[1], kAccentItems[2]}, 104, 128, 160);
    accent->setBuddy(cbxAccent);
    cbTCAS = check_box(gbxGeneral, "cbTCAS", "Enable &TCAS Sounds", 32, 152);
    cbCockpit = check_box(gbxGeneral, "cbCockpit", "Enable &Cockpit Sounds", 32, 170);
    for (QCheckBox* box : {cbColdDark, cbGPWS, cbTCAS, cbCockpit})
        connect(box, &QCheckBox::clicked, this, [this] { cbxChanged(); });
    connect(cbAltitude, &QCheckBox::clicked, this, [this] { cbAltitudeClick(); });
    connect(cbxAccent, &QComboBox::currentIndexChanged, this, [this] { cbxChanged(); });

    connect(bbFSPath, &QToolButton::clicked, this, [this] { bbFSPathClick(); });
    connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });

    // Tab order: Save, browse, the seven lists, then the general options.
    QWidget* previous = bSave;
    const auto then = [&previous](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    then(bbFSPath);
    for (QComboBox* box : vsi_lists_) then(box);
    for (QWidget* w : std::initializer_list<QWidget*>{cbColdDark, cbGPWS, cbAltitude, cbxAccent, cbTCAS, cbCockpit})
        then(w);

    // Until a folder is known there is nothing to load or save.
    gbxPanel->setEnabled(false);
    gbxGeneral->setEnabled(false);
    bSave->setEnabled(false);
}

THauptformular::~THauptformular() = default;

void THauptformular::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_once_) {
        shown_once_ = true;
        FormShow();
    }
}

void THauptformular::closeEvent(QCloseEvent* event) {
    if (closed_) return;
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    closed_ = true;
    event->accept();
}

void THauptformular::FormShow() {
    // A run that only takes a picture of the window leaves the store as it is.
    if (!tools::picture_only()) store_.create_key(ws::RegRoot::current_user, kOwnKey);
    LocateSimulatorFolder();
    load_options();
}

// The options of the folder shown (the defaults where it has no file, or
// none), in the controls and unmodified.
void THauptformular::load_options() {
    config_ = std::make_unique<TConfig>();
    config_folder_.clear();
    if (!folder_.empty()) {
        const std::vector<std::string> odd = config_->LoadFromFile(folder_);
        config_folder_ = folder_;
        // A file no real one resembles is named; the settings show their defaults.
        if (const std::string why = ws::profile_refusal(options_file(folder_)); !why.empty()) {
            ws::message_box("Unable to read " + ws::name_text(options_file(folder_)) + "\nIt " + why +
                                "; the settings shown are the defaults.",
                            {}, ws::MsgButtons::ok, ws::MsgIcon::error);
        } else if (!odd.empty()) {
            std::string text;
            for (const std::string& line : odd) text += line + "\n";
            ws::message_box(text + "Check the options shown before you save.", {}, ws::MsgButtons::ok,
                            ws::MsgIcon::warning);
        }
    }
    ShowConfig();
    paint_accent_list();
    modified_ = false;
}

void THauptformular::LocateSimulatorFolder() {
    show_folder(setupdesk::LocateSimulatorFolder(store_, [this](const std::string& folder) {
        return folder_exists(folder) && (root_.empty() || ws::is_within(ws::resolve_path(folder), root_));
    }));
}

void THauptformular::show_folder(const std::string& folder) {
    // A folder text from the registry may hold the file system's own name;
    // the window and the files keep the user's text of it.
    folder_ = with_trailing_separator(ws::name_text(folder));
    eFSPath->setText(QString::fromStdString(ws::utf8_from_1252(folder_)));
    if (!folder_.empty()) {
        gbxPanel->setEnabled(true);
        gbxGeneral->setEnabled(true);
        bSave->setEnabled(true);
    }
}

void THauptformular::ShowConfig() {
    for (std::size_t i = 0; i < vsi_lists_.size(); ++i)
        vsi_lists_[i]->setCurrentIndex(item_for(vsi_lists_[i], config_->GetVSI(static_cast<std::uint8_t>(i + 1))));
    // Setting a box raises its click, as the user's click would.
    const auto set = [](QCheckBox* box, bool on) {
        box->setChecked(on);
        emit box->clicked(on);
    };
    set(cbColdDark, config_->ColdDark);
    set(cbGPWS, config_->GPWS);
    set(cbAltitude, config_->Altitude);
    cbxAccent->setCurrentIndex(item_for(cbxAccent, config_->AltitudeAccent));
    set(cbTCAS, config_->TCAS);
    set(cbCockpit, config_->Cockpit);
}

void THauptformular::cbxChanged() { modified_ = true; }

void THauptformular::cbAltitudeClick() {
    modified_ = true;
    paint_accent_list();
}

// The accent list is enabled, in the window colour, exactly while the
// callouts box is checked; else greyed in the button-face colour.
void THauptformular::paint_accent_list() {
    const bool on = cbAltitude->isChecked();
    const QColor fill = QPalette().color(QPalette::Active, on ? QPalette::Base : QPalette::Button);
    cbxAccent->setStyleSheet(QString("QComboBox { background-color: %1; }").arg(fill.name()));
    cbxAccent->setEnabled(on);
}

void THauptformular::bbFSPathClick() {
    const std::optional<std::string> chosen = tools::choose_folder(kBrowseCaption, folder_, this);
    if (!chosen || chosen->empty()) return;
    // Options written where no simulator reads them would be lost without a
    // word, and a folder outside the root this editor serves would be passed
    // over at the next start: such a folder is refused and the shown one stays.
    const std::string shown = ws::name_text(*chosen);
    if (!is_simulator_folder(*chosen)) {
        ws::message_box(shown + kNotASimulatorFolder, {}, ws::MsgButtons::ok, ws::MsgIcon::error);
        return;
    }
    if (!root_.empty() && !ws::is_within(ws::resolve_path(*chosen), root_)) {
        ws::message_box(shown + kOutsideTheRoot + ws::name_text(root_) + ".", {}, ws::MsgButtons::ok,
                        ws::MsgIcon::error);
        return;
    }
    // The chosen folder's own options are shown: unsaved changes are lost
    // then, and asked about first.
    if (modified_ && ws::message_box(kBrowseQuestion, "Confirm", ws::MsgButtons::yes_no, ws::MsgIcon::question) !=
                         ws::MsgAnswer::yes)
        return;
    show_folder(*chosen);
    load_options();
}

void THauptformular::bSaveClick() {
    if (folder_.empty() || !config_) return;
    TConfig edited = *config_;
    for (std::size_t i = 0; i < vsi_lists_.size(); ++i) {
        const auto index = static_cast<std::uint8_t>(i + 1);
        edited.SetVSI(index, index_or(vsi_lists_[i], config_->GetVSI(index)));
    }
    edited.ColdDark = cbColdDark->isChecked();
    edited.GPWS = cbGPWS->isChecked();
    edited.Altitude = cbAltitude->isChecked();
    edited.AltitudeAccent = index_or(cbxAccent, config_->AltitudeAccent);
    edited.TCAS = cbTCAS->isChecked();
    edited.Cockpit = cbCockpit->isChecked();
    if (!edited.SaveToFile(folder_)) {
        report_write_failure(folder_);  // the modified flag keeps its value
        return;
    }
    *config_ = edited;
    config_folder_ = folder_;
    modified_ = false;
}

bool THauptformular::FormCloseQuery() {
    if (!modified_) return true;
    return ws::message_box(kLeaveQuestion, "Confirm", ws::MsgButtons::yes_no, ws::MsgIcon::question) ==
           ws::MsgAnswer::yes;
}

void THauptformular::FormClose() {
    // The options file is written by Save alone: a close leaves it as it is
    // (a file with values the editor does not read keeps them).
    config_.reset();
    SaveSimulatorFolder();
}

// The folder is kept for the next start; a store that cannot take it is
// told as a refused options file is, and the folder stays as it was there.
void THauptformular::SaveSimulatorFolder() {
    if (folder_exists(folder_) && !store_.set_string(ws::RegRoot::current_user, kOwnKey, kOwnValue, folder_))
        ws::message_box(tools::write_failure_text(store_.file().string(), ws::last_write_error(), ws::last_write_reason()),
                        {}, ws::MsgButtons::ok, ws::MsgIcon::error);
}

void THauptformular::report_write_failure(const std::string& folder) {
    ws::message_box(tools::write_failure_text(options_file(folder), ws::last_write_error(), ws::last_write_reason()),
                    {}, ws::MsgButtons::ok, ws::MsgIcon::error);
}

}  // namespace setupdesk
