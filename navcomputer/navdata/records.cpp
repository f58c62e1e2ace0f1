/*
 * Turns navigation records into their fixed byte layouts and back, and judges whether decoded
 * values are plausible. Each encode writes its fields in the order and widths that the matching
 * decode_at in the header reads by offset, so a layout change has to be made in both and in
 * Record::size. The decoders share one template that takes a whole record's bytes from the reader
 * at once. Decoding does not call the record_fault checks; they are a separate step on the
 * finished record.
 */
#include "navcomputer/navdata/records.h"

#include <cmath>

namespace nc {

namespace {
template <class Record>
Record decode_record(ByteReader& r) {
    Record rec;
    // When too few bytes are left the pointer is null and rec keeps its member defaults, so only
    // the reader's failed flag tells this from a real record.
    if (const std::uint8_t* p = r.bytes(Record::size)) decode_at(p, rec);
    return rec;
}
}  // namespace

namespace {

constexpr std::string_view kOffTheEarth = "with a position off the earth";
constexpr std::string_view kControlText = "with control characters in its texts";

// Single-byte text: no control characters (a NUL pads like a blank).
template <std::size_t N>
bool is_text(const FixedText<N>& t) noexcept {
    for (const char c : t.view()) {
        // Where char is signed, a byte such as 0xB0 would be negative and fall below 0x20; as
        // unsigned it is 176 and passes.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != 0) || u == 0x7F) return false;
    }
    return true;
}

// Limits are inclusive, so the poles and the 180 degree meridian pass, while NaN and infinity
// fail.
bool on_earth(float lat, float lon) noexcept {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0f && std::fabs(lon) <= 180.0f;
}

bool within(float v, float lo, float hi) noexcept { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

std::string_view record_fault(const CduKeyRecord& r) noexcept {
    if (!is_text(r.key_name) || !is_text(r.key_char) || !is_text(r.image_name)) return kControlText;
    return {};
}

// The first check that fails names the fault, so a record with bad text and a bad position is
// reported for its text.
std::string_view record_fault(const AirportRecord& r) noexcept {
    if (!is_text(r.icao)) return kControlText;
    if (!on_earth(r.lat, r.lon)) return kOffTheEarth;
    // Judges the figures alone. Whether the records lie inside the runway file is left to
    // decode_runways, which also turns down the count of 0 accepted here.
    if (r.runway_count < 0 || r.runway_count > 1000 || r.runway_record < 0) return "with a runway count or position no file holds";
    if (r.elevation < -2000 || r.elevation > 30000) return "with an elevation off the earth";
    return {};
}

std::string_view record_fault(const IntersectionRecord& r) noexcept {
    if (!is_text(r.ident)) return kControlText;
    if (!on_earth(r.lat, r.lon)) return kOffTheEarth;
    return {};
}

std::string_view record_fault(const NavaidRecord& r) noexcept {
    if (!is_text(r.ident) || !is_text(r.name) || !is_text(r.freq)) return kControlText;
    if (!on_earth(r.lat, r.lon)) return kOffTheEarth;
    return {};
}

std::string_view record_fault(const RunwayRecord& r) noexcept {
    if (!is_text(r.ident) || !is_text(r.ils_ident)) return kControlText;
    if (!on_earth(r.lat, r.lon)) return kOffTheEarth;
    // Allows one full turn either side of 0 to 360, so -10 and 370 pass and are not normalised
    // here.
    if (!within(r.heading, -360.0f, 720.0f) || !within(r.front_course, -360.0f, 720.0f)) return "with a course that is no angle";
    if (r.length < 0 || r.length > 100000) return "with a length no runway has";
    if (!within(r.ils_freq, 0.0f, 1000.0f)) return "with an ILS frequency that is no frequency";
    return {};
}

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
    // decode_at skips these five bytes: 4 + 4 + 4 + 4 + 5 puts the runway count at offset 21.
    w.zeros(5);  // reserved
    w.i32(r.runway_count);
    w.i32(r.elevation);
}

AirportRecord decode_airport(ByteReader& r) { return decode_record<AirportRecord>(r); }

void encode(ByteWriter& w, const IntersectionRecord& r) {
    w.text(r.ident);
    // Five ident bytes and these seven put the latitude at offset 12.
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
    // Undoes the substitution made by decode_at, so a record read with seven blanks is written
    // with seven blanks again.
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
