// FLT PLAN IMPORT/EXPORT (page 800): the simulator plan list (1L), the saved
// plan list (3L), SAVE of the FMC state under the scratchpad's name (3R),
// back to the route (6L) and the full route clear (6R).
#pragma once

#include <functional>
#include <string>

namespace nc {

void draw_import_export_page();
void import_export_lsk_3l();
void import_export_lsk_3r();

// The writer of saved plans: true when the plan of that name was written
// whole.  Without one SAVE fails as a write error does.
std::function<bool(const std::string& name)>& save_fmc_file_service();

void register_import_export_page();

}  // namespace nc
