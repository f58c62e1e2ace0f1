#pragma once
// The planner's main window.  Widget object names follow the controls:
// cbxDeparture, cbxArrival, cbxAircraft, bbSearch, lvFlights, bbDisplay.

#include <QWidget>

#include <filesystem>
#include <functional>

#include "tools/tripsheet/log_files.h"

class QComboBox;
class QPushButton;
class QTableWidget;

namespace tripsheet {

class TLogDisplayDlg;

struct PlannerSetup {
    std::filesystem::path program_folder;  // holds the *.flg files
    std::filesystem::path current_folder;  // holds TRIPSHEET.APT
};

class THauptformular : public QWidget {
public:
    explicit THauptformular(PlannerSetup setup, QWidget* parent = nullptr);
    ~THauptformular() override;

    const AirportList& airports() const { return airports_; }
    const FlightLogList& logs() const { return logs_; }

    // The handlers, named after their controls.
    void FormShow();
    void bbSearchClick();
    void bbDisplayClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    PlannerSetup setup_;
    AirportList airports_;
    FlightLogList logs_;
    bool shown_once_ = false;

    QComboBox* cbxDeparture_ = nullptr;
    QComboBox* cbxArrival_ = nullptr;
    QComboBox* cbxAircraft_ = nullptr;
    QPushButton* bbSearch_ = nullptr;
    QTableWidget* lvFlights_ = nullptr;
    QPushButton* bbDisplay_ = nullptr;
};

}  // namespace tripsheet
