#include "navcomputer/pages/route/route_page_state.h"

namespace nc {

RoutePageState g_route_page_state;
PendingWaypointSelection g_pending_selection;

}  // namespace nc
