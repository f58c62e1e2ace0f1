#pragma once
// The CLB, CRZ and DES pages edit their own copy of the targets.  An edit of
// an executed page (state 3) makes it modified (2) and tells the gauges
// through the page's CHNG status field; an edit of any other state leaves
// the page new (0).  The FMC's copy of the state follows the page.

#include <cstdint>
#include <string_view>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"

namespace nc {

template <class StatusField>
void step_page_state(std::int16_t& page_state, std::int16_t& fmc_state, StatusField status,
                     std::string_view status_name) {
  if (page_state == 3) {
    page_state = 2;
    g_change_export.set(status, 2);
    add_change("CHNG", status_name);
  } else {
    page_state = 0;
  }
  fmc_state = page_state;
}

}  // namespace nc
