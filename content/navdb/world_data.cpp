#include "content/navdb/world_data.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "navcomputer/navdata/nav_database.h"

namespace navdb {

using namespace nc;
namespace fs = std::filesystem;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;
constexpr double earth_radius_m = 6371008.8;
constexpr double feet_per_metre = 3.28083989501;

// Calls f(fields, line) for every non-empty line, its fields split at blanks
// (the line lets callers take the rest of it after a field, as names).
template <class F>
void for_each_line(std::string_view text, F&& f) {
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        fields.clear();
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            if (i > start) fields.push_back(line.substr(start, i - start));
        }
        if (!fields.empty()) f(fields, line);
    }
}

double num(std::string_view s) {
    double v = 0;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{}) return std::nan("");
    (void)p;
    return v;
}

// The text after field number `k` of `line` (names run to the line end).
std::string_view rest_after(std::string_view line, const std::vector<std::string_view>& fields, std::size_t k) {
    if (k + 1 >= fields.size()) return {};
    return line.substr(static_cast<std::size_t>(fields[k + 1].data() - line.data()));
}

// UTF-8 to the single-byte ANSI set: Latin-1 letters pass, anything else
// becomes "?".
std::string to_ansi(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
            out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F));
        } else {
            while (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) ++i;
            out += '?';
        }
    }
    return out;
}

bool is_ident(std::string_view s, std::size_t max_len) {
    if (s.empty() || s.size() > max_len) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

struct GeoPoint {
    double lat, lon;
};

double gc_distance_m(GeoPoint a, GeoPoint b) {
    const double s1 = std::sin((b.lat - a.lat) * deg / 2), s2 = std::sin((b.lon - a.lon) * deg / 2);
    const double h = s1 * s1 + std::cos(a.lat * deg) * std::cos(b.lat * deg) * s2 * s2;
    return 2 * earth_radius_m * std::asin(std::min(1.0, std::sqrt(h)));
}

double gc_bearing(GeoPoint a, GeoPoint b) {
    const double dl = (b.lon - a.lon) * deg;
    const double y = std::sin(dl) * std::cos(b.lat * deg);
    const double x = std::cos(a.lat * deg) * std::sin(b.lat * deg) - std::sin(a.lat * deg) * std::cos(b.lat * deg) * std::cos(dl);
    const double c = std::atan2(y, x) / deg;
    return c < 0 ? c + 360 : c;
}

GeoPoint move(GeoPoint p, double bearing, double metres) {
    const double d = metres / earth_radius_m, b = bearing * deg, la = p.lat * deg;
    const double lat2 = std::asin(std::sin(la) * std::cos(d) + std::cos(la) * std::sin(d) * std::cos(b));
    const double lon2 = p.lon * deg + std::atan2(std::sin(b) * std::sin(d) * std::cos(la), std::cos(d) - std::sin(la) * std::sin(lat2));
    double lon = lon2 / deg;
    if (lon > 180) lon -= 360;
    if (lon <= -180) lon += 360;
    return {lat2 / deg, lon};
}

std::string frequency_text(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%06.2f", value);
    if (std::string_view(buf).size() > 6) std::snprintf(buf, sizeof buf, "%6.1f", value);
    return buf;
}

struct AwyNode {
    std::string ident;
    double lat, lon;
};

// Splits the segments of one airway into trails: each walk starts at an end
// of the airway (a fix with an odd number of unused segments) and goes on
// over the straightest unused segment until none is left.
void chain_airway(const std::string& name, const std::vector<AwyNode>& nodes,
                  const std::vector<std::pair<int, int>>& edges, std::vector<AirwayFileRecord>& out) {
    std::unordered_map<int, std::vector<int>> adj;  // node -> edge ids
    for (std::size_t e = 0; e < edges.size(); ++e) {
        adj[edges[e].first].push_back(static_cast<int>(e));
        adj[edges[e].second].push_back(static_cast<int>(e));
    }
    std::vector<char> used(edges.size(), 0);
    std::vector<int> order;  // nodes in first-seen order, for a stable result
    for (const auto& e : edges) {
        order.push_back(e.first);
        order.push_back(e.second);
    }
    auto unused_degree = [&](int n) {
        int d = 0;
        for (int e : adj[n]) d += !used[static_cast<std::size_t>(e)];
        return d;
    };
    auto bearing = [&](int a, int b) {
        return gc_bearing({nodes[static_cast<std::size_t>(a)].lat, nodes[static_cast<std::size_t>(a)].lon},
                          {nodes[static_cast<std::size_t>(b)].lat, nodes[static_cast<std::size_t>(b)].lon});
    };
    std::size_t remaining = edges.size();
    while (remaining > 0) {
        int start = -1;
        for (int n : order)
            if (unused_degree(n) % 2 == 1) {
                start = n;
                break;
            }
        if (start < 0)
            for (int n : order)
                if (unused_degree(n) > 0) {
                    start = n;
                    break;
                }
        AirwayFileRecord rec;
        rec.name = name;
        std::vector<int> trail{start};
        int cur = start;
        double last_bearing = -1;
        for (;;) {
            int best = -1;
            double best_turn = 1e9;
            for (int e : adj[cur]) {
                if (used[static_cast<std::size_t>(e)]) continue;
                const int next = edges[static_cast<std::size_t>(e)].first == cur ? edges[static_cast<std::size_t>(e)].second
                                                                               : edges[static_cast<std::size_t>(e)].first;
                double turn = 0;
                if (last_bearing >= 0) {
                    turn = std::fabs(std::remainder(bearing(cur, next) - last_bearing, 360.0));
                }
                if (turn < best_turn) {
                    best_turn = turn;
                    best = e;
                }
            }
            if (best < 0) break;
            used[static_cast<std::size_t>(best)] = 1;
            --remaining;
            const int next = edges[static_cast<std::size_t>(best)].first == cur ? edges[static_cast<std::size_t>(best)].second
                                                                                 : edges[static_cast<std::size_t>(best)].first;
            last_bearing = bearing(cur, next);
            trail.push_back(next);
            cur = next;
        }
        // Records hold at most 32767 fixes; longer trails continue in the
        // next record from the last fix.
        for (std::size_t from = 0; from + 1 < trail.size();) {
            const std::size_t to = std::min(trail.size(), from + 32767);
            AirwayFileRecord part{name, {}};
            for (std::size_t i = from; i < to; ++i) {
                const AwyNode& n = nodes[static_cast<std::size_t>(trail[i])];
                AirwayFixEntry fix;
                fix.ident = n.ident;
                fix.lat = static_cast<float>(n.lat);
                fix.lon = static_cast<float>(n.lon);
                part.fixes.push_back(fix);
            }
            out.push_back(std::move(part));
            from = to - 1;
        }
    }
}

}  // namespace

