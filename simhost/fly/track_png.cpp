/*
 * Draws one flight as a PNG: a map of the route and the flown track on top, altitude against time
 * below it and, when an ApproachPicture is passed, a strip of the final approach at the bottom. A
 * single Projection, fitted to the route and samples together, places everything on the map, while
 * each strip turns its own units into pixels with a local `at`. Layers are painted back to front,
 * so whatever is drawn later covers what lies under it. The start of the final approach is found
 * by one function, used both to scale the approach strip and to draw its curve, so the two agree
 * on which samples count.
 */
#include "simhost/fly/track_png.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>

#include "simhost/fly/geo.h"

namespace fly {

namespace {

// In pixels. The picture is 1200 wide and 860 + 240 = 1100 high, or 1360 with the approach strip;
// less the margins, both strips are 1100 wide.
constexpr int kWidth = 1200, kMapHeight = 860, kProfileHeight = 240, kApproachHeight = 260, kMargin = 50;
constexpr double kApproachNm = 15;       // the approach strip's reach
constexpr double kApproachTopFt = 5000;    // the approach strip's least height
constexpr double kApproachMostFt = 12000;  // and most
constexpr double kDotDeg = 0.7 * 45.0 / 127.0;  // a dot of the glide-slope scale

// A leg as flown, along the great circle between its points (a straight
// chord on the map lies miles beside it far north on a long leg): a place
// every mile or so, its ends among them.
constexpr double kLegPieceNm = 1;
// A leg of 2.3 NM is cut into 3 pieces and gives 4 places. A leg of no length still gives one
// piece, its two ends alike, and beyond 2000 NM the pieces grow longer than a mile instead of more
// numerous.
std::vector<geo::LatLon> leg_places(const RoutePoint& a, const RoutePoint& b) {
    const double nm = geo::distance_nm(a.lat, a.lon, b.lat, b.lon);
    const int pieces = std::clamp(static_cast<int>(std::ceil(nm / kLegPieceNm)), 1, 2000);
    std::vector<geo::LatLon> places;
    for (int i = 0; i <= pieces; ++i) places.push_back(geo::along_great_circle(a.lat, a.lon, b.lat, b.lon, static_cast<double>(i) / pieces));
    return places;
}

// A flat map with (lat0, lon0) at pixel (cx, cy) and `k` pixels to a degree of latitude. Longitude
// is shrunk by one cosine for the whole map, so shapes are truest near lat0. Latitude is
// subtracted because pixel rows count downwards.
struct Projection {
    double lat0 = 0, lon0 = 0, k = 1, cos_lat = 1;
    double cx = 0, cy = 0;
    QPointF operator()(double lat, double lon) const {
        return {cx + geo::lon_diff_deg(lon0, lon) * cos_lat * k, cy - (lat - lat0) * k};
    }
};

Projection fit(const std::vector<Sample>& samples, const Route& route) {
    // Longitudes east of the first place, the short way round: a flight
    // across 180 spans the few degrees it flies, not the rest of the earth.
    double lo_lat = 90, hi_lat = -90, lo_lon = 180, hi_lon = -180;
    // Set by the first place added, and all longitudes are then measured from it: with 179 as the
    // reference, -179 counts as 2 degrees east.
    std::optional<double> ref;
    auto add = [&](double lat, double lon) {
        if (!ref) ref = lon;
        const double east = geo::lon_diff_deg(*ref, lon);
        lo_lat = std::min(lo_lat, lat), hi_lat = std::max(hi_lat, lat);
        lo_lon = std::min(lo_lon, east), hi_lon = std::max(hi_lon, east);
    };
    for (const auto& p : route.points) add(p.lat, p.lon);
    // A great circle can bulge past the box around its two ends, so the places between them are
    // measured too; otherwise a long leg could run off the map.
    for (std::size_t i = 1; i < route.points.size(); ++i)
        for (const geo::LatLon& p : leg_places(route.points[i - 1], route.points[i])) add(p.lat, p.lon);
    for (const auto& s : samples) add(s.lat, s.lon);
    if (lo_lat > hi_lat) add(0, 0);
    Projection p;
    // The middle may pass 180 and is brought back into range: reference 179 with places from 0 to
    // 4 degrees east gives 181, which becomes -179.
    p.lat0 = (lo_lat + hi_lat) / 2, p.lon0 = std::remainder(*ref + (lo_lon + hi_lon) / 2, 360.0);
    p.cos_lat = std::cos(p.lat0 * geo::kRad);
    // The floor of 0.05 degrees (3 NM) keeps a flight that hardly moves from dividing by zero or
    // being magnified without bound.
    const double w = std::max((hi_lon - lo_lon) * p.cos_lat, 0.05), h = std::max(hi_lat - lo_lat, 0.05);
    // Room for the title and legend above, for labels pushed down below.
    p.k = std::min((kWidth - 2.0 * kMargin) / w, (kMapHeight - 2.0 * kMargin - 30 - 60) / h);
    // The middle of the drawing sits at y = 415, 15 px above the middle of the map area, since 60
    // px are kept free below and only 30 above.
    p.cx = kWidth / 2.0, p.cy = (kMapHeight + 30 - 60) / 2.0;
    return p;
}

// Uses the same places that `fit` measured, so a drawn leg stays inside the fitted area.
QPolygonF great_circle_leg(const Projection& proj, const RoutePoint& a, const RoutePoint& b) {
    QPolygonF line;
    for (const geo::LatLon& p : leg_places(a, b)) line << proj(p.lat, p.lon);
    return line;
}

// A marked point with its label left of it (the route's labels are on the
// right), `row` lines down.
void mark(QPainter& g, QPointF at, QColor c, const QString& label, int row) {
    g.setPen(QPen(c, 2));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(at, 7, 7);
    g.drawLine(at + QPointF(-10, 0), at + QPointF(10, 0));
    g.drawLine(at + QPointF(0, -10), at + QPointF(0, 10));
    const double w = g.fontMetrics().horizontalAdvance(label);
    // Each row is 16 px, so two marks on the same spot with rows 0 and 1 keep their labels apart.
    // Row 0 is centred on the point's height.
    const QRectF box(label_left(at.x(), w, 16, false, kWidth), at.y() - 8 + row * 16, w + 2, 16);
    g.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);
}

// The path crosses the threshold 50 ft up.
double path_ft(double nm, double angle) { return 50 + nm * 6076.12 * std::tan(angle * geo::kRad); }

}  // namespace

