#include <memory>

#include "platform/winsys/paths.h"
#include "platform/winsys/registry.h"
#include "tools/common/app.h"
#include "tools/paxcargo/main_window.h"

int main(int argc, char** argv) {
    const tools::ToolInfo info{"Paxcargo", "Zelta Load-Editor",
                               "Loads the aircraft with passengers, crew and cargo and saves the station loads."};
    return tools::run_tool(argc, argv, info, [] {
        // Its own folder as the system names it, in bytes: a name that is
        // no UTF-8 is kept whole.
        paxcargo::EditorSetup setup{ws::started_program_folder().string() + "/", ws::registry(), {},
                                    ws::sim_root().string()};
        return std::make_unique<paxcargo::THauptformular>(std::move(setup));
    });
}
