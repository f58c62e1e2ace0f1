#include "tools/tripsheet/main_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

#include "platform/runtime/terminal_text.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/services.h"
#include "tools/tripsheet/info_dialogs.h"
#include "tools/tripsheet/log_dialog.h"
#include "tools/tripsheet/planner.h"

namespace tripsheet {
namespace {

constexpr int kClientWidth = 742;
constexpr int kClientHeight = 450;

QString main_shown(const std::string& text_1252) { return QString::fromStdString(ws::utf8_from_1252(text_1252)); }

bool less_folded(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return ws::fold_1252(static_cast<unsigned char>(x)) < ws::fold_1252(static_cast<unsigned char>(y));
    });
}

QLabel* caption(QWidget* parent, const QString& text, QRect at, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    l->setBuddy(buddy);
    return l;
}

QComboBox* list_box(QWidget* parent, const char* name, QRect at, int lines) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(at);
    c->setEditable(false);
    c->setMaxVisibleItems(lines);
    return c;
}

}  // namespace

THauptformular::THauptformular(PlannerSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      setup_(std::move(setup)) {
    setObjectName("THauptformular");
    setWindowTitle("Aerovane Professional Flight Planner");
    setFixedSize(kClientWidth, kClientHeight);
    build();
}

THauptformular::~THauptformular() = default;

void THauptformular::build() {
    cbxDeparture_ = list_box(this, "cbxDeparture", QRect(20, 88, 330, 22), 16);
    caption(this, "Abflug / &Departure", QRect(20, 68, 200, 18), cbxDeparture_);
    cbxArrival_ = list_box(this, "cbxArrival", QRect(392, 88, 330, 22), 16);
    caption(this, "Ankunft / &Arrival", QRect(392, 68, 200, 18), cbxArrival_);
    cbxAircraft_ = list_box(this, "cbxAircraft", QRect(20, 138, 330, 22), 9);
    caption(this, "&Flugzeugtyp / Aircraft", QRect(20, 118, 200, 18), cbxAircraft_);
    for (const char* item : AircraftItems()) cbxAircraft_->addItem(main_shown(item));
    cbxAircraft_->setCurrentIndex(-1);

    bbSearch_ = new QPushButton(QString::fromUtf8("Flüge &suchen / Search flights"), this);
    bbSearch_->setObjectName("bbSearch");
    bbSearch_->setGeometry(392, 135, 200, 27);
    connect(bbSearch_, &QPushButton::clicked, this, [this] { bbSearchClick(); });

    lvFlights_ = new QTableWidget(0, 3, this);
    lvFlights_->setObjectName("lvFlights");
    lvFlights_->setGeometry(20, 176, 702, 220);
    lvFlights_->setHorizontalHeaderLabels({"Abflug/Departure", "Ankunft/Arrival", "Flugzeug/Aircraft"});
    lvFlights_->verticalHeader()->hide();
    lvFlights_->verticalHeader()->setDefaultSectionSize(18);
    lvFlights_->horizontalHeader()->setHighlightSections(false);
    lvFlights_->horizontalHeader()->setSectionsClickable(false);
    lvFlights_->horizontalHeader()->setStretchLastSection(true);
    lvFlights_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lvFlights_->setShowGrid(true);
    lvFlights_->setWordWrap(false);
    lvFlights_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFlights_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFlights_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFlights_->setSortingEnabled(false);
    lvFlights_->setColumnWidth(0, 270);
    lvFlights_->setColumnWidth(1, 270);
    connect(lvFlights_, &QTableWidget::cellDoubleClicked, this, [this] { bbDisplayClick(); });

    bbDisplay_ = new QPushButton(QString::fromUtf8("Fl&ug anzeigen / Display flight"), this);
    bbDisplay_->setObjectName("bbDisplay");
    bbDisplay_->setGeometry(522, 408, 200, 27);
    bbDisplay_->setEnabled(false);
    connect(bbDisplay_, &QPushButton::clicked, this, [this] { bbDisplayClick(); });
}

void THauptformular::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Sky over a pale ground, a banner with the program's name.
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(18, 52, 104));
    sky.setColorAt(0.16, QColor(58, 104, 164));
    sky.setColorAt(0.17, QColor(222, 231, 243));
    sky.setColorAt(1.0, QColor(246, 248, 252));
    p.fillRect(rect(), sky);

    // A route across the banner: great-circle arc with waypoint triangles.
    QPainterPath route;
    route.moveTo(420, 58);
    route.cubicTo(520, 8, 640, 10, 730, 40);
    p.setPen(QPen(QColor(255, 214, 90), 1.6, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawPath(route);
    p.setPen(QPen(QColor(255, 214, 90), 1.2));
    for (qreal t : {0.0, 0.33, 0.66, 1.0}) {
        const QPointF at = route.pointAtPercent(t);
        const QPolygonF tri({at + QPointF(0, -4.5), at + QPointF(4, 3), at + QPointF(-4, 3)});
        p.drawPolygon(tri);
    }
    QFont big = font();
    big.setPointSizeF(font().pointSizeF() * 2.2);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(20, 8, 380, 30), Qt::AlignLeft | Qt::AlignVCenter, "Flight Planner");
    QFont small = font();
    small.setItalic(true);
    p.setFont(small);
    p.setPen(QColor(200, 218, 240));
    p.drawText(QRect(22, 36, 380, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("Flugpläne / Flight logs"));

    // Panels behind the choice rows and the result list.
    p.setPen(QColor(170, 186, 208));
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawRoundedRect(QRect(10, 62, 722, 106), 6, 6);
    p.drawRoundedRect(QRect(10, 170, 722, 232), 6, 6);
}

void THauptformular::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_once_) return;
    shown_once_ = true;
    FormShow();
}

