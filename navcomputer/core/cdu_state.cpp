#include "navcomputer/core/cdu_state.h"

namespace nc {

CduFrameState g_cdu;

CduServices& cdu_services() {
  static CduServices services;
  return services;
}

}  // namespace nc