std::string read_gz(const fs::path& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw Failure{"cannot open " + path.string()};
    gzbuffer(f, 1 << 20);
    std::string out;
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    const bool ok = n == 0;
    gzclose(f);
    if (!ok) throw Failure{"cannot read " + path.string()};
    return out;
}

std::string read_text(const fs::path& path) {
    const auto bytes = read_whole_file(path);
    if (!bytes) throw Failure{"cannot open " + path.string()};
    return std::string(bytes->begin(), bytes->end());
}

Navaids read_navaids(std::string_view text) {
    Navaids out;
    for_each_line(text, [&](const std::vector<std::string_view>& f, std::string_view line) {
        if (f[0] != "2" && f[0] != "3" && f[0] != "4") return;
        if (f.size() < 9) return;
        const double lat = num(f[1]), lon = num(f[2]), freq = num(f[4]);
        if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(freq)) return;
        if (f[0] == "4") {
            if (f.size() < 11) return;
            const std::string key = std::string(f[8]) + ' ' + std::string(f[9]);
            out.ils.try_emplace(key, Ils{std::string(f[7].substr(0, 7)), freq / 100.0, num(f[6])});
            return;
        }
        if (!is_ident(f[7], 3)) return;  // longer idents do not fit the record
        NavaidRecord r;
        r.ident = f[7];
        r.name = to_ansi(rest_after(line, f, 7));
        r.lat = static_cast<float>(lat);
        r.lon = static_cast<float>(lon);
        const bool vor = f[0] == "3";
        r.freq = frequency_text(vor ? freq / 100.0 : freq);
        (vor ? out.vors : out.ndbs).push_back(r);
    });
    return out;
}

