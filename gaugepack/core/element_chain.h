#pragma once
// A gauge's elements form one chain: the background is the gauge's only
// top-level element and every element has at most one child.  ElementChain
// links records given in chain order, so that a gauge file is a table of
// element records followed by one chain:
//
//   ElementChain<3> flap_chain{&face, &needle.header, &lit_needle.header};
//   GP_GAUGE(FLAP, flap_chain.head(), flap_mouse, flap_callback);

#include <array>
#include <cstddef>
#include <initializer_list>

#include "platform/panel/panel.h"

namespace gp {

template <std::size_t N>
class ElementChain {
 public:
  ElementChain(std::initializer_list<panel::ElementHeader*> elements) {
    std::size_t i = 0;
    for (panel::ElementHeader* e : elements) {
      if (i < N) elements_[i++] = e;
    }
    for (std::size_t k = 0; k < N; ++k) {
      children_[k] = {k + 1 < N ? elements_[k + 1] : nullptr, nullptr};
      if (elements_[k] != nullptr) elements_[k]->next_element = k + 1 < N ? children_[k].data() : nullptr;
    }
  }
  ElementChain(const ElementChain&) = delete;
  ElementChain& operator=(const ElementChain&) = delete;

  panel::ElementHeader* head() const { return elements_[0]; }
  panel::ElementHeader* at(std::size_t depth) const { return depth < N ? elements_[depth] : nullptr; }
  static constexpr std::size_t size() { return N; }

 private:
  std::array<panel::ElementHeader*, N> elements_{};
  std::array<std::array<panel::ElementHeader*, 2>, N> children_{};
};

}  // namespace gp
