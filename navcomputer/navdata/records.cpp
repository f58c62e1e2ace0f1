#include "navcomputer/navdata/records.h"

namespace nc {

void encode(ByteWriter& w, const CduKeyRecord& r) {
    w.i16(r.x);
    w.i16(r.y);
    w.i16(r.w);
    w.i16(r.h);
    w.text(r.key_name);
    w.text(r.key_char);
    w.i16(r.image_x);
    w.i16(r.image_y);
    w.text(r.image_name);
    w.i16(r.key_code);
}

CduKeyRecord decode_cdu_key(ByteReader& r) {
    CduKeyRecord k;
    k.x = r.i16();
    k.y = r.i16();
    k.w = r.i16();
    k.h = r.i16();
    k.key_name = r.text<7>();
    k.key_char = r.text<1>();
    k.image_x = r.i16();
    k.image_y = r.i16();
    k.image_name = r.text<7>();
    k.key_code = r.i16();
    return k;
}

void encode(ByteWriter& w, const AirportRecord& r) {
    w.text(r.icao);
    w.f32(r.lat);
    w.f32(r.lon);
    w.i32(r.runway_record);
    w.zeros(5);  // reserved
    w.i32(r.runway_count);
    w.i32(r.elevation);
}

AirportRecord decode_airport(ByteReader& r) {
    AirportRecord a;
    a.icao = r.text<4>();
    a.lat = r.f32();
    a.lon = r.f32();
    a.runway_record = r.i32();
    r.skip(5);
    a.runway_count = r.i32();
    a.elevation = r.i32();
    return a;
}

void encode(ByteWriter& w, const IntersectionRecord& r) {
    w.text(r.ident);
    w.zeros(7);  // reserved
    w.f32(r.lat);
    w.f32(r.lon);
}

IntersectionRecord decode_intersection(ByteReader& r) {
    IntersectionRecord x;
    x.ident = r.text<5>();
    r.skip(7);
    x.lat = r.f32();
    x.lon = r.f32();
    return x;
}

void encode(ByteWriter& w, const NavaidRecord& r) {
    w.text(r.ident);
    w.text(r.name);
    w.f32(r.lat);
    w.f32(r.lon);
    w.text(r.freq);
}

NavaidRecord decode_navaid(ByteReader& r) {
    NavaidRecord n;
    n.ident = r.text<3>();
    n.name = r.text<29>();
    n.lat = r.f32();
    n.lon = r.f32();
    n.freq = r.text<6>();
    return n;
}

void encode(ByteWriter& w, const RunwayRecord& r) {
    w.zeros(4);  // reserved
    w.text(r.ident);
    w.f32(r.lat);
    w.f32(r.lon);
    w.f32(r.heading);
    w.f32(r.front_course);
    w.i32(r.length);
    w.text(r.ils_ident == no_ils_ident ? blank_text<7>() : r.ils_ident);
    w.f32(r.ils_freq);
}

RunwayRecord decode_runway(ByteReader& r) {
    RunwayRecord x;
    r.skip(4);
    x.ident = r.text<5>();
    x.lat = r.f32();
    x.lon = r.f32();
    x.heading = r.f32();
    x.front_course = r.f32();
    x.length = r.i32();
    x.ils_ident = r.text<7>();
    if (x.ils_ident == blank_text<7>()) x.ils_ident = no_ils_ident;
    x.ils_freq = r.f32();
    return x;
}

void encode(ByteWriter& w, const AirwayFixEntry& r) {
    w.text(r.ident);
    w.f32(r.lat);
    w.f32(r.lon);
}

AirwayFixEntry decode_airway_fix(ByteReader& r) {
    AirwayFixEntry f;
    f.ident = r.text<5>();
    f.lat = r.f32();
    f.lon = r.f32();
    return f;
}

void encode(ByteWriter& w, const AirwayRecord& r) {
    w.text(r.name);
    w.i16(r.last_fix);
    w.i32(r.fix_position);
}

AirwayRecord decode_airway_record(ByteReader& r) {
    AirwayRecord a;
    a.name = r.text<8>();
    a.last_fix = r.i16();
    a.fix_position = r.i32();
    return a;
}

}  // namespace nc
