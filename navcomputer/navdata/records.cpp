#include "navcomputer/navdata/records.h"

namespace nc {

namespace {
template <class Record>
Record decode_record(ByteReader& r) {
    Record rec;
    if (const std::uint8_t* p = r.bytes(Record::size)) decode_at(p, rec);
    return rec;
}
}  // namespace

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

CduKeyRecord decode_cdu_key(ByteReader& r) { return decode_record<CduKeyRecord>(r); }

void encode(ByteWriter& w, const AirportRecord& r) {
    w.text(r.icao);
    w.f32(r.lat);
    w.f32(r.lon);
    w.i32(r.runway_record);
    w.zeros(5);  // reserved
    w.i32(r.runway_count);
    w.i32(r.elevation);
}

AirportRecord decode_airport(ByteReader& r) { return decode_record<AirportRecord>(r); }

void encode(ByteWriter& w, const IntersectionRecord& r) {
    w.text(r.ident);
    w.zeros(7);  // reserved
    w.f32(r.lat);
    w.f32(r.lon);
}

IntersectionRecord decode_intersection(ByteReader& r) { return decode_record<IntersectionRecord>(r); }

void encode(ByteWriter& w, const NavaidRecord& r) {
    w.text(r.ident);
    w.text(r.name);
    w.f32(r.lat);
    w.f32(r.lon);
    w.text(r.freq);
}

NavaidRecord decode_navaid(ByteReader& r) { return decode_record<NavaidRecord>(r); }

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

RunwayRecord decode_runway(ByteReader& r) { return decode_record<RunwayRecord>(r); }

void encode(ByteWriter& w, const AirwayFixEntry& r) {
    w.text(r.ident);
    w.f32(r.lat);
    w.f32(r.lon);
}

AirwayFixEntry decode_airway_fix(ByteReader& r) { return decode_record<AirwayFixEntry>(r); }

void encode(ByteWriter& w, const AirwayRecord& r) {
    w.text(r.name);
    w.i16(r.last_fix);
    w.i32(r.fix_position);
}

AirwayRecord decode_airway_record(ByteReader& r) { return decode_record<AirwayRecord>(r); }

}  // namespace nc
