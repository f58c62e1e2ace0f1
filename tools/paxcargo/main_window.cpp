#include "tools/paxcargo/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <chrono>
#include <random>

#include "platform/runtime/number_text.h"
#include "platform/winsys/services.h"
#include "tools/common/app.h"
#include "tools/common/choosers.h"
#include "tools/paxcargo/files.h"
#include "tools/paxcargo/seat_map.h"

namespace paxcargo {
namespace {

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 486;
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

QString q(const std::string& s) { return QString::fromStdString(s); }

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect at,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    if (name != nullptr) l->setObjectName(name);
    l->setGeometry(at);
    l->setAlignment(align);
    return l;
}

void tint(QLabel* l, Tint t) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, t == Tint::red ? kRed : (t == Tint::green ? kGreen : Qt::black));
    l->setPalette(p);
}

}  // namespace

Counter::Counter(QWidget* parent) : QSpinBox(parent) {
    lineEdit()->setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(false);
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    setPalette(p);
}

void Counter::set_on(bool on) { setEnabled(on); }

THauptformular::THauptformular(EditorSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      setup_(std::move(setup)) {
    setObjectName("THauptformular");
    setWindowTitle("Aerovane Professional Load-Editor");
    setFixedSize(kClientWidth, kClientHeight);
    build();
}

void THauptformular::build() {
    // Top: the model list.
    auto* caption = label(this, nullptr, "&Aircraft", QRect(12, 10, 56, 22));
    cbxAircraft_ = new QComboBox(this);
    cbxAircraft_->setObjectName("cbxAircraft");
    cbxAircraft_->setGeometry(72, 10, 240, 22);
    cbxAircraft_->setMaxVisibleItems(16);
    for (const ModelSpec& m : models()) cbxAircraft_->addItem(m.item);
    caption->setBuddy(cbxAircraft_);
    connect(cbxAircraft_, &QComboBox::currentIndexChanged, this, [this] { cbxAircraftChange(); });

    auto counter = [this](const char* name, QRect at, int step) {
        auto* c = new Counter(this);
        c->setObjectName(name);
        c->setGeometry(at);
        c->setSingleStep(step);
        c->set_on(false);
        connect(c, &QSpinBox::valueChanged, this, [this] { udPosChange(); });
        return c;
    };

    // Left column: caption, box, "kg", pounds, range.
    const int lx = 12, cx = 178, kx = 244, px = 262, rx = 346;
    const int rows[] = {44, 72, 100, 128};
    label(this, nullptr, "Dry Operating Weight (DOW)", QRect(lx, rows[0], 164, 22));
    eDOW_ = new QLineEdit(this);
    eDOW_->setObjectName("eDOW");
    eDOW_->setReadOnly(true);
    eDOW_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eDOW_->setGeometry(cx, rows[0], 62, 22);
    label(this, nullptr, "kg", QRect(kx, rows[0], 18, 22));
    lDOWLbs_ = label(this, "lDOWLbs", "", QRect(px, rows[0], 84, 22));

    lPaxUnit_ = label(this, "lPaxUnit", "", QRect(lx, rows[1], 164, 22));
    pax_ = counter("sePaxWeight", QRect(cx, rows[1], 62, 22), 1);
    lPaxUnit_->setBuddy(pax_);
    label(this, nullptr, "kg", QRect(kx, rows[1], 18, 22));
    lPax_ = label(this, "lPax", "", QRect(px, rows[1], 84, 22));
    lPaxWeight_ = label(this, "lPaxWeight", "", QRect(rx, rows[1], 82, 22));

    label(this, nullptr, "&Forward Cargo Hold", QRect(lx, rows[2], 164, 22))->setBuddy(fwd_ = counter("seCargoFwd", QRect(cx, rows[2], 62, 22), 5));
    label(this, nullptr, "kg", QRect(kx, rows[2], 18, 22));
    lFwd_ = label(this, "lFwd", "", QRect(px, rows[2], 84, 22));
    lFwdRange_ = label(this, "lFwdRange", "", QRect(rx, rows[2], 82, 22));

    label(this, nullptr, "&Aft Cargo Hold", QRect(lx, rows[3], 164, 22))->setBuddy(aft_ = counter("seCargoAft", QRect(cx, rows[3], 62, 22), 5));
    label(this, nullptr, "kg", QRect(kx, rows[3], 18, 22));
    lAft_ = label(this, "lAft", "", QRect(px, rows[3], 84, 22));
    lAftRange_ = label(this, "lAftRange", "", QRect(rx, rows[3], 82, 22));

    // Right column.
    const int rlx = 436, rcx = 566;
    label(this, nullptr, "&Crew", QRect(rlx, rows[0], 128, 22))->setBuddy(crew_ = counter("seCrew", QRect(rcx, rows[0], 48, 22), 1));
    lCrew_ = label(this, "lCrew", "", QRect(620, rows[0], 168, 22));
    label(this, nullptr, "Flight Attendants fr&ont", QRect(rlx, rows[1], 128, 22))->setBuddy(fa_front_ = counter("seFAFront", QRect(rcx, rows[1], 48, 22), 1));
    lFAFront_ = label(this, "lFAFront", "", QRect(620, rows[1], 168, 22));
    label(this, nullptr, "Flight Attendants &rear", QRect(rlx, rows[2], 128, 22))->setBuddy(fa_rear_ = counter("seFARear", QRect(rcx, rows[2], 48, 22), 1));
    lFARear_ = label(this, "lFARear", "", QRect(620, rows[2], 168, 22));
    label(this, nullptr, "T&hird Cargo Hold", QRect(rlx, rows[3], 128, 22))->setBuddy(aft2_ = counter("seCargoAft2", QRect(rcx, rows[3], 56, 22), 5));
    label(this, nullptr, "kg", QRect(626, rows[3], 16, 22));
    lAft2_ = label(this, "lAft2", "", QRect(642, rows[3], 74, 22));
    lAft2Range_ = label(this, "lAft2Range", "", QRect(716, rows[3], 74, 22));

    // Middle: the map and the count under it.
    pbxPaint_ = new SeatMap(this);
    pbxPaint_->move((kClientWidth - SeatMap::kWidth) / 2, 166);
    pbxPaint_->on_click = [this] { pbxPaintClick(); };
    lPaxe_ = label(this, "lPaxe", "", QRect(pbxPaint_->x(), 320, SeatMap::kWidth, 18), Qt::AlignCenter);

    // Bottom left: the summary, in bold.
    QFont bold = font();
    bold.setBold(true);
    const char* captions[] = {"Dry Operating Weight (DOW)", "Passenger & Crew Weight", "Zero Fuel Weight (ZFW)",
                              "Maximum Takeoff Weight (MTOW)", "Maximum Fuel Weight"};
    QLabel** values[] = {&lDOW_, &lPCW_, &lZFW_, &lMTOW_, &lMFW_};
    const char* names[] = {"lDOW", "lPCW", "lZFW", "lMTOW", "lMFW"};
    for (int i = 0; i < 5; ++i) {
        label(this, nullptr, captions[i], QRect(14, 354 + 24 * i, 214, 22))->setFont(bold);
        *values[i] = label(this, names[i], "", QRect(232, 354 + 24 * i, 200, 22));
        (*values[i])->setFont(bold);
    }

    // Bottom right: the buttons.
    auto button = [this](const char* name, const char* text, QStyle::StandardPixmap icon, QRect at) {
        auto* b = new QPushButton(QIcon(style()->standardIcon(icon)), text, this);
        b->setObjectName(name);
        b->setGeometry(at);
        return b;
    };
    bbRandom_ = button("bbRandom", "Rando&m Seating", QStyle::SP_BrowserReload, QRect(462, 362, 154, 36));
    bbFull_ = button("bbFull", "F&ull Seating", QStyle::SP_DialogYesButton, QRect(626, 362, 154, 36));
    bbClear_ = button("bbClear", "Empt&y Aircraft", QStyle::SP_DialogResetButton, QRect(462, 412, 154, 36));
    bbSave_ = button("bbSave", "&Save Changes", QStyle::SP_DialogSaveButton, QRect(626, 412, 154, 36));
    connect(bbRandom_, &QPushButton::clicked, this, [this] { bbRandomClick(); });
    connect(bbFull_, &QPushButton::clicked, this, [this] { bbFullClick(); });
    connect(bbClear_, &QPushButton::clicked, this, [this] { bbClearClick(); });
    connect(bbSave_, &QPushButton::clicked, this, [this] { bbSaveClick(); });
    // Nothing to edit or save until a model is loaded.
    for (QWidget* w : {static_cast<QWidget*>(bbRandom_), static_cast<QWidget*>(bbFull_),
                       static_cast<QWidget*>(bbClear_), static_cast<QWidget*>(bbSave_)})
        w->setEnabled(false);
}

void THauptformular::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(226, 234, 244));
    sky.setColorAt(1.0, QColor(248, 250, 253));
    p.fillRect(rect(), sky);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(176, 190, 208));
    p.setBrush(QColor(255, 255, 255, 110));
    for (const QRect& panel : {QRect(6, 38, 780, 118), QRect(6, 160, 780, 184), QRect(6, 348, 440, 130),
                               QRect(454, 348, 332, 130)})
        p.drawRoundedRect(panel, 6, 6);
}

