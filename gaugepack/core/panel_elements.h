#pragma once
// Walking a gauge's element chain and the two image-flag conventions every
// lit gauge uses: the lit copy, whose head hides the whole copy with
// 0x02000000, and model variants, each hidden alone with 0x40000000.

#include <cstdint>
#include <span>

#include "platform/panel/panel.h"

namespace gp {

// The element at that depth of the gauge's chain (0 = the background), or
// null when the chain is shorter.
panel::ElementHeader* element_at_depth(panel::GAUGEHDR* gauge, int depth);
// The child of an element (its first and only one), or null.
panel::ElementHeader* element_child(panel::ElementHeader* element);

// The two shared helpers: show or hide a lit copy through its head.
void lit_copy_show(panel::ElementHeader* head);
void lit_copy_hide(panel::ElementHeader* head);

// Shows the lit copy headed at that depth while lit is true, hides it
// otherwise.  Called at every pre-update with ATR_MSYS_LIGHTING.
void update_lit_copy(panel::GAUGEHDR* gauge, int head_depth, bool lit);

// The pre-update work of a lit gauge: at service 6 shows the lit copy headed
// at that depth while ATR_MSYS_LIGHTING is set and hides it otherwise; every
// other service does nothing.
void follow_panel_lighting(panel::GAUGEHDR* gauge, std::int32_t service, int head_depth);

// Model variants: consecutive elements from first_depth, one per entry of
// models.  Hides each alone and shows the one of current (all stay hidden
// when current is none of them).
void select_model_variant(panel::GAUGEHDR* gauge, int first_depth, std::span<const std::int32_t> models,
                          std::int32_t current);

}  // namespace gp
