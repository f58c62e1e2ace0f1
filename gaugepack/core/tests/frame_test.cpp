#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/frame.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"

namespace gp {
namespace {

TEST(ModuleFrame, LinkageListsTheGaugesInSlotOrder) {
  EXPECT_EQ(Linkage.module_id, 0x13u);
  EXPECT_EQ(Linkage.module_version, 0x900u);
  EXPECT_EQ(Linkage.flags, 0u);
  EXPECT_EQ(Linkage.module_priority, 0u);
  EXPECT_EQ(Linkage.module_init, &module_init_deinit);
  EXPECT_EQ(Linkage.module_deinit, &module_init_deinit);
  EXPECT_EQ(ImportTable.panels.fnid, 0x0Fu);
  EXPECT_EQ(ImportTable.end.fnid, 0u);
  EXPECT_EQ(ImportTable.end.fnptr, nullptr);

  int count = 0;
  for (; Linkage.gauge_header_ptr[count] != nullptr; ++count) {
    const panel::GAUGEHDR* h = Linkage.gauge_header_ptr[count];
    ASSERT_LT(count, kGaugeCount);
    EXPECT_EQ(h->gauge_header_version, 0x320u);
    EXPECT_STREQ(h->gauge_name, kGaugeTable[count].name);
    EXPECT_EQ(h->size_x_mm, kGaugeTable[count].width_mm);
    EXPECT_EQ(h->size_y_mm, 0u);
    EXPECT_EQ(h->query_routine, &gauge_query_routine);
    EXPECT_EQ(h->draw_routine, &gauge_draw_routine);
    EXPECT_EQ(h->kill_routine, &gauge_kill_routine);
    EXPECT_EQ(h->parameters, nullptr);
    ASSERT_NE(h->elements_list, nullptr);
    EXPECT_NE(h->elements_list[0], nullptr);
    EXPECT_EQ(h->elements_list[1], nullptr) << "one top-level element";
    ASSERT_NE(h->mouse_rect, nullptr);
    EXPECT_EQ(h->mouse_rect[0].rect_type, panel::kMouseParent);
  }
  EXPECT_EQ(count, 79);
  EXPECT_STREQ(Linkage.gauge_header_ptr[0]->gauge_name, "MSYS");
  EXPECT_STREQ(Linkage.gauge_header_ptr[78]->gauge_name, "DSPP");
  EXPECT_EQ(Linkage.gauge_header_ptr[0]->gauge_callback, &msys_callback);
  EXPECT_TRUE(registration_problems().empty());
}

TEST(ModuleFrame, GaugeTableNamesAreUniqueAndCallbacksShared) {
  for (int i = 0; i < kGaugeCount; ++i) {
    EXPECT_EQ(kGaugeTable[i].slot, i);
    EXPECT_EQ(find_gauge(kGaugeTable[i].name), &kGaugeTable[i]);
  }
  EXPECT_STREQ(find_gauge("ABLD")->callback, "alt_callback");
  EXPECT_STREQ(find_gauge("SASI")->callback, "flap_callback");
  int without = 0;
  for (const GaugeEntry& e : kGaugeTable) without += e.callback == nullptr;
  EXPECT_EQ(without, 10);
  EXPECT_EQ(gauge_header("NOPE"), nullptr);
  EXPECT_EQ(gauge_header(79), nullptr);
}

std::vector<std::string> g_calls;
panel::ElementHeader* g_seen = nullptr;

TEST(ModuleFrame, SharedRoutinesPassTheMsysBackgroundToThePanelServices) {
  panel::PANELS services{};
  services.element_list_query = [](panel::ElementHeader* e) { g_calls.push_back("query"), g_seen = e; };
  services.element_list_install = [](panel::ElementHeader* e, std::uint32_t arg) {
    g_calls.push_back("install " + std::to_string(arg)), g_seen = e;
  };
  services.element_list_plot = [](panel::ElementHeader* e) { g_calls.push_back("plot"), g_seen = e; };
  ImportTable.panels.fnptr = &services;
  panel::GAUGEHDR* asi = gauge_header("ASI");
  asi->install_routine(42);
  EXPECT_EQ(g_seen, Linkage.gauge_header_ptr[0]->elements_list[0]);
  asi->query_routine();
  asi->draw_routine();
  asi->kill_routine();  // not offered by this table: nothing happens
  EXPECT_EQ(g_calls, (std::vector<std::string>{"install 42", "query", "plot"}));
  ImportTable.panels.fnptr = nullptr;
  asi->draw_routine();  // before the simulator fills the table
  EXPECT_EQ(g_calls.size(), 3u);
}

TEST(ModuleFrame, RegistrationChecksNameAndCallback) {
  auto bad_callback = [](panel::GAUGEHDR*, std::int32_t, std::uint32_t) {};
  EXPECT_FALSE(register_gauge({"XXXX", nullptr, nullptr, nullptr, nullptr}));
  EXPECT_FALSE(register_gauge({"CAUT", nullptr, nullptr, bad_callback, "caut_callback"}));
  EXPECT_FALSE(register_gauge({"ASI", nullptr, nullptr, bad_callback, "alt_callback"}));
  // A mouse list alone: once per gauge.
  static panel::MOUSERECT mouse[] = {panel::mouse_end()};
  EXPECT_TRUE(register_gauge_mouse("PFDA", mouse));
  EXPECT_EQ(gauge_header("PFDA")->mouse_rect, mouse);
  EXPECT_FALSE(register_gauge_mouse("PFDA", mouse));
  EXPECT_FALSE(register_gauge_mouse("XXXX", mouse));
  EXPECT_EQ(registration_problems().size(), 5u);
  EXPECT_EQ(gauge_header("CAUT")->gauge_callback, nullptr);
}

// A gauge chain: background, two model variants, unlit face, lit face.
struct Chain {
  std::array<panel::ElementHeader, 5> e{};
  std::array<std::array<panel::ElementHeader*, 2>, 5> next{};
  panel::ElementHeader* top[2] = {&e[0], nullptr};
  panel::GAUGEHDR header{};
  Chain() {
    for (int i = 0; i < 5; ++i) {
      next[i] = {i + 1 < 5 ? &e[i + 1] : nullptr, nullptr};
      e[i].next_element = next[i].data();
    }
    e[4].image_flags = 0x5 | panel::image::kHideTree;
    header.elements_list = top;
  }
};

TEST(PanelElements, LitCopyFollowsTheLighting) {
  Chain c;
  EXPECT_EQ(element_at_depth(&c.header, 4), &c.e[4]);
  EXPECT_EQ(element_at_depth(&c.header, 5), nullptr);
  update_lit_copy(&c.header, 4, true);
  EXPECT_EQ(c.e[4].image_flags, 0x5u);
  update_lit_copy(&c.header, 4, false);
  EXPECT_EQ(c.e[4].image_flags, 0x5u | panel::image::kHideTree);
  update_lit_copy(&c.header, 9, true);  // a chain too short changes nothing

  state.ATR_MSYS_LIGHTING = true;
  follow_panel_lighting(&c.header, panel::kPostUpdate, 4);  // other services: nothing
  EXPECT_EQ(c.e[4].image_flags, 0x5u | panel::image::kHideTree);
  follow_panel_lighting(&c.header, panel::kPreUpdate, 4);
  EXPECT_EQ(c.e[4].image_flags, 0x5u);
  state.ATR_MSYS_LIGHTING = false;
  follow_panel_lighting(&c.header, panel::kPreUpdate, 4);
  EXPECT_EQ(c.e[4].image_flags, 0x5u | panel::image::kHideTree);
}

TEST(PanelElements, ExactlyOneModelVariantDraws) {
  Chain c;
  const std::int32_t models[] = {42300, 72500};
  select_model_variant(&c.header, 1, models, 72500);
  EXPECT_EQ(c.e[1].image_flags & panel::image::kHideSelf, panel::image::kHideSelf);
  EXPECT_EQ(c.e[2].image_flags & panel::image::kHideSelf, 0u);
  EXPECT_EQ(c.e[3].image_flags, 0u) << "elements after the variants are left alone";
  select_model_variant(&c.header, 1, models, 42300);
  EXPECT_EQ(c.e[1].image_flags & panel::image::kHideSelf, 0u);
  EXPECT_EQ(c.e[2].image_flags & panel::image::kHideSelf, panel::image::kHideSelf);
}

}  // namespace
}  // namespace gp
