#pragma once
// The load editor's one window.  Widget object names follow the controls:
// cbxAircraft, eDOW, pbxPaint, lPaxe, lDOW ... lMFW, the counters
// sePaxWeight, seCargoFwd, seCargoAft, seCargoAft2, seCrew, seFAFront,
// seFARear and the buttons bbRandom, bbFull, bbClear, bbSave.

#include <QSpinBox>
#include <QWidget>

#include <string>

#include "platform/winsys/registry.h"
#include "tools/paxcargo/load.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace paxcargo {

class SeatMap;

// A counter: a number box whose text cannot be typed into, changed by its
// arrows and the arrow keys only.
class Counter : public QSpinBox {
public:
    explicit Counter(QWidget* parent);
    // Greyed with the button face while off.
    void set_on(bool on);
};

struct EditorSetup {
    std::string program_folder;  // holds LOADEDITOR.INI
    ws::RegistryStore registry;
    RandomSource random;  // empty: seeded from the clock at each fill
    std::string sim_root;  // where stored folders must lie (FolderSearch::root)
};

class THauptformular : public QWidget {
public:
    explicit THauptformular(EditorSetup setup, QWidget* parent = nullptr);

    // State for tests and the driver.
    const TACConfig& config() const { return config_; }
    int model_index() const { return model_; }
    bool modified() const { return modified_; }
    const std::string& sim_folder() const { return sim_folder_; }

    // The handlers, named after their controls.
    void FormShow();
    void cbxAircraftChange();
    void udPosChange();
    void pbxPaintClick();
    void bbRandomClick();
    void bbFullClick();
    void bbClearClick();
    void bbSaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    bool LoadAircraft();
    void ApplyCounters();
    void UpdateWeights();
    void changed();
    void set_index_quietly(int index);
    void error(const std::string& text);
    bool AskConfirmation(const std::string& text);
    const ModelSpec& spec() const { return *find_model(model_); }

    EditorSetup setup_;
    TACConfig config_;
    std::string sim_folder_;
    int model_ = 0;
    int previous_index_ = 0;
    bool loaded_ = false;
    bool modified_ = false;
    bool shown_once_ = false;
    bool ending_ = false;

    QComboBox* cbxAircraft_ = nullptr;
    QLineEdit* eDOW_ = nullptr;
    Counter* pax_ = nullptr;
    Counter* fwd_ = nullptr;
    Counter* aft_ = nullptr;
    Counter* aft2_ = nullptr;
    Counter* crew_ = nullptr;
    Counter* fa_front_ = nullptr;
    Counter* fa_rear_ = nullptr;
    QLabel* lDOWLbs_ = nullptr;
    QLabel* lPaxUnit_ = nullptr;
    QLabel* lPax_ = nullptr;
    QLabel* lPaxWeight_ = nullptr;
    QLabel* lFwd_ = nullptr;
    QLabel* lFwdRange_ = nullptr;
    QLabel* lAft_ = nullptr;
    QLabel* lAftRange_ = nullptr;
    QLabel* lAft2_ = nullptr;
    QLabel* lAft2Range_ = nullptr;
    QLabel* lCrew_ = nullptr;
    QLabel* lFAFront_ = nullptr;
    QLabel* lFARear_ = nullptr;
    QLabel* lPaxe_ = nullptr;
    QLabel* lDOW_ = nullptr;
    QLabel* lPCW_ = nullptr;
    QLabel* lZFW_ = nullptr;
    QLabel* lMTOW_ = nullptr;
    QLabel* lMFW_ = nullptr;
    SeatMap* pbxPaint_ = nullptr;
    QPushButton* bbRandom_ = nullptr;
    QPushButton* bbFull_ = nullptr;
    QPushButton* bbClear_ = nullptr;
    QPushButton* bbSave_ = nullptr;
};

}  // namespace paxcargo
