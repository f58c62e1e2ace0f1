// Setupdesk: the options editor.
#include "platform/winsys/paths.h"
#include "platform/winsys/registry.h"
#include "tools/common/app.h"
#include "tools/setupdesk/main_form.h"

int main(int argc, char** argv) {
    const tools::ToolInfo info{"Setupdesk", "Setupdesk",
                               "Sets each ATR variant's vertical-speed indicator and the general options in the "
                               "simulator folder's ZELTA_ATR.CFG."};
    return tools::run_tool(argc, argv, info, [] {
        return std::make_unique<setupdesk::THauptformular>(ws::registry(), ws::sim_root().string());
    });
}
