#include "gaugepack/core/frame.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/msys.h"
#include "platform/runtime/terminal_text.h"

namespace gp {

namespace {

// Until a gauge file registers its contents, a header carries a background
// without picture and a mouse list that is the whole-gauge area alone.
constinit std::array<panel::ElementHeader, kGaugeCount> g_default_background{};
constinit std::array<std::array<panel::ElementHeader*, 2>, kGaugeCount> g_element_lists = [] {
  std::array<std::array<panel::ElementHeader*, 2>, kGaugeCount> lists{};
  for (int i = 0; i < kGaugeCount; ++i) lists[i] = {&g_default_background[i], nullptr};
  return lists;
}();
constinit std::array<std::array<panel::MOUSERECT, 3>, kGaugeCount> g_default_mouse = [] {
  std::array<std::array<panel::MOUSERECT, 3>, kGaugeCount> lists{};
  for (auto& list : lists) list = {panel::mouse_parent({0, 0, 0, 0}), panel::mouse_end_parent(), panel::mouse_end()};
  return lists;
}();

constinit std::array<panel::GAUGEHDR, kGaugeCount> g_headers = [] {
  std::array<panel::GAUGEHDR, kGaugeCount> headers{};
  for (int i = 0; i < kGaugeCount; ++i) {
    panel::GAUGEHDR& h = headers[i];
    h.gauge_header_version = panel::kGaugeHeaderVersion;
    h.gauge_name = kGaugeTable[i].name;
    h.elements_list = g_element_lists[i].data();
    h.query_routine = gauge_query_routine;
    h.install_routine = gauge_install_routine;
    h.initialize_routine = gauge_initialize_routine;
    h.update_routine = gauge_update_routine;
    h.generate_routine = gauge_generate_routine;
    h.draw_routine = gauge_draw_routine;
    h.kill_routine = gauge_kill_routine;
    h.size_x_mm = kGaugeTable[i].width_mm;
    h.size_y_mm = 0;
    h.mouse_rect = g_default_mouse[i].data();
  }
  return headers;
}();

constinit std::array<panel::GAUGEHDR*, kGaugeCount + 1> g_header_pointers = [] {
  std::array<panel::GAUGEHDR*, kGaugeCount + 1> pointers{};
  for (int i = 0; i < kGaugeCount; ++i) pointers[i] = &g_headers[i];
  pointers[kGaugeCount] = nullptr;
  return pointers;
}();

std::vector<std::string>& problem_texts() {
  static std::vector<std::string> texts;
  return texts;
}
std::vector<const char*>& problem_pointers() {
  static std::vector<const char*> pointers;
  return pointers;
}

void add_problem(std::string text) {
  std::fprintf(stderr, "Gaugepack: gauge registration refused: %s\n", rt::terminal_safe(text).c_str());
  problem_texts().push_back(std::move(text));
  problem_pointers().clear();
  for (const std::string& t : problem_texts()) problem_pointers().push_back(t.c_str());
}

// The first element of the first gauge: the MSYS background.
panel::ElementHeader* first_element() { return Linkage.gauge_header_ptr[0]->elements_list[0]; }

template <typename Member, typename... Args>
void call_panels(Member member, Args... args) {
  panel::PANELS* p = imported_panels();
  if (p != nullptr && p->*member != nullptr) (p->*member)(first_element(), args...);
}

}  // namespace

panel::PANELS* imported_panels() { return ImportTable.panels.fnptr; }

void module_init_deinit() {}

void gauge_query_routine() { call_panels(&panel::PANELS::element_list_query); }
void gauge_install_routine(std::uint32_t arg) { call_panels(&panel::PANELS::element_list_install, arg); }
void gauge_initialize_routine() { call_panels(&panel::PANELS::element_list_initialize); }
void gauge_update_routine() { call_panels(&panel::PANELS::element_list_update); }
void gauge_generate_routine(std::uint32_t arg) { call_panels(&panel::PANELS::element_list_generate, arg); }
void gauge_draw_routine() { call_panels(&panel::PANELS::element_list_plot); }
void gauge_kill_routine() { call_panels(&panel::PANELS::element_list_kill); }

const GaugeEntry* find_gauge(std::string_view name) {
  for (const GaugeEntry& e : kGaugeTable) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

panel::GAUGEHDR* gauge_header(int slot) {
  if (slot < 0 || slot >= kGaugeCount) return nullptr;
  return &g_headers[static_cast<std::size_t>(slot)];
}

panel::GAUGEHDR* gauge_header(std::string_view name) {
  const GaugeEntry* e = find_gauge(name);
  return e != nullptr ? gauge_header(e->slot) : nullptr;
}

bool register_gauge(const GaugeContents& c) {
  const GaugeEntry* e = find_gauge(c.name != nullptr ? c.name : "");
  if (e == nullptr) {
    add_problem(std::string("no gauge named ") + (c.name != nullptr ? c.name : "(null)"));
    return false;
  }
  const bool has_callback = c.callback != nullptr;
  const bool callback_matches = has_callback ? (e->callback != nullptr && c.callback_name != nullptr &&
                                                std::string_view(c.callback_name).ends_with(e->callback))
                                             : e->callback == nullptr;
  if (!callback_matches) {
    add_problem(std::string(c.name) + ": callback " + (c.callback_name != nullptr ? c.callback_name : "(none)") +
                " where the table has " + (e->callback != nullptr ? e->callback : "none"));
    return false;
  }
  const auto slot = static_cast<std::size_t>(e->slot);
  if (c.background != nullptr) g_element_lists[slot][0] = c.background;
  if (c.mouse != nullptr) g_headers[slot].mouse_rect = c.mouse;
  g_headers[slot].gauge_callback = c.callback;
  return true;
}

bool register_gauge_mouse(const char* name, panel::MOUSERECT* mouse) {
  const GaugeEntry* e = find_gauge(name != nullptr ? name : "");
  if (e == nullptr || mouse == nullptr) {
    add_problem(std::string("no gauge or no mouse list for ") + (name != nullptr ? name : "(null)"));
    return false;
  }
  const auto slot = static_cast<std::size_t>(e->slot);
  if (g_headers[slot].mouse_rect != g_default_mouse[slot].data()) {
    add_problem(std::string(name) + ": a second mouse list");
    return false;
  }
  g_headers[slot].mouse_rect = mouse;
  return true;
}

std::span<const char* const> registration_problems() { return problem_pointers(); }

void msys_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra) {
  msys_service(service, extra, gauge != nullptr ? gauge->parameters : nullptr);
}

}  // namespace gp

extern "C" {

__attribute__((visibility("default"))) panel::LINKAGE Linkage{
    gp::kModuleId, gp::module_init_deinit, gp::module_init_deinit, 0, 0, gp::kModuleVersion,
    gp::g_header_pointers.data()};

__attribute__((visibility("default"))) panel::IMPORT_TABLE ImportTable{};
}

namespace gp {
GP_GAUGE(MSYS, nullptr, nullptr, msys_callback);
}  // namespace gp
