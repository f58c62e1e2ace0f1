#pragma once
// The picture of a flight: the route's legs and points, the flown path,
// the FMC's predicted top of descent and where the descent really began,
// over a profile strip of altitude against time.  Needs a Qt GUI
// application for its fonts.

#include <filesystem>
#include <string>
#include <vector>

#include "simhost/fly/flight_log.h"

namespace fly {

// The ILS of an approach: its course drawn on the map, and a strip below
// the profile with the glide path (a dot either side of it and the decision
// height) and the height flown against the distance to the threshold.
struct ApproachPicture {
    std::string label;              // "ILS EDDM 08L"
    double threshold_lat = 0, threshold_lon = 0;
    double course_true = 0, glide_angle = 3;
};

// The first sample of the final approach the strip draws: from where the
// aircraft last came within the strip's reach of the threshold, or last
// turned in towards it, so that an earlier pass near the airport (a route
// over it in the cruise, or past the runway to a point beyond it) is left
// out; samples.size() when the flight ends outside the strip's reach.
std::size_t final_approach_start(const std::vector<Sample>& samples);

// The approach strip's height scale (feet above the threshold): the glide
// path a dot above it at the strip's far end and every height flown there
// on the final approach, in whole thousands, from 5000 to 12000 ft.
double approach_strip_top_ft(const std::vector<Sample>& samples, double glide_angle);

// Where a label `width` pixels wide begins beside a point at `point_x`:
// `gap` pixels to the side it prefers (right or left), on the other side
// where that would run off the picture, `picture_width` wide.
double label_left(double point_x, double width, double gap, bool right, double picture_width);

// A route point's altitude restriction as its label reads it after the
// point's name: " 5000A" at or above, " 9000B" at or below, " 3000" at, a
// window by both its ends " 5000A 7000B"; "" without one.
std::string restriction_label(const RoutePoint& p);

// Writes the PNG; false when it cannot be written.
bool write_track_png(const std::filesystem::path& file, const std::string& title, const std::vector<Sample>& samples,
                     const Route& route, int descent_start, const ApproachPicture* approach = nullptr);

}  // namespace fly
