#include "content/navdb/wmm.h"

#include <charconv>
#include <cmath>
#include <string>

namespace navdb {

namespace {

std::size_t idx(int n, int m) { return static_cast<std::size_t>(n * (n + 1) / 2 + m); }

std::vector<std::string_view> split_blanks(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool to_number(std::string_view s, double& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc{} && p == s.data() + s.size();
}

}  // namespace

std::optional<MagneticModel> MagneticModel::parse(std::string_view text) {
    MagneticModel model;
    struct Row {
        int n, m;
        double g, h, dg, dh;
    };
    std::vector<Row> rows;
    bool header = true;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        const auto f = split_blanks(line);
        if (f.empty()) continue;
        if (header) {
            if (!to_number(f[0], model.epoch_)) return std::nullopt;
            header = false;
            continue;
        }
        if (f[0].starts_with("9999")) break;
        if (f.size() < 6) return std::nullopt;
        double v[6];
        for (int i = 0; i < 6; ++i)
            if (!to_number(f[static_cast<std::size_t>(i)], v[i])) return std::nullopt;
        const int n = static_cast<int>(v[0]), m = static_cast<int>(v[1]);
        if (n < 1 || n > 30 || m < 0 || m > n) return std::nullopt;
        rows.push_back({n, m, v[2], v[3], v[4], v[5]});
        model.degree_ = std::max(model.degree_, n);
    }
    if (model.degree_ == 0) return std::nullopt;
    const std::size_t size = idx(model.degree_ + 1, 0);
    model.g_.assign(size, 0);
    model.h_.assign(size, 0);
    model.dg_.assign(size, 0);
    model.dh_.assign(size, 0);
    for (const Row& r : rows) {
        model.g_[idx(r.n, r.m)] = r.g;
        model.h_[idx(r.n, r.m)] = r.h;
        model.dg_[idx(r.n, r.m)] = r.dg;
        model.dh_[idx(r.n, r.m)] = r.dh;
    }
    return model;
}

double MagneticModel::declination(double lat, double lon, double height_km, double year) const {
    constexpr double pi = 3.14159265358979323846;
    constexpr double deg = pi / 180.0;
    constexpr double a = 6378.137;                 // WGS-84 semi-major axis, km
    constexpr double f = 1.0 / 298.257223563;
    constexpr double e2 = f * (2.0 - f);
    constexpr double ref_radius = 6371.2;          // geomagnetic reference radius, km

    // Geodetic to geocentric spherical coordinates.
    const double phi = lat * deg;
    const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
    const double rc = a / std::sqrt(1.0 - e2 * sin_phi * sin_phi);
    const double p = (rc + height_km) * cos_phi;
    const double z = (rc * (1.0 - e2) + height_km) * sin_phi;
    const double r = std::sqrt(p * p + z * z);
    const double phi_c = std::asin(z / r);

    // Schmidt semi-normalised associated Legendre functions of the
    // colatitude and their derivatives with respect to it.
    const int nmax = degree_;
    const double theta = pi / 2.0 - phi_c;
    const double ct = std::cos(theta), st = std::sin(theta);
    std::vector<double> P(idx(nmax + 1, 0), 0.0), dP(idx(nmax + 1, 0), 0.0);
    P[idx(0, 0)] = 1.0;
    for (int n = 1; n <= nmax; ++n) {
        for (int m = 0; m <= n; ++m) {
            if (n == m) {
                const double k = (n == 1) ? 1.0 : std::sqrt(1.0 - 1.0 / (2.0 * n));
                P[idx(n, n)] = k * st * P[idx(n - 1, n - 1)];
                dP[idx(n, n)] = k * (st * dP[idx(n - 1, n - 1)] + ct * P[idx(n - 1, n - 1)]);
            } else {
                const double k1 = (2.0 * n - 1.0) / std::sqrt(static_cast<double>(n * n - m * m));
                const double k2 = (m <= n - 2) ? std::sqrt(static_cast<double>((n - 1) * (n - 1) - m * m)) /
                                                     std::sqrt(static_cast<double>(n * n - m * m))
                                               : 0.0;
                const double p2 = (m <= n - 2) ? P[idx(n - 2, m)] : 0.0;
                const double dp2 = (m <= n - 2) ? dP[idx(n - 2, m)] : 0.0;
                P[idx(n, m)] = k1 * ct * P[idx(n - 1, m)] - k2 * p2;
                dP[idx(n, m)] = k1 * (ct * dP[idx(n - 1, m)] - st * P[idx(n - 1, m)]) - k2 * dp2;
            }
        }
    }

    const double dt = year - epoch_;
    const double lam = lon * deg;
    double bx = 0, by = 0;
    double ratio = ref_radius / r;
    double rn = ratio * ratio;  // (a/r)^(n+2) starts at n = 0
    for (int n = 1; n <= nmax; ++n) {
        rn *= ratio;
        for (int m = 0; m <= n; ++m) {
            const std::size_t i = idx(n, m);
            const double g = g_[i] + dt * dg_[i];
            const double h = h_[i] + dt * dh_[i];
            const double cm = std::cos(m * lam), sm = std::sin(m * lam);
            // North (toward decreasing colatitude) and east components.
            bx += rn * (g * cm + h * sm) * dP[i];
            by += rn * m * (g * sm - h * cm) * P[i];
        }
    }
    const double cos_c = std::cos(phi_c);
    by = (std::fabs(cos_c) > 1e-12) ? by / cos_c : 0.0;
    // Rotate from the geocentric to the geodetic frame: only the north and
    // down components mix; the declination needs the north one.
    // (The down component's share is small and needs Z; include it.)
    double bz = 0;
    rn = ratio * ratio;
    for (int n = 1; n <= nmax; ++n) {
        rn *= ratio;
        for (int m = 0; m <= n; ++m) {
            const std::size_t i = idx(n, m);
            const double g = g_[i] + dt * dg_[i];
            const double h = h_[i] + dt * dh_[i];
            bz -= (n + 1) * rn * (g * std::cos(m * lam) + h * std::sin(m * lam)) * P[i];
        }
    }
    const double psi = phi_c - phi;
    const double north = bx * std::cos(psi) - bz * std::sin(psi);
    return std::atan2(by, north) / deg;
}

}  // namespace navdb
