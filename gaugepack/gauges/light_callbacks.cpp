// The lit-copy callbacks shared by the panel gauges: each follows the panel
// lighting at its own depth of the gauge's chain.
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/gauges/callbacks.h"

namespace gp {

void sadi_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kSadiLitDepth);
}
void asi_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kAsiLitDepth);
}
void alt_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kAltLitDepth);
}
void salt_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kSaltLitDepth);
}
void flap_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kFlapLitDepth);
}
void clck_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  follow_panel_lighting(g, service, kClckLitDepth);
}
void tas_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}

}  // namespace gp