// Gives the index of the first sample of the final approach, or samples.size() when the last
// sample is not on one, which makes the callers' loops run zero times.
std::size_t final_approach_start(const std::vector<Sample>& samples) {
    // Back from the end while the aircraft was coming nearer the threshold:
    // a turn out and back (a route past the runway to a point beyond it)
    // ends the final approach there as much as leaving the strip's reach.
    constexpr double kOutboundNm = 0.2;
    std::size_t start = samples.size();
    double farthest = 0;
    // The test comes before the decrement, so the unsigned index reaches 0 without wrapping and an
    // empty list is never read.
    for (std::size_t i = samples.size(); i-- > 0;) {
        const Sample& s = samples[i];
        // Going back through 0, 5 and 8 NM, a sample at 7.7 NM is under 8 - 0.2 and stops the
        // walk, leaving the start at 8 NM. A wobble of less than 0.2 NM is let through.
        if (s.approach_phase < 0 || s.threshold_nm > kApproachNm || s.threshold_nm < farthest - kOutboundNm) break;
        farthest = std::max(farthest, s.threshold_nm);
        start = i;
    }
    return start;
}

// The wanted side wins if the label fits there, and also if it fits on neither side. For a picture
// 1200 wide, a point at 1150, gap 9 and width 60, the right side would end at 1219, past 1198, so
// the label goes left, at 1081.
double label_left(double point_x, double width, double gap, bool right, double picture_width) {
    constexpr double kEdge = 2;
    const double on_right = point_x + gap, on_left = point_x - gap - width;
    if (right) return on_right + width <= picture_width - kEdge || on_left < kEdge ? on_right : on_left;
    return on_left >= kEdge || on_right + width > picture_width - kEdge ? on_left : on_right;
}

// The leading space lets the result be appended straight to the point's ident; a restriction
// outside 1 to 4 adds nothing.
std::string restriction_label(const RoutePoint& p) {
    const auto ft = [](double v) { return std::to_string(std::lround(v)); };
    switch (p.restriction) {
        case 1: return " " + ft(p.alt1) + "A";
        case 2: return " " + ft(p.alt1) + "B";
        case 3: return " " + ft(p.alt1);
        // The two altitudes may come in either order: 12000 and 10000 give " 10000A 12000B".
        case 4: return " " + ft(std::min(p.alt1, p.alt2)) + "A " + ft(std::max(p.alt1, p.alt2)) + "B";
        default: return "";
    }
}