std::vector<simhost::radio::FileRecord> read_radio_stations(std::string_view nav_text,
                                                           const std::vector<Airport>& airports) {
    using simhost::radio::FileRecord;
    using simhost::radio::Kind;
    struct Threshold {
        double lat, lon, elevation_ft;
    };
    std::unordered_map<std::string, Threshold> thresholds;
    for (const Airport& a : airports) {
        const std::string icao(trimmed(a.record.icao));
        for (const RunwayRecord& r : a.runways)
            thresholds.try_emplace(icao + ' ' + std::string(trimmed(r.ident)),
                                   Threshold{r.lat, r.lon, static_cast<double>(a.record.elevation)});
    }
    std::vector<FileRecord> out;
    for_each_line(nav_text, [&](const std::vector<std::string_view>& f, std::string_view) {
        const int row = static_cast<int>(num(f[0]));
        const bool known = (row >= 2 && row <= 9) || row == 12 || row == 13;
        if (!known || f.size() < 8) return;
        const double lat = num(f[1]), lon = num(f[2]), elev = num(f[3]), freq = num(f[4]), range = num(f[5]),
                     extra = num(f[6]);
        if (!std::isfinite(lat + lon)) return;
        FileRecord r;
        r.kind = static_cast<Kind>(row);
        r.lat = lat;
        r.lon = lon;
        r.elevation_ft = std::isfinite(elev) ? static_cast<float>(elev) : 0.0f;
        r.range_nm = std::isfinite(range) ? static_cast<float>(range) : 0.0f;
        r.frequency = std::isfinite(freq) && freq > 0 ? static_cast<std::uint32_t>(std::lround(row == 2 ? freq * 10 : freq)) : 0;
        simhost::radio::put_text(r.ident, f[7]);
        const bool runway_row = (row >= 4 && row <= 9) || row == 12;
        if (runway_row && f.size() >= 10) {
            simhost::radio::put_text(r.airport, f[8]);
            simhost::radio::put_text(r.runway, f[9]);
        }
        switch (r.kind) {
            case Kind::Vor:
                // The data gives some westerly declinations from 0 to 360
                // (356.7 for 3.3 west): stored east positive, -180 to 180.
                r.has_declination = std::isfinite(extra) ? 1 : 0;
                r.declination = r.has_declination ? static_cast<float>(std::remainder(extra, 360.0)) : 0.0f;
                break;
            case Kind::GlideSlope:
                // The angle (hundredths of a degree) times 1000 plus the course.
                if (!std::isfinite(extra)) return;
                r.glide_angle = static_cast<float>(std::floor(extra / 1000.0) / 100.0);
                r.course = static_cast<float>(std::fmod(extra, 1000.0));
                break;
            case Kind::Dme:
            case Kind::DmeAlone:
                r.dme_bias_nm = std::isfinite(extra) ? static_cast<float>(extra) : 0.0f;
                break;
            case Kind::Ndb: break;
            default: r.course = std::isfinite(extra) ? static_cast<float>(extra) : 0.0f; break;
        }
        if (r.kind == Kind::Ndb && r.frequency == 0) return;
        const bool vhf = r.kind == Kind::Vor || r.kind == Kind::Localizer || r.kind == Kind::LocalizerOnly ||
                         r.kind == Kind::GlideSlope || r.kind == Kind::Dme || r.kind == Kind::DmeAlone;
        if (vhf && (r.frequency < 10800 || r.frequency > 11795)) return;
        out.push_back(r);
    });
    for (FileRecord& r : out) {
        if (r.kind != Kind::Localizer && r.kind != Kind::LocalizerOnly && r.kind != Kind::GlideSlope) continue;
        const std::string key =
            std::string(simhost::radio::text_of(r.airport)) + ' ' + std::string(simhost::radio::text_of(r.runway));
        const auto t = thresholds.find(key);
        if (t == thresholds.end()) continue;
        r.has_threshold = 1;
        r.threshold_lat = t->second.lat;
        r.threshold_lon = t->second.lon;
        // The simulator lays a runway at its airport's elevation, where the
        // aircraft stands and lands: the glide path touches down there, not
        // at the glide-slope antenna's own ground (tens of feet apart).
        r.threshold_elevation_ft = static_cast<float>(t->second.elevation_ft);
    }
    return out;
}

