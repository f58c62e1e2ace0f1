#pragma once
// The simulator's own GPS as the stand-in shows it in the GPS window: a
// plain north-up moving map around the aircraft with the route's points
// (the FMC's flight plan, when one is shared), the aircraft's position,
// track and ground speed.

#include <QPainter>
#include <QRectF>
#include <string>
#include <vector>

#include "simhost/variables.h"

namespace simhost {

struct GpsPoint {
    std::string ident;
    double lat = 0, lon = 0;  // degrees, east positive
};

struct GpsMap {
    double lat = 0, lon = 0;    // degrees
    double track = 0;           // degrees true
    double ground_speed = 0;    // knots
    std::vector<GpsPoint> route;
    double range_nm = 10;       // from the centre to the map's top edge
};

// The picture's facts from the simulator's variables and the shared
// flight plan (none when that block does not exist).
GpsMap gps_map_of(Variables& vars);
// Draws the map over the whole area.
void draw_gps_map(QPainter& p, const QRectF& area, const GpsMap& map);

}  // namespace simhost
