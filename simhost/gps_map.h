#pragma once
// The simulator's own GPS as the stand-in shows it in the GPS window: a
// plain north-up moving map around the aircraft with the airports near it
// (their runways and idents), the route's points (the FMC's flight plan,
// when one is shared), the aircraft's position, track and ground speed.

#include <QPainter>
#include <QRectF>
#include <string>
#include <vector>

#include "simhost/airports.h"
#include "simhost/variables.h"

namespace simhost {

struct GpsPoint {
    std::string ident;
    double lat = 0, lon = 0;  // degrees, east positive
};

// A runway drawn from its threshold to its far end.
struct GpsRunway {
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
};

struct GpsMap {
    double lat = 0, lon = 0;    // degrees
    double track = 0;           // degrees true
    double ground_speed = 0;    // knots
    std::vector<GpsPoint> route;
    std::vector<GpsPoint> airports;  // reference points, by ICAO ident
    std::vector<GpsRunway> runways;
    double range_nm = 10;       // from the centre to the map's top edge
    bool powered = true;        // the avionics switch on: without it the screen is dark
};

// The picture's facts from the simulator's variables, the world's airports
// (none without a table) and the shared flight plan (none when that block
// does not exist).
GpsMap gps_map_of(Variables& vars, const AirportTable* airports = nullptr);
// Draws the map over the whole area.
void draw_gps_map(QPainter& p, const QRectF& area, const GpsMap& map);

// A name on the map and the box it is drawn in.
struct GpsLabel {
    std::string text;
    QRectF box;
    bool route = false;  // a route point's (white), else an airport's (cyan)
};
// The names the map shows, clear of one another, of the data strips, the
// aircraft and the points: the route's points first, then the airports
// nearest the aircraft first; a name with no free place beside its point is
// left out.
std::vector<GpsLabel> gps_labels(const QRectF& area, const GpsMap& map);

}  // namespace simhost
