/*
 * Hands out the host services: the replacement if one is set, otherwise the default from whichever
 * host implementation is linked in.
 */
#include "gaugepack/core/host.h"

namespace gp {

// host_ws.cpp
Environment& default_environment();
ProfileReader& default_profiles();
Windowing& default_windowing();

namespace {
Environment* g_environment = nullptr;
ProfileReader* g_profiles = nullptr;
Windowing* g_windowing = nullptr;
}  // namespace

Environment& environment() { return g_environment != nullptr ? *g_environment : default_environment(); }
ProfileReader& profiles() { return g_profiles != nullptr ? *g_profiles : default_profiles(); }
Windowing& windowing() { return g_windowing != nullptr ? *g_windowing : default_windowing(); }

// The setters keep the bare pointer and take no ownership, so a replacement must outlive its use.
void set_environment(Environment* env) { g_environment = env; }
void set_profiles(ProfileReader* reader) { g_profiles = reader; }
void set_windowing(Windowing* windowing) { g_windowing = windowing; }

}  // namespace gp