double approach_strip_top_ft(const std::vector<Sample>& samples, double glide_angle) {
    // Room for the upper dot line at the far end: with a 3 degree path it is about 5222 ft up at
    // 15 NM, which the rounding below turns into 6000.
    double top = std::max(kApproachTopFt, path_ft(kApproachNm, glide_angle + kDotDeg));
    for (std::size_t i = final_approach_start(samples); i < samples.size(); ++i)
        top = std::max(top, samples[i].above_threshold_ft);
    // The result lies between 5000 and 12000 ft in whole thousands, so it can be divided by and
    // the grid's last line falls on the frame.
    return std::ceil(std::min(top, kApproachMostFt) / 1000.0) * 1000.0;
}

namespace {

// The final approach: height above the threshold against the distance to
// it, the glide path with a dot either side, the decision height.
void approach_strip(QPainter& g, const QRectF& strip, const std::vector<Sample>& samples, const ApproachPicture& a) {
    g.setPen(QPen(QColor(160, 160, 160), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(strip);
    const double top = approach_strip_top_ft(samples, a.glide_angle);
    // The threshold is at the right edge and distance grows leftwards. Values out of range are
    // clamped, so a flight above `top` runs along the frame instead of over the map.
    const auto at = [&](double nm, double ft) {
        return QPointF(strip.right() - std::clamp(nm, 0.0, kApproachNm) / kApproachNm * strip.width(),
                       strip.bottom() - std::clamp(ft, 0.0, top) / top * strip.height());
    };
    g.setPen(QColor(90, 90, 90));
    for (double ft = 0; ft <= top; ft += 1000) {
        g.drawText(QPointF(4, at(0, ft).y() + 4), QString("%1").arg(ft, 0, 'f', 0));
        g.setPen(QPen(QColor(220, 220, 220), 1));
        g.drawLine(at(kApproachNm, ft), at(0, ft));
        g.setPen(QColor(90, 90, 90));
    }
    for (double nm = 0; nm <= kApproachNm; nm += 1)
        g.drawText(QPointF(at(nm, 0).x() - 8, strip.bottom() + 16), QString("%1").arg(nm, 0, 'f', 0));
    // All three glide lines meet 50 ft above the threshold, because the angle has no effect at
    // distance 0.
    for (const double off : {-kDotDeg, kDotDeg}) {
        g.setPen(QPen(QColor(20, 150, 40), 1, Qt::DashLine));
        g.drawLine(at(0, path_ft(0, a.glide_angle + off)), at(kApproachNm, path_ft(kApproachNm, a.glide_angle + off)));
    }
    g.setPen(QPen(QColor(20, 150, 40), 2));
    g.drawLine(at(0, path_ft(0, a.glide_angle)), at(kApproachNm, path_ft(kApproachNm, a.glide_angle)));
    g.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    g.drawLine(at(kApproachNm, 200), at(0, 200));
    g.drawText(at(kApproachNm, 200) + QPointF(6, -4), "DH 200 ft");
    QPainterPath flown;
    // A fresh QPainterPath stands at (0, 0), so starting with lineTo would draw a line from the
    // picture's corner.
    bool started = false;
    for (std::size_t i = final_approach_start(samples); i < samples.size(); ++i) {
        const QPointF p = at(samples[i].threshold_nm, samples[i].above_threshold_ft);
        started ? flown.lineTo(p) : flown.moveTo(p);
        started = true;
    }
    g.setPen(QPen(QColor(20, 20, 20), 2));
    // Relies on the empty brush set at the top: drawPath also fills, and would shade the area
    // under the curve.
    g.drawPath(flown);
    g.setPen(QColor(30, 30, 30));
    g.drawText(QPointF(strip.left() + 6, strip.top() + 14),
               QString::fromStdString(a.label) + QString(": height above the threshold (ft) against the distance to it (NM); "
                                                         "glide path %1\u00B0, a dot either side").arg(a.glide_angle, 0, 'f', 1));
}

}  // namespace

// Returns whether the image was saved. A null `approach` leaves out the strip and the localiser,
// and a `descent_start` outside the samples leaves out its marks. Drawing text with Qt needs a
// QGuiApplication to exist.
bool write_track_png(const std::filesystem::path& file, const std::string& title, const std::vector<Sample>& samples,
                     const Route& route, int descent_start, const ApproachPicture* approach) {
    QImage img(kWidth, kMapHeight + kProfileHeight + (approach ? kApproachHeight : 0), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the background has to be filled before anything
    // is painted.
    img.fill(QColor(250, 249, 244));
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans", 9);
    g.setFont(font);
    const Projection proj = fit(samples, route);

    // Title and scale bar.
    g.setPen(QColor(30, 30, 30));
    QFont bold = font;
    bold.setPointSize(12);
    bold.setBold(true);
    g.setFont(bold);
    g.drawText(QRectF(kMargin, 10, kWidth - 2 * kMargin, 24), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(title));
    g.setFont(font);
    {
        // 60 NM make a degree of latitude and `k` is pixels to a degree, so at k = 600 the bar is
        // 100 px long.
        const double nm = 10, px = nm / 60.0 * proj.k;
        const QPointF a(kWidth - kMargin - px, 58);
        g.setPen(QPen(QColor(30, 30, 30), 2));
        g.drawLine(a, a + QPointF(px, 0));
        g.drawLine(a, a + QPointF(0, -5));
        g.drawLine(a + QPointF(px, 0), a + QPointF(px, -5));
        g.drawText(a + QPointF(0, -8), "10 NM");
    }

    // The route's legs and points.
    g.setPen(QPen(QColor(200, 0, 180), 2, Qt::DashLine));
    for (std::size_t i = 1; i < route.points.size(); ++i) g.drawPolyline(great_circle_leg(proj, route.points[i - 1], route.points[i]));
    // The flown path, coloured by altitude band: climb green, cruise blue, descent orange.
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const Sample& a = samples[i - 1];
        const Sample& b = samples[i];
        // The later sample of each pair sets the colour. Being on the ground comes first, then a
        // vertical speed beyond 300 ft/min either way; a climb of 250 ft/min is drawn as level.
        const QColor c = b.on_ground ? QColor(90, 90, 90)
                         : b.vs_fpm > 300 ? QColor(20, 150, 40)
                         : b.vs_fpm < -300 ? QColor(230, 120, 0)
                                           : QColor(20, 70, 200);
        g.setPen(QPen(c, 2.5));
        g.drawLine(proj(a.lat, a.lon), proj(b.lat, b.lon));
    }
    // Labels right of their points, moved down (with a leader line) where
    // they would cover one placed before.
    std::vector<QRectF> placed;
    for (const auto& p : route.points) {
        const QPointF at = proj(p.lat, p.lon);
        g.setPen(QPen(QColor(200, 0, 180), 1.5));
        g.setBrush(QColor(255, 255, 255));
        g.drawPolygon(QPolygonF({at + QPointF(0, -6), at + QPointF(6, 0), at + QPointF(0, 6), at + QPointF(-6, 0)}));
        QString label = QString::fromStdString(p.ident);
        label += QString::fromStdString(restriction_label(p));
        if (p.speed_kt > 0) label += QString(" %1kt").arg(p.speed_kt, 0, 'f', 0);
        QRectF box = g.fontMetrics().boundingRect(label).toRectF().translated(at + QPointF(9, -6));
        box.adjust(-1, -1, 1, 1);
        // Done after the padding is added, so the side is chosen with the full width of the box.
        box.moveLeft(label_left(at.x(), box.width(), 9, true, kWidth));
        // At most 12 steps of 14 px, 168 px in all; after that the label stays where it is, even
        // over another.
        for (int tries = 0; tries < 12; ++tries) {
            const bool clear = std::none_of(placed.begin(), placed.end(), [&](const QRectF& r) { return r.intersects(box); });
            if (clear) break;
            box.translate(0, 14);
        }
        placed.push_back(box);
        g.setPen(QColor(120, 0, 110));
        // A label still beside its point needs no leader. The line runs to whichever edge of the
        // box faces the point.
        if (box.top() > at.y() + 4)
            g.drawLine(at + QPointF(box.left() > at.x() ? 4 : -4, 4),
                       QPointF(box.left() > at.x() ? box.left() : box.right(), box.center().y()));
        g.drawText(box.bottomLeft() + QPointF(1, -4), label);
    }

    if (approach) {
        // The localiser's course, 15 NM out from the threshold.
        const double back = std::fmod(approach->course_true + 180.0, 360.0) * geo::kRad;
        // `back` points away from the runway: course 50 gives 230. The 15 NM are 0.25 degrees of
        // latitude, and the eastward part is divided by the cosine because degrees of longitude
        // are shorter there.
        const double out_lat = approach->threshold_lat + kApproachNm / 60.0 * std::cos(back);
        const double out_lon =
            approach->threshold_lon + kApproachNm / 60.0 * std::sin(back) / std::cos(approach->threshold_lat * geo::kRad);
        g.setPen(QPen(QColor(20, 150, 40), 2, Qt::DashDotLine));
        g.drawLine(proj(out_lat, out_lon), proj(approach->threshold_lat, approach->threshold_lon));
        const QString text =
            QString::fromStdString(approach->label) + QString(" %1\u00B0T").arg(approach->course_true, 0, 'f', 0);
        const QPointF out = proj(out_lat, out_lon);
        const double w = g.fontMetrics().horizontalAdvance(text);
        g.drawText(QPointF(label_left(out.x(), w, 4, false, kWidth), out.y() + 4), text);
    }
    if (route.has_tod) mark(g, proj(route.tod_lat, route.tod_lon), QColor(200, 0, 0), "T/D predicted", 0);
    if (descent_start >= 0 && descent_start < static_cast<int>(samples.size()))
        mark(g, proj(samples[descent_start].lat, samples[descent_start].lon), QColor(0, 0, 0), "descent began", 1);

    // Legend.
    const char* names[] = {"route", "ground", "climb", "level", "descent"};
    // In the same order as `names`, and repeating the colours used above for the route and the
    // track; change them together.
    const QColor colours[] = {QColor(200, 0, 180), QColor(90, 90, 90), QColor(20, 150, 40), QColor(20, 70, 200),
                              QColor(230, 120, 0)};
    for (int i = 0; i < 5; ++i) {
        const QPointF at(kMargin + i * 110, 50);
        g.setPen(QPen(colours[i], 3, i == 0 ? Qt::DashLine : Qt::SolidLine));
        g.drawLine(at, at + QPointF(30, 0));
        g.setPen(QColor(30, 30, 30));
        g.drawText(at + QPointF(36, 4), names[i]);
    }

    // Profile strip: altitude against time.
    const QRectF strip(kMargin, kMapHeight + 20, kWidth - 2 * kMargin, kProfileHeight - 50);
    g.setPen(QPen(QColor(160, 160, 160), 1));
    // The route's diamonds leave a white brush behind, which would fill the frame and the altitude
    // curve.
    g.setBrush(Qt::NoBrush);
    g.drawRect(strip);
    // The least values, 1000 ft and 1 s, keep the divisions in `at` from meeting zero when there
    // are no samples.
    double top = std::max(route.cruise_ft, 1000.0), t_end = samples.empty() ? 1 : std::max(samples.back().t, 1.0);
    for (const auto& s : samples) top = std::max(top, s.alt_ft);
    // Up to a whole 5000, the grid's step: 25200 becomes 30000, while 25000 stays and its peak
    // touches the frame.
    top = std::ceil(top / 5000) * 5000;
    const auto at = [&](double t, double alt) {
        return QPointF(strip.left() + t / t_end * strip.width(), strip.bottom() - std::max(alt, 0.0) / top * strip.height());
    };
    g.setPen(QColor(90, 90, 90));
    for (double a = 0; a <= top; a += 5000) {
        g.drawText(QPointF(4, at(0, a).y() + 4), QString("%1").arg(a, 0, 'f', 0));
        g.setPen(QPen(QColor(220, 220, 220), 1));
        g.drawLine(at(0, a), at(t_end, a));
        g.setPen(QColor(90, 90, 90));
    }
    // A tick every 10 minutes, with `m` turned back into the seconds that `at` takes.
    for (double m = 0; m <= t_end / 60; m += 10)
        g.drawText(QPointF(at(m * 60, 0).x() - 8, strip.bottom() + 16), QString("%1'").arg(m, 0, 'f', 0));
    if (route.cruise_ft > 0) {
        g.setPen(QPen(QColor(20, 70, 200), 1, Qt::DotLine));
        g.drawLine(at(0, route.cruise_ft), at(t_end, route.cruise_ft));
    }
    QPainterPath path;
    for (std::size_t i = 0; i < samples.size(); ++i)
        i == 0 ? path.moveTo(at(samples[i].t, samples[i].alt_ft)) : path.lineTo(at(samples[i].t, samples[i].alt_ft));
    g.setPen(QPen(QColor(20, 20, 20), 2));
    g.drawPath(path);
    if (descent_start >= 0 && descent_start < static_cast<int>(samples.size())) {
        const Sample& d = samples[descent_start];
        g.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
        g.drawLine(at(d.t, 0), at(d.t, top));
    }
    g.setPen(QColor(30, 30, 30));
    g.drawText(QPointF(strip.left() + 6, strip.top() + 14), "altitude (ft) against time (min)");
    if (approach)
        approach_strip(g, QRectF(kMargin, kMapHeight + kProfileHeight + 10, kWidth - 2 * kMargin, kApproachHeight - 40), samples,
                       *approach);
    // Painting has to be finished before the image is saved.
    g.end();
    // Does not create folders: a missing one makes the save fail and the function return false.
    return img.save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace fly
