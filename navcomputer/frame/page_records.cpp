#include "navcomputer/frame/page_records.h"

namespace nc {

ClimbPageRecord g_clb_page;
CruisePageRecord g_crz_page;
DescentPageRecord g_des_page;
PageStates g_page_states;

bool execute_page_state(std::int16_t& state) {
  if (state == 0 || state == 2) {
    ++state;
    return true;
  }
  return false;
}

}  // namespace nc
