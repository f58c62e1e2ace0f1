#include "gaugepack/core/panel_elements.h"

#include "gaugepack/core/aircraft_state.h"

namespace gp {

using panel::image::kHideSelf;
using panel::image::kHideTree;

panel::ElementHeader* element_child(panel::ElementHeader* element) {
  if (element == nullptr || element->next_element == nullptr) return nullptr;
  return element->next_element[0];
}

panel::ElementHeader* element_at_depth(panel::GAUGEHDR* gauge, int depth) {
  if (gauge == nullptr || gauge->elements_list == nullptr || depth < 0) return nullptr;
  panel::ElementHeader* e = gauge->elements_list[0];
  for (int i = 0; i < depth && e != nullptr; ++i) e = element_child(e);
  return e;
}

void lit_copy_show(panel::ElementHeader* head) {
  if (head != nullptr) head->image_flags &= ~kHideTree;
}

void lit_copy_hide(panel::ElementHeader* head) {
  if (head != nullptr) head->image_flags |= kHideTree;
}

void update_lit_copy(panel::GAUGEHDR* gauge, int head_depth, bool lit) {
  panel::ElementHeader* head = element_at_depth(gauge, head_depth);
  if (lit) {
    lit_copy_show(head);
  } else {
    lit_copy_hide(head);
  }
}

void follow_panel_lighting(panel::GAUGEHDR* gauge, std::int32_t service, int head_depth) {
  if (service == panel::kPreUpdate) update_lit_copy(gauge, head_depth, state.ATR_MSYS_LIGHTING);
}

void select_model_variant(panel::GAUGEHDR* gauge, int first_depth, std::span<const std::int32_t> models,
                          std::int32_t current) {
  panel::ElementHeader* e = element_at_depth(gauge, first_depth);
  for (std::size_t i = 0; i < models.size() && e != nullptr; ++i, e = element_child(e)) {
    if (models[i] == current) {
      e->image_flags &= ~kHideSelf;
    } else {
      e->image_flags |= kHideSelf;
    }
  }
}

}  // namespace gp
