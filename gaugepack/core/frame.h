#pragma once
// The module frame: the exported Linkage and ImportTable, the 79 gauge
// headers and the seven shared gauge-header routines.

#include "platform/panel/panel.h"

extern "C" {
extern panel::LINKAGE Linkage;
extern panel::IMPORT_TABLE ImportTable;
}

namespace gp {

inline constexpr std::uint32_t kModuleId = 0x13;
inline constexpr std::uint32_t kModuleVersion = 0x900;

// The panel-service table the simulator wrote into ImportTable, or null.
panel::PANELS* imported_panels();

void module_init_deinit();
void gauge_query_routine();
void gauge_install_routine(std::uint32_t arg);
void gauge_initialize_routine();
void gauge_update_routine();
void gauge_generate_routine(std::uint32_t arg);
void gauge_draw_routine();
void gauge_kill_routine();

void msys_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

}  // namespace gp
