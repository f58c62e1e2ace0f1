#pragma once
// The World Magnetic Model: spherical-harmonic coefficients with secular
// variation, evaluated on the WGS-84 ellipsoid.

#include <optional>
#include <string_view>
#include <vector>

namespace navdb {

class MagneticModel {
public:
    // Parses the coefficient file text ("epoch name date" line, then
    // "n m g h dg dh" lines, ended by a line of 9s or the end of the text).
    static std::optional<MagneticModel> parse(std::string_view cof_text);

    double epoch() const noexcept { return epoch_; }
    int degree() const noexcept { return degree_; }

    // Declination in degrees (east positive) at a geodetic latitude and
    // longitude in degrees, a height in km above the ellipsoid and a
    // decimal year.
    double declination(double lat, double lon, double height_km, double year) const;

private:
    int degree_ = 0;
    double epoch_ = 0;
    // Indexed [n * (n + 1) / 2 + m].
    std::vector<double> g_, h_, dg_, dh_;
};

}  // namespace navdb