void THauptformular::FormShow() {
    LoadReport report;
    LoadAirports(setup_.current_folder, airports_, report);
    const bool no_airport_file =
        airports_.empty() && std::none_of(report.files.begin(), report.files.end(), [](const DamagedFile& f) { return f.airports; });
    // Both lists keep their items sorted, ignoring letter case.
    std::vector<std::size_t> sorted(airports_.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(), [this](std::size_t a, std::size_t b) {
        return less_folded(airports_[a].text, airports_[b].text);
    });
    for (QComboBox* box : {cbxDeparture_, cbxArrival_}) {
        box->clear();
        for (std::size_t i : sorted)
            box->addItem(main_shown(airports_[i].text), QVariant::fromValue(static_cast<qulonglong>(i)));
        box->insertItem(0, kAll);
        box->setCurrentIndex(-1);
    }
    const std::size_t damaged_before = report.files.size();
    LoadFlightLogs(setup_.program_folder, logs_, report);
    const bool no_log_file = logs_.empty() && report.files.size() == damaged_before;
    MergeAirportNames(airports_, logs_);

    cbxDeparture_->setCurrentIndex(cbxDeparture_->findText("Dortmund-Wickede [EDLW]", Qt::MatchExactly));
    cbxArrival_->setCurrentIndex(0);
    cbxAircraft_->setCurrentIndex(0);
    // The reader's detail goes to the log; the box says it in the user's words.
    for (const std::string& line : report.log_lines())
        std::fprintf(stderr, "Tripsheet: %s\n", rt::terminal_safe(line).c_str());
    if (!report.empty()) ShowError(report.message());
    // Started without its data (from another folder, say): the lists stay
    // empty, and the box says which file is missing where.
    if (const std::string missing =
            MissingDataText(setup_.current_folder, setup_.program_folder, no_airport_file, no_log_file);
        !missing.empty()) {
        ShowError(missing);
    }
}

void THauptformular::bbSearchClick() {
    const auto refuse = [](const char* message, QComboBox* box) {
        ShowError(message);
        box->setFocus(Qt::OtherFocusReason);
    };
    if (cbxDeparture_->currentIndex() < 0) return refuse(kNoDeparture, cbxDeparture_);
    if (cbxArrival_->currentIndex() < 0) return refuse(kNoArrival, cbxArrival_);
    if (cbxDeparture_->currentText() == cbxArrival_->currentText() && cbxDeparture_->currentText() != kAll)
        return refuse(kSameAirports, cbxDeparture_);
    if (cbxAircraft_->currentIndex() < 0) return refuse(kNoAircraft, cbxAircraft_);

    const auto airport_of = [this](QComboBox* box) -> const TAirport* {
        const QVariant data = box->currentData();
        if (!data.isValid()) return nullptr;  // "<Alle/all>"
        return &airports_[static_cast<std::size_t>(data.toULongLong())].airport;
    };
    const SearchQuery query{airport_of(cbxDeparture_), airport_of(cbxArrival_), cbxAircraft_->currentIndex()};

    lvFlights_->clearContents();
    lvFlights_->setRowCount(0);
    struct Row {
        std::string departure;
        std::size_t log;
    };
    std::vector<Row> rows;
    for (std::size_t i : SearchLogs(logs_, query)) rows.push_back({ListedText(logs_[i].departure), i});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return less_folded(a.departure, b.departure); });
    lvFlights_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        const TFlightLog& log = logs_[row.log];
        const QString cells[] = {main_shown(row.departure), main_shown(ListedText(log.arrival)), main_shown(log.aircraft)};
        for (int c = 0; c < 3; ++c) lvFlights_->setItem(r, c, new QTableWidgetItem(cells[c]));
        lvFlights_->item(r, 0)->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(row.log)));
    }
    bbDisplay_->setEnabled(!rows.empty());
}

void THauptformular::bbDisplayClick() {
    const QModelIndexList selected = lvFlights_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    const auto index =
        static_cast<std::size_t>(lvFlights_->item(selected.front().row(), 0)->data(Qt::UserRole).toULongLong());
    TLogDisplayDlg dialog(logs_[index], this);
    dialog.exec();
}

}  // namespace tripsheet
