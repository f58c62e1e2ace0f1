#include "simhost/fly/gen/gen_cruise.h"

#include <memory>

#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/perf/vnav/vnav_profile.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/runway_legs.h"

namespace fly::gen {

namespace {

// The route as the FMC holds it after the script's RTE, ARRIVALS and LEGS
// pages, its legs worked by the FMC's own recompute of the legs.  The FMC's
// working plan is borrowed for that and put back.
class TypedRoute {
public:
    explicit TypedRoute(const Drawn& d) : kept_(std::make_unique<nc::FlightPlan>(nc::g_plan)) {
        nc::FlightPlan& p = nc::g_plan;
        p = nc::FlightPlan{};
        const Runway& landing = d.destination.runways.at(static_cast<std::size_t>(d.runway_row));
        p.origin.lat = static_cast<float>(d.origin.lat);
        p.origin.lon = static_cast<float>(d.origin.lon);
        p.origin.elevation = d.origin.elevation_ft;
        p.destination.lat = static_cast<float>(d.destination.lat);
        p.destination.lon = static_cast<float>(d.destination.lon);
        p.destination.elevation = d.destination.elevation_ft;
        const float ext = static_cast<float>(d.fix_nm);
        const std::int32_t fix_alt = nc::three_degree_altitude(ext, d.destination.elevation_ft);
        const float ahead = static_cast<float>(landing.heading_true);
        const float missed = static_cast<float>(landing.length_ft) / 5280.0f + ext;
        int n = 0;
        const auto point = [&p, &n](float lat, float lon, char kind, std::int32_t alt1, std::int32_t alt2, const char* type) {
            const auto u = static_cast<std::size_t>(n++);
            const char k[2] = {kind, 0};
            p.wpt_lat[u] = lat;
            p.wpt_lon[u] = lon;
            p.wpt_kind[u] = k;
            p.wpt_type[u] = type;
            p.wpt_alt1[u] = alt1;
            p.wpt_alt2[u] = alt2;
        };
        // Every point as typed (the SID's and STAR's with their
        // restrictions), then the missed approach point beyond the runway.
        for (const RoutePoint& r : route_points(d))
            point(static_cast<float>(r.lat), static_cast<float>(r.lon), r.kind, r.alt1, r.alt2, r.type);
        float course = ahead;
        const float lat = nc::calc_point_lat(static_cast<float>(landing.lat), course, missed);
        point(lat, nc::calc_point_lon(static_cast<float>(landing.lat), static_cast<float>(landing.lon), course, lat, missed), 'T', fix_alt, 0, "");
        p.point_count = static_cast<std::int16_t>(n - 1);
        nc::compute_legs();
    }
    ~TypedRoute() { nc::g_plan = *kept_; }
    TypedRoute(const TypedRoute&) = delete;
    TypedRoute& operator=(const TypedRoute&) = delete;

private:
    std::unique_ptr<nc::FlightPlan> kept_;
};

}  // namespace

std::optional<double> fmc_cruise_room_nm(const Drawn& d, int fl, ProfileSpeeds speeds) {
    const TypedRoute route(d);
    nc::vnav::Inputs in;
    in.crz_alt = fl * 100;
    in.tgt_clb_spd = static_cast<std::int16_t>(speeds.climb_kt);
    in.tgt_des_spd = static_cast<std::int16_t>(speeds.descent_kt);
    in.fuel_quantity = static_cast<float>(d.fuel_percent);
    nc::VnavPoints v;
    nc::vnav::calc_vnav_profile(nc::vnav::route_view(nc::g_plan), in, nc::calc_tas_from_ias, v);
    if (v.toc_distance == nc::kNoTocDistance) return std::nullopt;
    // The FMC's comparison, in its own single precision.
    const float tod_at = nc::g_plan.total_distance - v.tod_distance;
    return static_cast<double>(tod_at) - static_cast<double>(v.toc_distance);
}

bool fmc_takes_cruise(const Drawn& d, int fl) {
    {
        // The FMC's first test: the level under a restriction of the route.
        const TypedRoute route(d);
        if (nc::cruise_altitude_under_restrictions(fl * 100)) return false;
    }
    for (const ProfileSpeeds& s : kProfileSpeeds) {
        const auto room = fmc_cruise_room_nm(d, fl, s);
        if (!room || *room < 0) return false;
    }
    return true;
}

}  // namespace fly::gen