std::vector<IntersectionRecord> read_fixes(std::string_view text) {
    std::vector<IntersectionRecord> out;
    out.reserve(130000);
    for_each_line(text, [&](const std::vector<std::string_view>& f, std::string_view) {
        if (f.size() != 3 || !is_ident(f[2], 5)) return;
        const double lat = num(f[0]), lon = num(f[1]);
        if (!std::isfinite(lat) || !std::isfinite(lon)) return;
        IntersectionRecord r;
        r.ident = f[2];
        r.lat = static_cast<float>(lat);
        r.lon = static_cast<float>(lon);
        out.push_back(r);
    });
    return out;
}

std::vector<Airport> read_airports(std::string_view text, const Navaids& nav) {
    std::vector<Airport> out;
    bool current_is_land = false;
    auto finish = [&] {
        if (!current_is_land) return;
        Airport& a = out.back();
        if (a.runways.empty()) {
            out.pop_back();
            return;
        }
        // The mean of the runway ends.
        a.record.lat = static_cast<float>(a.end_lat_sum / static_cast<double>(a.runways.size()));
        a.record.lon = static_cast<float>(a.end_lon_sum / static_cast<double>(a.runways.size()));
    };
    for_each_line(text, [&](const std::vector<std::string_view>& f, std::string_view) {
        if (f[0] == "1" || f[0] == "16" || f[0] == "17") {
            finish();
            current_is_land = f[0] == "1" && f.size() >= 5 && is_ident(f[4], 4);
            if (!current_is_land) return;
            Airport a;
            a.record.icao = f[4];
            const double elev = num(f[1]);
            a.record.elevation = std::isfinite(elev) ? static_cast<std::int32_t>(std::lround(elev)) : 0;
            out.push_back(std::move(a));
            return;
        }
        if (f[0] != "100" || !current_is_land || f.size() < 20) return;
        Airport& a = out.back();
        const GeoPoint e1{num(f[9]), num(f[10])}, e2{num(f[18]), num(f[19])};
        if (!std::isfinite(e1.lat + e1.lon + e2.lat + e2.lon)) return;
        const double length_m = gc_distance_m(e1, e2);
        a.end_lat_sum += e1.lat + e2.lat;
        a.end_lon_sum += e1.lon + e2.lon;
        const struct {
            std::string_view number;
            GeoPoint end, other;
            double displaced;
        } ends[2] = {{f[8], e1, e2, num(f[11])}, {f[17], e2, e1, num(f[20])}};
        for (const auto& e : ends) {
            RunwayRecord r;
            r.ident = e.number.substr(0, 5);
            const double heading = gc_bearing(e.end, e.other);
            const double shift = std::isfinite(e.displaced) ? std::clamp(e.displaced, 0.0, length_m) : 0.0;
            const GeoPoint threshold = shift > 0 ? move(e.end, heading, shift) : e.end;
            r.lat = static_cast<float>(threshold.lat);
            r.lon = static_cast<float>(threshold.lon);
            r.heading = static_cast<float>(heading);
            r.length = static_cast<std::int32_t>(std::lround(length_m * feet_per_metre));
            const auto ils = nav.ils.find(std::string(a.record.icao.view().substr(0, trimmed(a.record.icao).size())) +
                                          ' ' + std::string(e.number));
            if (ils != nav.ils.end()) {
                r.ils_ident = ils->second.ident;
                r.ils_freq = static_cast<float>(ils->second.freq_mhz);
                r.front_course = static_cast<float>(ils->second.course);
            } else {
                r.ils_ident = no_ils_ident;
            }
            a.runways.push_back(r);
        }
    });
    finish();
    // One airport per ident (the first), in ident order.
    std::stable_sort(out.begin(), out.end(), [](const Airport& x, const Airport& y) {
        return text_less(x.record.icao, y.record.icao);
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Airport& x, const Airport& y) { return x.record.icao == y.record.icao; }),
              out.end());
    return out;
}

