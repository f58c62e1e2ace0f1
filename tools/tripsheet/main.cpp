#include <filesystem>
#include <memory>

#include "platform/winsys/paths.h"
#include "tools/common/app.h"
#include "tools/tripsheet/main_window.h"

int main(int argc, char** argv) {
    const tools::ToolInfo info{"Tripsheet", "Tripsheet",
                               "Lists the prepared flight logs by departure, arrival and aircraft, shows and prints them."};
    return tools::run_tool(argc, argv, info, [] {
        // Its own folder as the system names it, in bytes: a name that is
        // no UTF-8 is kept whole.
        tripsheet::PlannerSetup setup{ws::started_program_folder(), std::filesystem::current_path()};
        return std::make_unique<tripsheet::THauptformular>(std::move(setup));
    });
}
