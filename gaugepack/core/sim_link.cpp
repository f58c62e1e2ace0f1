#include "gaugepack/core/sim_link.h"

#include "gaugepack/core/frame.h"
#include "platform/panel/panel.h"

namespace gp {

namespace {

// The simulator's panel services as ImportTable delivered them.  Before the
// simulator has filled the table every read gives 0 and every call is lost.
class PanelsLink final : public SimLink {
 public:
  double lookup_var(int token) override {
    panel::PANELS* p = imported_panels();
    if (p == nullptr || p->lookup_var == nullptr) return 0.0;
    panel::MODULE_VAR var{};
    var.id = static_cast<std::uint32_t>(token);
    p->lookup_var(&var);
    switch (var.var_type) {
      case panel::kVarFloat64: return var.var_value.n;
      case panel::kVarInt32: return static_cast<double>(var.var_value.i);
      case panel::kVarBcd:
      case panel::kVarFlags: return static_cast<double>(panel::low32(var));
      default: return 0.0;
    }
  }
  void trigger_key_event(std::uint32_t event_id, std::uint32_t value) override {
    panel::PANELS* p = imported_panels();
    if (p != nullptr && p->trigger_key_event != nullptr) p->trigger_key_event(event_id, static_cast<std::int32_t>(value));
  }
  bool calculator_precompile(const char* expression, const void** code, std::uint32_t* size) override {
    panel::PANELS* p = imported_panels();
    if (p == nullptr || p->gauge_calculator_code_precompile == nullptr) return false;
    const char* compiled = nullptr;
    const bool ok = p->gauge_calculator_code_precompile(&compiled, size, expression);
    *code = compiled;
    return ok;
  }
  void calculator_execute(const void* code, const char** text) override {
    panel::PANELS* p = imported_panels();
    if (p != nullptr && p->execute_calculator_code != nullptr)
      p->execute_calculator_code(static_cast<const char*>(code), nullptr, nullptr, text);
  }
  void panel_window_toggle(std::uint32_t ident) override {
    panel::PANELS* p = imported_panels();
    if (p != nullptr && p->panel_window_toggle != nullptr) p->panel_window_toggle(ident);
  }
  void panel_window_open(std::uint32_t ident) override {
    panel::PANELS* p = imported_panels();
    if (p != nullptr && p->panel_window_open_ident != nullptr) p->panel_window_open_ident(ident);
  }
  void panel_window_close(std::uint32_t ident) override {
    panel::PANELS* p = imported_panels();
    if (p != nullptr && p->panel_window_close_ident != nullptr) p->panel_window_close_ident(ident);
  }
};

PanelsLink g_panels_link;
SimLink* g_link = nullptr;

}  // namespace

SimLink& sim() { return g_link != nullptr ? *g_link : g_panels_link; }
void set_sim(SimLink* link) { g_link = link; }

}  // namespace gp