std::vector<AirwayFileRecord> read_airways(std::string_view text) {
    struct Segment {
        AwyNode a, b;
    };
    std::map<std::string, std::vector<Segment>> by_name;
    for_each_line(text, [&](const std::vector<std::string_view>& f, std::string_view) {
        if (f.size() < 10) return;
        const double lat1 = num(f[1]), lon1 = num(f[2]), lat2 = num(f[4]), lon2 = num(f[5]);
        if (!std::isfinite(lat1 + lon1 + lat2 + lon2) || !is_ident(f[0], 5) || !is_ident(f[3], 5)) return;
        std::string_view names = f[9];
        while (!names.empty()) {
            const auto dash = names.find('-');
            const std::string_view n = names.substr(0, dash);
            names = dash == std::string_view::npos ? std::string_view{} : names.substr(dash + 1);
            if (n.empty() || n.size() > 8) continue;
            by_name[std::string(n)].push_back({{std::string(f[0]), lat1, lon1}, {std::string(f[3]), lat2, lon2}});
        }
    });
    std::vector<AirwayFileRecord> out;
    for (const auto& [name, segments] : by_name) {
        std::vector<AwyNode> nodes;
        std::map<std::tuple<std::string, long, long>, int> node_id;
        auto id_of = [&](const AwyNode& n) {
            const auto key = std::make_tuple(n.ident, std::lround(n.lat * 1e4), std::lround(n.lon * 1e4));
            const auto [it, added] = node_id.try_emplace(key, static_cast<int>(nodes.size()));
            if (added) nodes.push_back(n);
            return it->second;
        };
        std::vector<std::pair<int, int>> edges;
        std::map<std::pair<int, int>, bool> seen;
        for (const auto& s : segments) {
            int a = id_of(s.a), b = id_of(s.b);
            if (a == b || !seen.try_emplace(std::minmax(a, b), true).second) continue;
            edges.emplace_back(a, b);
        }
        if (!edges.empty()) chain_airway(name, nodes, edges, out);
    }
    return out;
}

VSpeedTables takeoff_tables() {
    VSpeedTables t;
    // Region by density altitude: A below 1000 ft, then one letter for each
    // further 2000 ft, F from 9000 ft. Rows are the airport elevation in
    // thousands of feet, columns the temperature in steps of 5 degrees C.
    for (int row = 0; row < VSpeedTables::rows; ++row) {
        for (int col = 0; col < VSpeedTables::columns; ++col) {
            const double elevation = row * 1000.0 + 500.0;
            const double temperature = col * 5.0 + 2.5;
            const double isa = 15.0 - 1.98 * elevation / 1000.0;
            const double density_altitude = elevation + 120.0 * (temperature - isa);
            const int region = std::clamp(static_cast<int>(std::floor((density_altitude + 1000.0) / 2000.0)), 0, 5);
            t.region_table[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = static_cast<std::int16_t>(region);
        }
    }
    // Weight columns 0 (heaviest band) to 6; every twin-turboprop weight
    // falls in the lightest bands, so the heavy bands repeat the speeds at
    // maximum takeoff weight. V2 follows the square root of weight from
    // 118 kt at 22,800 kg, never below 1.1 x the minimum control speed in
    // the air (about 104 kt); VR is V2 - 4, V1 is VR - 2 (at least 95 kt),
    // the fourth value the final takeoff speed V2 + 20. Thinner air raises
    // V2 by 1 kt a region.
    const double column_weight_kg[VSpeedTables::weight_columns] = {22800, 22800, 22800, 22800, 22800, 22800, 18600};
    for (int region = 0; region < VSpeedTables::regions; ++region) {
        for (int col = 0; col < VSpeedTables::weight_columns; ++col) {
            const double v2 = std::max(104.0, 118.0 * std::sqrt(column_weight_kg[col] / 22800.0)) + region;
            const double vr = v2 - 4.0;
            const double v1 = std::max(95.0, vr - 2.0);
            auto& cell = t.speed_table[static_cast<std::size_t>(region)][static_cast<std::size_t>(col)];
            cell = {static_cast<std::int16_t>(std::lround(v1)), static_cast<std::int16_t>(std::lround(vr)),
                    static_cast<std::int16_t>(std::lround(v2)), static_cast<std::int16_t>(std::lround(v2 + 20.0))};
        }
    }
    return t;
}

}  // namespace navdb
