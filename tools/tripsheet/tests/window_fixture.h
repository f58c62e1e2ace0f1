#pragma once
// The application of the window tests and a planner over a folder of its own.

#include <QImage>

#include <memory>
#include <string>

#include "tools/tripsheet/main_window.h"
#include "tools/tripsheet/tests/fixture.h"

class QApplication;

namespace tripsheet::test {

QApplication& app();

// A folder with TRIPSHEET.APT (the sample airports and "aachen-Merzbrück",
// which sorts first ignoring case) and two .flg files:
//   a.flg: EDLW-EDDH "ATR 72-500", EDLW-EDDM "ATR 72-210 Zelta" (no SID,
//          STAR "DCT"), EDDH-EDLW "BAe 146-300"
//   b.flg: EDDW-EDDH "CRJ-200LR"
struct PlannerFolder {
    PlannerFolder();
    TempFolder folder;
    // A planner over the folder, shown.
    std::unique_ptr<THauptformular> open() const;
};

// Writes a PNG under the screenshot folder of the build.
void save_png(const QImage& image, const std::string& name);

template <class T>
T* child(QWidget& parent, const char* name) {
    return parent.findChild<T*>(name);
}

}  // namespace tripsheet::test
