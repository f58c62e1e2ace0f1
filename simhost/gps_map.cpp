#include "simhost/gps_map.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/panel/variables.h"
#include "sharedblocks/flight_plan.h"
#include "simhost/block_fields.h"
#include "simhost/host.h"
#include "simhost/map_labels.h"

namespace simhost {

namespace {

namespace pv = panel::var;
namespace fp = blocks::flight_plan;

constexpr double kLatUnit = 8.998430543236016e-06;   // degrees of variable 71
constexpr double kLonUnit = 1.2789763768842566e-12;  // degrees of variable 72
constexpr double kKnotsPerMs = 1.943844;
constexpr double kPi = 3.14159265358979;

float f32_at(const unsigned char* base, std::size_t offset) {
    float v;
    std::memcpy(&v, base + offset, 4);
    return v;
}

std::string degrees_minutes(double v, char plus, char minus, int width) {
    const char hemi = v < 0 ? minus : plus;
    // Rounded to the hundredth of a minute shown before it is split: minutes
    // that round up carry into the degrees (9.99999 is 10 00.00', not 9 60.00').
    const double hundredths = std::nearbyint(std::fabs(v) * 6000.0);
    const int deg = static_cast<int>(hundredths / 6000.0);
    const double min = (hundredths - deg * 6000.0) / 100.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%0*d\xC2\xB0%05.2f'", hemi, width, deg, min);
    return buf;
}

}  // namespace

GpsMap gps_map_of(Variables& vars, const AirportTable* airports) {
    GpsMap m;
    m.powered = vars.number(pv::kAvionicsMaster) != 0;
    m.lat = vars.number(pv::kLatitude) * kLatUnit;
    m.lon = vars.number(pv::kLongitude) * kLonUnit;
    if (m.lon > 180.0) m.lon -= 360.0;
    if (airports != nullptr)
        for (const Airport* a : airports->near(m.lat, m.lon, m.range_nm * 1.5)) {
            m.airports.push_back({a->icao, a->lat, a->lon});
            for (const Runway& r : a->runways) {
                const auto [lat2, lon2] = r.far_end();
                m.runways.push_back({r.lat, r.lon, lat2, lon2});
            }
        }
    m.track = std::fmod(std::fmod(vars.number(pv::kHeadingTrue), 360.0) + 360.0, 360.0);
    m.ground_speed = vars.number(pv::kGroundSpeed) * kKnotsPerMs;
    MappedBlock block;
    std::string error;
    if (!map_block(block, fp::kId, false, error)) return m;
    std::int32_t last = 0;
    std::memcpy(&last, block.base + fp::num_wpt.offset, 4);
    last = std::clamp<std::int32_t>(last, -1, static_cast<std::int32_t>(fp::kWptCount) - 1);
    for (std::int32_t i = 0; i <= last; ++i) {
        const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
        GpsPoint pt;
        pt.ident.assign(reinterpret_cast<const char*>(block.base + w.ident.offset),
                        ::strnlen(reinterpret_cast<const char*>(block.base + w.ident.offset), 8));
        pt.lat = f32_at(block.base, w.lat.offset);
        pt.lon = f32_at(block.base, w.lon.offset);
        if (std::isfinite(pt.lat) && std::isfinite(pt.lon) && (pt.lat != 0 || pt.lon != 0)) m.route.push_back(pt);
    }
    return m;
}

namespace {

// The map's place of a position: north up, the aircraft at the centre a
// little below the middle, the range from it to the top edge.
struct GpsProjection {
    QPointF centre;
    double px_per_nm, coslat, lat, lon;
    GpsProjection(const QRectF& area, const GpsMap& m)
        : centre(area.center().x(), area.y() + area.height() * 0.58),
          px_per_nm((centre.y() - area.y() - 24) / m.range_nm),
          coslat(std::cos(m.lat * kPi / 180.0)),
          lat(m.lat),
          lon(m.lon) {}
    QPointF operator()(double plat, double plon) const {
        double dlon = plon - lon;
        if (dlon > 180) dlon -= 360;
        if (dlon < -180) dlon += 360;
        return centre + QPointF(dlon * 60.0 * coslat * px_per_nm, -(plat - lat) * 60.0 * px_per_nm);
    }
};

QFont gps_font() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

// The close mark, as the panel's windows carry theirs: a grey key with a
// cross, white while the unit has power, dim on a dead one.
void gps_draw_close_mark(QPainter& p, const QRectF& area, bool powered) {
    const WindowSpot c = gps_close_mark(static_cast<int>(area.width()));
    const QRectF close(area.x() + c.x, area.y() + c.y, c.w, c.h);
    p.setPen(QPen(QColor(24, 26, 30), 1.5));
    p.setBrush(QColor(58, 66, 74));
    p.drawRoundedRect(close, 3, 3);
    p.setPen(QPen(powered ? QColor(236, 236, 230) : QColor(86, 88, 90), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(close.topLeft() + QPointF(7, 4), close.bottomRight() - QPointF(7, 4));
    p.drawLine(close.topRight() + QPointF(-7, 4), close.bottomLeft() + QPointF(7, -4));
}

}  // namespace

std::vector<GpsLabel> gps_labels(const QRectF& area, const GpsMap& m) {
    const GpsProjection at(area, m);
    const QFontMetricsF metrics(gps_font());
    std::vector<GpsLabel> names;
    std::vector<MapLabel> wanted;
    // Kept free: the data strips, the north arrow, the aircraft and every
    // point's mark.
    std::vector<QRectF> kept = {QRectF(area.x(), area.y(), area.width(), 20),
                                QRectF(area.x(), area.bottom() - 20, area.width(), 20),
                                QRectF(area.right() - 28, area.y() + 20, 24, 36),
                                QRectF(at.centre.x() - 12, at.centre.y() - 12, 24, 24)};
    const auto want = [&](const std::string& text, QPointF point, bool route) {
        names.push_back({text, {}, route});
        wanted.push_back({point, QSizeF(metrics.horizontalAdvance(QString::fromStdString(text)) + 2, metrics.height())});
        const double mark = route ? 5 : 2;
        kept.push_back(QRectF(point.x() - mark, point.y() - mark, 2 * mark, 2 * mark));
    };
    for (const GpsPoint& pt : m.route) want(pt.ident, at(pt.lat, pt.lon), true);
    std::vector<const GpsPoint*> airports;
    for (const GpsPoint& a : m.airports) airports.push_back(&a);
    std::stable_sort(airports.begin(), airports.end(), [&](const GpsPoint* a, const GpsPoint* b) {
        const QPointF da = at(a->lat, a->lon) - at.centre, db = at(b->lat, b->lon) - at.centre;
        return QPointF::dotProduct(da, da) < QPointF::dotProduct(db, db);
    });
    for (const GpsPoint* a : airports) want(a->ident, at(a->lat, a->lon), false);
    const auto boxes = place_map_labels(wanted, area, kept);
    std::vector<GpsLabel> placed;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (boxes[i]) placed.push_back({names[i].text, *boxes[i], names[i].route});
    return placed;
}

void draw_gps_map(QPainter& p, const QRectF& area, const GpsMap& m) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!m.powered) {
        // A dead unit: its screen black, nothing lit.
        p.fillRect(area, Qt::black);
        gps_draw_close_mark(p, area, false);
        p.restore();
        return;
    }
    p.fillRect(area, QColor(10, 16, 28));
    p.setClipRect(area);
    const GpsProjection at(area, m);
    const QPointF centre = at.centre;
    const double px_per_nm = at.px_per_nm;

