#include "simhost/panel_view.h"

#include "simhost/help_texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#include "platform/gfx/font_map.h"
#include "platform/gfx/gui_app.h"
#include "platform/panel/variables.h"
#include "simhost/gps_map.h"

namespace simhost {

namespace {

constexpr int kDotsPerMeter96 = 3780;  // 96 dots per inch

QColor from_colorref(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::uint32_t picture_flags(const EvaluatedElement& rec) {
    std::uint32_t f = 0;
    if (rec.transparent) f |= gfx::picture_transparent;
    if (rec.bright) f |= gfx::picture_bright;
    if (rec.bilinear) f |= gfx::picture_bilinear;
    return f;
}

int view_design_width(const panel::GAUGEHDR& g) { return g.size_x_mm > 0 ? static_cast<int>(std::min<std::uint32_t>(g.size_x_mm, 1u << 20)) : 100; }

// Offsets and angles as drawn: the module's scales can make any double of
// a finite value; beyond a million pixels nothing shows anyway.
double sane(double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0; }

constexpr std::array<CursorLook, 8> kCursorLooks = {
    CursorLook::arrow,       CursorLook::up_arrow, CursorLook::down_arrow, CursorLook::left_arrow,
    CursorLook::right_arrow, CursorLook::hand,     CursorLook::crosshair,  CursorLook::grab,
};

}  // namespace

CursorLook cursor_look(std::int32_t cursor) {
    if (cursor < 0 || cursor >= static_cast<std::int32_t>(kCursorLooks.size())) return CursorLook::arrow;
    return kCursorLooks[static_cast<std::size_t>(cursor)];
}

PanelView::PanelView(Host& host, PanelConfig config, PanelPictures& pictures)
    : host_(host), config_(std::move(config)), pictures_(pictures) {}

// The placements as the host makes them: the width from the line or the
// gauge's design width, the height from the line or the background picture
// at the width's scale.
void PanelView::layout() {
    const void* table = host_.module().linkage();
    if (laid_out_ && table == laid_out_for_) return;
    laid_out_ = true;
    laid_out_for_ = table;
    windows_.clear();
    for (const PanelWindowConfig& wc : config_.windows) {
        WindowView w;
        w.ident = wc.ident;
        w.title = wc.title;
        w.width = std::clamp(wc.width, 1, 8192);
        w.height = std::clamp(wc.height, 1, 8192);
        for (const GaugePlacement& gp : wc.gauges) {
            panel::GAUGEHDR* g = host_.gauge(gp.gauge);
            if (!g) continue;
            PlacementView p;
            p.gauge = g;
            p.x = gp.x;
            p.y = gp.y;
            const int design_w = view_design_width(*g);
            p.width = gp.w > 0 ? gp.w : design_w;
            p.scale_x = static_cast<double>(p.width) / design_w;
            p.scale_y = p.scale_x;
            std::optional<std::pair<int, int>> picture;
            if (g->elements_list && g->elements_list[0]) picture = pictures_.size(g->elements_list[0]->resource_id);
            if (picture && picture->first * p.scale_x > p.width)  // as the host widens it
                p.width = static_cast<int>(std::lround(picture->first * p.scale_x));
            if (gp.h > 0)
                p.height = gp.h;
            else if (picture && picture->second > 0)
                p.height = static_cast<int>(std::lround(picture->second * p.scale_x));
            if (p.height > 0 && picture && picture->second > 0) p.scale_y = static_cast<double>(p.height) / picture->second;
            w.placements.push_back(p);
        }
        windows_.push_back(std::move(w));
    }
}

const std::vector<WindowView>& PanelView::windows() {
    layout();
    for (WindowView& w : windows_) w.open = host_.window_open(w.ident).value_or(false);
    return windows_;
}

const WindowView* PanelView::window(std::uint32_t ident) {
    for (const WindowView& w : windows())
        if (w.ident == ident) return &w;
    return nullptr;
}

void PanelView::take_surfaces() {
    if (host_.frame_count() == taken_frame_) return;
    taken_frame_ = host_.frame_count();
    // Only the gauges of open windows ran the frame; the records of the
    // others are older.
    std::vector<const panel::GAUGEHDR*> done;
    for (const WindowView& w : windows()) {
        if (!w.open) continue;
        for (const PlacementView& pl : w.placements) {
            if (std::find(done.begin(), done.end(), pl.gauge) != done.end()) continue;
            done.push_back(pl.gauge);
            const auto* frame = host_.elements().last(pl.gauge);
            if (!frame) continue;
            for (const EvaluatedElement& rec : *frame) {
                if (!rec.surface || !rec.surface_updated || !rec.element || !rec.element->image_data.dc) continue;
                const auto* surface = static_cast<const gfx::ElementSurface*>(rec.element->image_data.dc);
                Shown& s = shown_[rec.element];
                s.surface = surface;
                s.picture = rec.transparent ? gfx::key_out_black(surface->image) : surface->image.copy();
            }
        }
    }
}

QImage PanelView::render(std::uint32_t ident) {
    night_ = std::clamp(host_.night(), 0.0, 1.0);
    panel_lights_ = host_.variables().number(panel::var::kPanelLights) != 0;
    gfx::ensure_gui_app();
    take_surfaces();
    const WindowView* w = window(ident);
    if (!w) return {};
    QImage img(w->width, w->height, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(kDotsPerMeter96);
    img.setDotsPerMeterY(kDotsPerMeter96);
    QPainter p(&img);
    // Filled by the painter: QImage::fill hands a picture this size to a
    // thread pool, which costs more than the fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(img.rect(), Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const PlacementView& pl : w->placements) draw_placement(p, pl);
    // The simulator's own GPS has no gauge: the stand-in draws its map.
    if (ident == kGpsWindow) draw_gps_map(p, QRectF(img.rect()), gps_map_of(host_.variables(), host_.airports()));
    return img;
}

void PanelView::draw_placement(QPainter& p, const PlacementView& pl) {
    const auto* frame = host_.elements().last(pl.gauge);
    if (!frame) return;  // no frame has evaluated it yet
    p.save();
    p.translate(pl.x, pl.y);
    p.setClipRect(QRect(0, 0, pl.width, pl.height > 0 ? pl.height : 1 << 14));
    p.scale(pl.scale_x, pl.scale_y);
    for (const EvaluatedElement& rec : *frame)
        if (rec.visible) draw_element(p, rec);
    p.restore();
}

void PanelView::draw_element(QPainter& p, const EvaluatedElement& rec) {
    if (rec.kind == panel::kElementString) return draw_string(p, rec);
    if (rec.surface) return draw_surface(p, rec);
    const QImage* picture = pictures_.find(rec.resource_id, rec.transparent);
    if (!picture) return;
    const QPointF at(rec.position.x, rec.position.y);
    const std::uint32_t flags = picture_flags(rec);
    switch (rec.kind) {
        case panel::kElementNeedle: {
            // Needle pictures point right from their centre; 0 degrees is up.
            QPointF centre(0, picture->height() / 2.0);
            if (!pictures_.stand_in(rec.resource_id)) {
                const auto* n = panel::as<panel::ElementNeedle>(rec.element);
                centre = QPointF(n->reference.x, n->reference.y);
            }
            gfx::draw_needle(p, *picture, at, centre, std::fmod(sane(rec.needle_degrees), 360.0) - 90.0, flags, night_, panel_lights_);
            break;
        }
        case panel::kElementSlider:
            gfx::draw_picture(p, *picture, at + QPointF(sane(rec.offset_x), sane(rec.offset_y)), flags, night_, panel_lights_);
            break;
        case panel::kElementMoving:
            draw_moving(p, rec, *picture);
            break;
        case panel::kElementSprite:
            draw_sprite(p, rec, *picture);
            break;
        default:  // static pictures and icons (the record holds the icon's picture id)
            gfx::draw_picture(p, *picture, at, flags, night_, panel_lights_);
            break;
    }
}

// A moving image: along an axis with a range the strip slides behind a
// window one cell high (wide), cell by cell from the minimum at the top
// (left) to the maximum at the bottom (right); along an axis without one the
// picture moves by the offset.
void PanelView::draw_moving(QPainter& p, const EvaluatedElement& rec, const QImage& picture) {
    const auto* m = panel::as<panel::ElementMoving>(rec.element);
    const bool range_x = m->max_x > m->min_x, range_y = m->max_y > m->min_y;
    const double pw = picture.width(), ph = picture.height();
    const double cell_w = range_x ? pw / drum_cells(m->min_x, m->max_x) : pw;
    const double cell_h = range_y ? ph / drum_cells(m->min_y, m->max_y) : ph;
    const double dx = range_x ? -sane(rec.fraction_x) * (pw - cell_w) : sane(rec.offset_x);
    const double dy = range_y ? -sane(rec.fraction_y) * (ph - cell_h) : sane(rec.offset_y);
    p.save();
    const QPointF at(rec.position.x, rec.position.y);
    if (range_x || range_y)
        p.setClipRect(QRectF(at.x() + (range_x ? 0 : dx), at.y() + (range_y ? 0 : dy), cell_w, cell_h), Qt::IntersectClip);
    gfx::draw_picture(p, picture, at + QPointF(dx, dy), picture_flags(rec), night_, panel_lights_);
    p.restore();
}

// A sprite: the offsets and the angle move the texture under a window that
// stays put (the picture's own rectangle at the element's position), so what
// shows moves against them: a positive offset brings the texture's lower
// (right) part into view, and a positive angle turns the picture seen
// counterclockwise about its texture centre.  A compass card turned by the
// heading so reads the heading at the top, and an attitude ball turned by
// minus the bank and moved by the pitch (nose down positive) leans and
// climbs as the horizon outside does.  A texture centre of 0,0 (not set) and
// every stand-in turn about the picture's middle.
void PanelView::draw_sprite(QPainter& p, const EvaluatedElement& rec, const QImage& picture) {
    const auto* s = panel::as<panel::ElementSprite>(rec.element);
    QPointF centre(s->texture_center.x, s->texture_center.y);
    if (pictures_.stand_in(rec.resource_id) || (centre.isNull() && picture.width() > 0))
        centre = QPointF(picture.width() / 2.0, picture.height() / 2.0);
    const QPointF at(rec.position.x, rec.position.y);
    p.save();
    p.setClipRect(QRectF(at, QSizeF(picture.width(), picture.height())), Qt::IntersectClip);
    p.translate(at + centre - QPointF(sane(rec.offset_x), sane(rec.offset_y)));
    const double sx = std::isfinite(s->texture_scale_x) && s->texture_scale_x > 0 ? std::min(s->texture_scale_x, 100.0) : 1.0;
    const double sy = std::isfinite(s->texture_scale_y) && s->texture_scale_y > 0 ? std::min(s->texture_scale_y, 100.0) : 1.0;
    p.scale(sx, sy);
    gfx::draw_needle(p, picture, QPointF(0, 0), centre, -std::fmod(sane(rec.angle_degrees), 360.0),
                     picture_flags(rec) | gfx::picture_bilinear, night_, panel_lights_);
    p.restore();
}

// A drawable surface shows the picture the module last handed over, over
// the element's picture area (the surface is in placement pixels).
void PanelView::draw_surface(QPainter& p, const EvaluatedElement& rec) {
    auto it = shown_.find(rec.element);
    if (it == shown_.end() || it->second.surface != rec.element->image_data.dc || it->second.picture.isNull()) return;
    const panel::GAUGEHDR* g = rec.element->gauge_header;
    const double ax = g && g->x_adjust > 0 ? g->x_adjust : 1.0;
    const double ay = g && g->y_adjust > 0 ? g->y_adjust : 1.0;
    const QImage& img = it->second.picture;
    const QRectF target(rec.position.x, rec.position.y, img.width() / ax, img.height() / ay);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!rec.bright && night_ > 0) {
        QImage dark = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter d(&dark);
        d.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        d.fillRect(dark.rect(), QColor(0, 0, 0, static_cast<int>(std::lround(std::clamp(night_, 0.0, 1.0) * 0.75 * 255))));
        d.end();
        p.drawImage(target, dark);
    } else {
        p.drawImage(target, img);
    }
    p.restore();
}

// A string: the text centred both ways in its box, in the mapped font sized
// to the box, over the back colour unless the element is transparent;
// highlighted characters are drawn in the highlight colour in place of the
// text colour (the radios' selected digits white among orange ones).
void PanelView::draw_string(QPainter& p, const EvaluatedElement& rec) {
    const auto* s = panel::as<panel::ElementString>(rec.element);
    const QString text = QString::fromLatin1(rec.text.data(), static_cast<qsizetype>(rec.text.size()));
    const char* family = s->font_name ? s->font_name : "Arial";
    const double box_h = s->height > 0 ? std::min(s->height, 1024) : 12.0;
    const int style = s->font_weight >= 600 ? gfx::style_bold : gfx::style_regular;
    // The font's em fills four fifths of the box height.
    const QFont font = gfx::make_font(family, box_h * 0.8 * 0.75, style, p.device()->logicalDpiY());
    const QFontMetricsF fm(font);
    const double text_w = fm.horizontalAdvance(text);
    const QRectF box(rec.position.x, rec.position.y, s->width > 0 ? std::min(s->width, 8192) : text_w, box_h);
    QColor fore = from_colorref(s->fg_color), back = from_colorref(s->bg_color), hilite = from_colorref(s->hilite_color);
    if (!rec.bright && night_ > 0) {
        const double k = 1.0 - std::clamp(night_, 0.0, 1.0) * 0.75;
        for (QColor* c : {&fore, &back, &hilite}) *c = QColor::fromRgbF(c->redF() * k, c->greenF() * k, c->blueF() * k);
    }
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    if (!rec.transparent) p.fillRect(box, back);
    p.setFont(font);
    const double x0 = box.x() + (box.width() - text_w) / 2.0;
    const double baseline = box.y() + (box.height() + fm.ascent() - fm.descent()) / 2.0;
    p.setPen(fore);
    p.drawText(QPointF(x0, baseline), text);
    for (const auto& [start, count] : rec.highlights) {
        if (start < 0 || count <= 0 || start >= text.size()) continue;
        const QString run = text.mid(start, count);
        const double rx = x0 + fm.horizontalAdvance(text.left(start));
        if (!rec.transparent) p.fillRect(QRectF(rx, box.y(), fm.horizontalAdvance(run), box.height()), back);
        p.setPen(hilite);
        p.drawText(QPointF(rx, baseline), run);
    }
    p.restore();
}

std::vector<std::filesystem::path> PanelView::save_screenshots(const std::filesystem::path& dir, std::string* error) {
    std::vector<std::filesystem::path> written;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (error) *error = "cannot make " + dir.string() + ": " + ec.message();
        return written;
    }
    for (const WindowView& w : windows()) {
        if (!w.open) continue;
        const std::filesystem::path file = dir / ("window-" + std::to_string(w.ident) + ".png");
        const QImage img = render(w.ident);
        if (!img.save(QString::fromStdString(file.string()), "PNG")) {
            if (error) *error = "cannot write " + file.string();
            continue;
        }
        written.push_back(file);
    }
    return written;
}

bool PanelView::press(std::uint32_t ident, int x, int y, std::uint32_t button) {
    release();
    const WindowView* w = window(ident);
    if (!w || !w->open) return false;
    if (ident == kGpsWindow && gps_close_mark(w->width).contains(x, y)) return host_.close_window(ident);
    for (auto it = w->placements.rbegin(); it != w->placements.rend(); ++it) {
        const PlacementView& pl = *it;
        if (!pl.contains(x, y) || !pl.gauge->gauge_name) continue;
        // Gauge pixels as the host maps them (by the gauge's first placement).
        const double ax = pl.gauge->x_adjust > 0 ? pl.gauge->x_adjust : 1.0;
        const double ay = pl.gauge->y_adjust > 0 ? pl.gauge->y_adjust : 1.0;
        if (host_.press(pl.gauge->gauge_name, (x - pl.x) / ax, (y - pl.y) / ay, button)) {
            pressed_ = pl;
            return true;
        }
    }
    return false;
}

void PanelView::move(int x, int y) {
    if (!pressed_ || !host_.held()) return;
    const double ax = pressed_->gauge->x_adjust > 0 ? pressed_->gauge->x_adjust : 1.0;
    const double ay = pressed_->gauge->y_adjust > 0 ? pressed_->gauge->y_adjust : 1.0;
    host_.move((x - pressed_->x) / ax, (y - pressed_->y) / ay);
}

void PanelView::release() {
    if (host_.held()) host_.release();
    pressed_.reset();
}

PointInfo PanelView::at(std::uint32_t ident, int x, int y) {
    PointInfo info;
    const WindowView* w = window(ident);
    if (!w || !w->open) return info;
    if (ident == kGpsWindow && gps_close_mark(w->width).contains(x, y)) {
        info.tooltip = "Close GPS";
        info.cursor = CursorLook::hand;
        return info;
    }
    for (auto it = w->placements.rbegin(); it != w->placements.rend(); ++it) {
        const PlacementView& pl = *it;
        if (!pl.contains(x, y) || !pl.gauge->gauge_name) continue;
        const double ax = pl.gauge->x_adjust > 0 ? pl.gauge->x_adjust : 1.0;
        const double ay = pl.gauge->y_adjust > 0 ? pl.gauge->y_adjust : 1.0;
        const TooltipAt t = host_.tooltip(pl.gauge->gauge_name, (x - pl.x) / ax, (y - pl.y) / ay);
        // An area with a help id and no text of its own shows the
        // simulator's text for that id.
        info.tooltip = !t.text.empty() || t.help_id == 0 ? t.text : std::string(help_text(t.help_id));
        info.cursor = cursor_look(t.cursor);
        info.placement = &pl;
        return info;
    }
    return info;
}

}  // namespace simhost