void THauptformular::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_once_) return;
    shown_once_ = true;
    FormShow();
}

void THauptformular::error(const std::string& text) {
    ws::beep(ws::Sound::error);
    ws::message_box(text, {}, ws::MsgButtons::ok, ws::MsgIcon::error);
}

bool THauptformular::AskConfirmation(const std::string& text) {
    ws::beep(ws::Sound::question);
    return ws::message_box(text, {}, ws::MsgButtons::yes_no, ws::MsgIcon::question) == ws::MsgAnswer::yes;
}

void THauptformular::FormShow() {
    FolderSearch search;
    search.registry = &setup_.registry;
    search.program_folder = setup_.program_folder;
    search.root = setup_.sim_root;
    search.keep = !tools::picture_only();
    search.choose_program = [this]() {
        tools::FileRequest request;
        request.title = "Open";
        request.filter = "Flight Simulator (FS9.exe fs9.exe FS9.EXE)";
        request.file_name = "FS9.exe";
        request.default_suffix = "exe";
        return tools::choose_file(request, this);
    };
    sim_folder_ = FindSimulatorFolder(search);
    if (sim_folder_.empty()) {
        error("No FS2002 folder selected!");
        ending_ = true;
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    set_index_quietly(0);
    previous_index_ = 0;
    LoadAircraft();
}

void THauptformular::set_index_quietly(int index) {
    const QSignalBlocker quiet(cbxAircraft_);
    cbxAircraft_->setCurrentIndex(index);
}

bool THauptformular::LoadAircraft() {
    const int index = cbxAircraft_->currentIndex();
    ModelLoad load = LoadModel(sim_folder_, index);
    if (!load.ok) {
        error(load.message);
        set_index_quietly(previous_index_);
        return false;
    }
    if (!load.message.empty()) error(load.message);  // loaded, with a warning
    config_ = load.config;
    model_ = index;
    loaded_ = true;
    ApplyCounters();
    eDOW_->setText(q(rt::number_text(config_.DOW, '.')));
    UpdateWeights();
    pbxPaint_->show_load(&spec(), &config_);
    for (QWidget* w : {static_cast<QWidget*>(bbRandom_), static_cast<QWidget*>(bbFull_),
                       static_cast<QWidget*>(bbClear_), static_cast<QWidget*>(bbSave_)})
        w->setEnabled(true);
    modified_ = false;
    return true;
}

// Labels, ranges, enabled states and positions of the counters for the
// loaded model and record.
void THauptformular::ApplyCounters() {
    const ModelSpec& m = spec();
    const CounterRanges r = counter_ranges(m);
    lPaxUnit_->setText(m.unit_label);
    lPaxWeight_->setText(m.unit_range);
    lFwdRange_->setText(m.fwd.range);
    lAftRange_->setText(m.aft.range);
    lAft2Range_->setText(m.aft2.range);
    const struct {
        Counter* counter;
        Range range;
        bool on;
        std::int32_t value;
    } rows[] = {
        {pax_, r.unit, true, config_.PaxWeight},          {fwd_, r.fwd, m.fwd.on, config_.CargoFwd},
        {aft_, r.aft, m.aft.on, config_.CargoAft},        {aft2_, r.aft2, m.aft2.on, config_.CargoAft2},
        {crew_, r.crew, true, config_.Crew},              {fa_front_, r.attendants, !m.cargo, config_.FAFront},
        {fa_rear_, r.attendants, !m.cargo, config_.FARear},
    };
    for (const auto& row : rows) {
        const QSignalBlocker quiet(row.counter);
        row.counter->setRange(row.range.min, row.range.max);
        row.counter->setValue(row.value);
        row.counter->set_on(row.on);
    }
}

void THauptformular::UpdateWeights() {
    const WeightTexts t = paxcargo::UpdateWeights(config_, spec());
    const std::pair<QLabel*, const std::string*> texts[] = {
        {lDOWLbs_, &t.lDOWLbs}, {lPax_, &t.lPax},   {lFwd_, &t.lFwd},   {lAft_, &t.lAft},     {lAft2_, &t.lAft2},
        {lCrew_, &t.lCrew},     {lFAFront_, &t.lFAFront}, {lFARear_, &t.lFARear}, {lPaxe_, &t.lPaxe},
        {lDOW_, &t.lDOW},       {lPCW_, &t.lPCW},   {lZFW_, &t.lZFW},   {lMTOW_, &t.lMTOW},   {lMFW_, &t.lMFW},
    };
    for (const auto& [l, text] : texts) l->setText(q(*text));
    tint(lZFW_, t.zfw);
    tint(lMFW_, t.mfw);
}

void THauptformular::changed() {
    modified_ = true;
    UpdateWeights();
    pbxPaint_->update();
}

void THauptformular::cbxAircraftChange() {
    const int index = cbxAircraft_->currentIndex();
    if (modified_ && index != previous_index_ && !AskConfirmation("Changes will be lost. Continue?")) {
        set_index_quietly(previous_index_);
        return;
    }
    if (LoadAircraft()) previous_index_ = index;
    pbxPaint_->update();
}

void THauptformular::udPosChange() {
    if (!loaded_) return;
    config_.PaxWeight = pax_->value();
    config_.CargoFwd = fwd_->value();
    config_.CargoAft = aft_->value();
    config_.CargoAft2 = aft2_->value();
    config_.Crew = crew_->value();
    config_.FAFront = fa_front_->value();
    config_.FARear = fa_rear_->value();
    changed();
}

void THauptformular::pbxPaintClick() {
    if (!loaded_) return;
    const QPoint at = pbxPaint_->last_position();
    const auto hit = HitTestSeat(spec(), at.x(), at.y());
    if (!hit) return;
    bool& flag = config_.seat(hit->row, hit->seat);
    flag = !flag;
    changed();
}

void THauptformular::bbRandomClick() {
    if (!loaded_) return;
    if (setup_.random) {
        FillRandom(config_, spec(), setup_.random);
    } else {
        std::mt19937 engine(static_cast<std::mt19937::result_type>(
            std::chrono::steady_clock::now().time_since_epoch().count()));
        FillRandom(config_, spec(), [&engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); });
    }
    changed();
}

void THauptformular::bbFullClick() {
    if (!loaded_) return;
    FillFull(config_, spec());
    changed();
}

void THauptformular::bbClearClick() {
    if (!loaded_) return;
    FillEmpty(config_, spec());
    changed();
}

void THauptformular::bbSaveClick() {
    if (!loaded_) return;
    // A load past the limit is saved only when the user confirms it.
    if (const std::string question = OverLimitQuestion(config_); !question.empty() && !AskConfirmation(question))
        return;
    const SaveResult result = SaveModel(config_, sim_folder_, model_);
    if (!result.ok) {
        error(result.message);
        return;
    }
    modified_ = false;
}

void THauptformular::closeEvent(QCloseEvent* event) {
    if (!ending_ && modified_ && !AskConfirmation("Changes will be lost. Do you really want to exit?")) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace paxcargo