    // Range rings at half and full range.
    p.setFont(gps_font());
    p.setPen(QPen(QColor(70, 90, 120), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (double r : {0.5, 1.0}) p.drawEllipse(centre, m.range_nm * r * px_per_nm, m.range_nm * r * px_per_nm);

    // The airports: their runways grey, their idents cyan beside them.
    p.setPen(QPen(QColor(170, 175, 185), 4, Qt::SolidLine, Qt::FlatCap));
    for (const GpsRunway& r : m.runways) p.drawLine(at(r.lat1, r.lon1), at(r.lat2, r.lon2));

    // The route: magenta legs, each point a diamond with its name.
    if (!m.route.empty()) {
        QPainterPath legs;
        legs.moveTo(at(m.route[0].lat, m.route[0].lon));
        for (std::size_t i = 1; i < m.route.size(); ++i) legs.lineTo(at(m.route[i].lat, m.route[i].lon));
        p.setPen(QPen(QColor(230, 60, 220), 2));
        p.drawPath(legs);
        for (const GpsPoint& pt : m.route) {
            const QPointF q = at(pt.lat, pt.lon);
            QPainterPath diamond;
            diamond.moveTo(q + QPointF(0, -5));
            diamond.lineTo(q + QPointF(5, 0));
            diamond.lineTo(q + QPointF(0, 5));
            diamond.lineTo(q + QPointF(-5, 0));
            diamond.closeSubpath();
            p.setPen(QPen(Qt::white, 1.2));
            p.setBrush(QColor(10, 16, 28));
            p.drawPath(diamond);
        }
    }

    // The names, each clear of the others: airports cyan, route points white.
    for (const GpsLabel& l : gps_labels(area, m)) {
        p.setPen(l.route ? QColor(Qt::white) : QColor(90, 210, 230));
        p.drawText(l.box, Qt::AlignCenter, QString::fromStdString(l.text));
    }

    // The aircraft, pointing along its track.
    p.save();
    p.translate(centre);
    p.rotate(m.track);
    QPainterPath plane;
    plane.moveTo(0, -11);
    plane.lineTo(7, 8);
    plane.lineTo(0, 4);
    plane.lineTo(-7, 8);
    plane.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(plane);
    p.setPen(QPen(QColor(255, 255, 255, 140), 1, Qt::DashLine));
    p.drawLine(QPointF(0, -12), QPointF(0, -m.range_nm * px_per_nm));
    p.restore();

    // The data strips: track and speed above, position and range below.
    p.setClipping(false);
    const QRectF top(area.x(), area.y(), area.width(), 20), bottom(area.x(), area.bottom() - 20, area.width(), 20);
    p.fillRect(top, QColor(0, 0, 0, 200));
    p.fillRect(bottom, QColor(0, 0, 0, 200));
    p.setPen(QColor(120, 230, 120));
    char buf[64];
    std::snprintf(buf, sizeof buf, "TRK %03.0f\xC2\xB0T", std::round(m.track) >= 360 ? 0.0 : std::round(m.track));
    p.drawText(top.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(buf));
    std::snprintf(buf, sizeof buf, "GS %3.0f KT", std::max(0.0, m.ground_speed));
    p.drawText(top.adjusted(0, 0, -34, 0), Qt::AlignVCenter | Qt::AlignRight, QString::fromUtf8(buf));
    gps_draw_close_mark(p, area, true);
    p.setPen(QColor(120, 230, 120));
    p.setPen(Qt::white);
    p.drawText(top, Qt::AlignCenter, QStringLiteral("GPS"));
    const std::string pos = degrees_minutes(m.lat, 'N', 'S', 2) + "  " + degrees_minutes(m.lon, 'E', 'W', 3);
    p.drawText(bottom.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(pos.c_str()));
    std::snprintf(buf, sizeof buf, "%.0f NM", m.range_nm);
    p.drawText(bottom.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight, QString::fromUtf8(buf));
    // North arrow.
    const QPointF n(area.right() - 18, area.y() + 36);
    QPainterPath arrow;
    arrow.moveTo(n + QPointF(0, -8));
    arrow.lineTo(n + QPointF(5, 6));
    arrow.lineTo(n + QPointF(-5, 6));
    arrow.closeSubpath();
    p.fillPath(arrow, Qt::white);
    p.drawText(QRectF(n.x() - 8, n.y() + 6, 16, 14), Qt::AlignCenter, QStringLiteral("N"));
    p.restore();
}

}  // namespace simhost
