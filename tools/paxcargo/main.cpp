#include <QCoreApplication>

#include <memory>

#include "platform/winsys/paths.h"
#include "platform/winsys/registry.h"
#include "tools/common/app.h"
#include "tools/paxcargo/main_window.h"

int main(int argc, char** argv) {
    const tools::ToolInfo info{"Paxcargo", "Zelta Load-Editor",
                               "Loads the aircraft with passengers, crew and cargo and saves the station loads."};
    return tools::run_tool(argc, argv, info, [] {
        paxcargo::EditorSetup setup{QCoreApplication::applicationDirPath().toStdString() + "/", ws::registry(), {},
                                    ws::sim_root().string()};
        return std::make_unique<paxcargo::THauptformular>(std::move(setup));
    });
}
