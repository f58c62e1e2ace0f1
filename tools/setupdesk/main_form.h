#pragma once
// The options editor's one window: the simulator folder, each variant's
// vertical-speed indicator and the general options, saved into the folder's
// options file.

#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/winsys/registry.h"
#include "tools/setupdesk/options.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace setupdesk {

inline constexpr const char* kCaption = "ATR 42/72 Configuration";
inline constexpr const char* kLeaveQuestion = "Changes will be lost. Do you really want to exit?";
inline constexpr const char* kBrowseQuestion = "Changes will be lost. Do you really want to open another folder?";
inline constexpr const char* kBrowseCaption = "Select FS Folder";
inline constexpr const char* kNotASimulatorFolder =
    " is not a simulator folder: it holds no Aircraft and Gauges folders. The folder shown stays.";
inline constexpr const char* kOutsideTheRoot = " lies outside the simulator folder this program serves: ";

class THauptformular : public QWidget {
public:
    // The store holds the program's own key and the simulator's keys.  A
    // folder stored there is taken only inside `root` (the simulator root the
    // program was started with; empty: anywhere), so that a copied root
    // never writes into the one it was copied from.
    explicit THauptformular(ws::RegistryStore store = ws::registry(), std::string root = {});
    ~THauptformular() override;

    bool modified() const noexcept { return modified_; }
    const std::string& folder() const noexcept { return folder_; }

    // The handlers, as the controls call them.
    void LocateSimulatorFolder();
    void ShowConfig();
    void SaveSimulatorFolder();
    void bbFSPathClick();
    void bSaveClick();
    void cbxChanged();
    void cbAltitudeClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void show_folder(const std::string& folder);
    void load_options();
    void paint_accent_list();
    void report_write_failure(const std::string& folder);

    ws::RegistryStore store_;
    std::string root_;
    std::unique_ptr<TConfig> config_;
    bool modified_ = false;
    bool shown_once_ = false;
    bool closed_ = false;
    std::string folder_;         // the folder shown
    std::string config_folder_;  // where the held options were loaded from or last saved to (the folder shown)

    QLineEdit* eFSPath = nullptr;
    QToolButton* bbFSPath = nullptr;
    QPushButton* bSave = nullptr;
    QGroupBox* gbxPanel = nullptr;
    QGroupBox* gbxGeneral = nullptr;
    std::array<QComboBox*, 7> vsi_lists_{};
    QCheckBox* cbColdDark = nullptr;
    QCheckBox* cbGPWS = nullptr;
    QCheckBox* cbAltitude = nullptr;
    QComboBox* cbxAccent = nullptr;
    QCheckBox* cbTCAS = nullptr;
    QCheckBox* cbCockpit = nullptr;
};

}  // namespace setupdesk
