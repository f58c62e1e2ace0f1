#include "tools/tripsheet/tests/window_fixture.h"

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>

#include "tools/common/app.h"
#include "tools/tripsheet/log_writer.h"

namespace tripsheet::test {

QApplication& app() {
    static int argc = 1;
    static char name[] = "tripsheet_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        auto* a = new QApplication(argc, argv);
        tools::apply_tool_font();
        return a;
    }();
    return *application;
}

PlannerFolder::PlannerFolder() {
    std::vector<TAirport> airports = SampleAirports();
    airports.push_back(MakeAirport("EDKA", "aachen-Merzbr\xfc" "ck"));
    folder.write("TRIPSHEET.APT", AirportFileBytes(airports));
    TFlightLog eddm = MakeLog("EDLW", "EDDM", "ATR 72-210 Zelta");
    eddm.sid = "";
    eddm.star = "DCT";
    folder.write("a.flg", FlightLogFileBytes({MakeLog("EDLW", "EDDH", "ATR 72-500"), eddm,
                                              MakeLog("EDDH", "EDLW", "BAe 146-300")}));
    folder.write("b.flg", FlightLogFileBytes({MakeLog("EDDW", "EDDH", "CRJ-200LR")}));
}

std::unique_ptr<THauptformular> PlannerFolder::open() const {
    app();
    auto window = std::make_unique<THauptformular>(PlannerSetup{folder.path, folder.path});
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void save_png(const QImage& image, const std::string& name) {
    const std::filesystem::path dir = AV_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    image.save(QString::fromStdString((dir / name).string()), "PNG");
}

}  // namespace tripsheet::test
