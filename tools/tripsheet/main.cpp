#include <QCoreApplication>

#include <filesystem>
#include <memory>

#include "tools/common/app.h"
#include "tools/tripsheet/main_window.h"

int main(int argc, char** argv) {
    const tools::ToolInfo info{"Tripsheet", "Tripsheet",
                               "Lists the prepared flight logs by departure, arrival and aircraft, shows and prints them."};
    return tools::run_tool(argc, argv, info, [] {
        tripsheet::PlannerSetup setup{QCoreApplication::applicationDirPath().toStdString(),
                                      std::filesystem::current_path()};
        return std::make_unique<tripsheet::THauptformular>(std::move(setup));
    });
}
