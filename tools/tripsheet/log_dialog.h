#pragma once
// The log dialog: every value of one flight log, the route string for the
// network client in an editable box, and printing.  Object names: the value
// labels lDeparture, lArrival, lDepElevation, lArrElevation, lAircraft,
// lReserveFuel, lReserveTime, lTaxiFuel, lTripFuel, lMinTakeoffFuel,
// lFlightLevel; the boxes eSID, eSTAR, eRoute; the lists lvAlternates and
// lvWaypoints; the buttons bbPrint and bbClose.

#include <QDialog>

#include "tools/tripsheet/sked_types.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace tripsheet {

class TLogDisplayDlg : public QDialog {
public:
    TLogDisplayDlg(const TFlightLog& log, QWidget* parent = nullptr);

    // The handlers, named after their controls.
    void FormShow();
    void bbPrintClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    const TFlightLog& log_;
    bool filled_ = false;
    QLabel *lDeparture_ = nullptr, *lArrival_ = nullptr, *lDepElevation_ = nullptr, *lArrElevation_ = nullptr,
           *lAircraft_ = nullptr, *lReserveFuel_ = nullptr, *lReserveTime_ = nullptr, *lTaxiFuel_ = nullptr,
           *lTripFuel_ = nullptr, *lMinTakeoffFuel_ = nullptr, *lFlightLevel_ = nullptr;
    QLineEdit *eSID_ = nullptr, *eSTAR_ = nullptr, *eRoute_ = nullptr;
    QTreeWidget *lvAlternates_ = nullptr, *lvWaypoints_ = nullptr;
};

}  // namespace tripsheet
