#pragma once
// The records of the navigation database files, their byte layouts and the
// one encoder/decoder pair per layout. The database converter writes through
// the encoders; Navcomputer's readers decode through the decoders.

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string_view>

#include "navcomputer/navdata/byte_io.h"
#include "navcomputer/navdata/fixed_text.h"

namespace nc {

// The largest database file read (the world's largest table, its
// intersections, is about a tenth of it): a file past it is refused before
// a table is made for its records.
inline constexpr std::uint64_t record_file_max_size = std::uint64_t{64} << 20;

// File names under the program's "Data" folder.
namespace dbfile {
inline constexpr std::string_view cdu_keys = "mouse_list.fmc";
inline constexpr std::string_view airports = "fmcapt1.fmc";
inline constexpr std::string_view runways = "fmcapt3.fmc";
inline constexpr std::string_view intersections = "fmcisc.fmc";
inline constexpr std::string_view vors = "fmcvor.fmc";
inline constexpr std::string_view ndbs = "fmcndb.fmc";
inline constexpr std::string_view ident_indexes = "fmcids.fmc";
inline constexpr std::string_view airways = "fmcrte.fmc";
inline constexpr std::string_view region_letters = "letters.txt";
inline constexpr std::string_view vspeeds = "fmcvspd.fmc";
inline constexpr std::string_view magvar = "magdec.fmc";
}  // namespace dbfile

// One key or button of the CDU face.
struct CduKeyRecord {
    static constexpr std::size_t size = 29;
    std::int16_t x = 0, y = 0, w = 0, h = 0;
    FixedText<7> key_name;
    FixedText<1> key_char;
    std::int16_t image_x = 0, image_y = 0;
    FixedText<7> image_name;
    std::int16_t key_code = 0;
    friend bool operator==(const CduKeyRecord&, const CduKeyRecord&) = default;
};

struct AirportRecord {
    static constexpr std::size_t size = 29;
    FixedText<4> icao;
    float lat = 0, lon = 0;
    std::int32_t runway_record = 0;  // 1-based byte position in fmcapt3.fmc
    std::int32_t runway_count = 0;
    std::int32_t elevation = 0;      // feet
    friend bool operator==(const AirportRecord&, const AirportRecord&) = default;
};

struct IntersectionRecord {
    static constexpr std::size_t size = 20;
    FixedText<5> ident = blank_text<5>();
    float lat = 0, lon = 0;
    friend bool operator==(const IntersectionRecord&, const IntersectionRecord&) = default;
};

// VORs and NDBs share this layout.
struct NavaidRecord {
    static constexpr std::size_t size = 46;
    FixedText<3> ident;
    FixedText<29> name;
    float lat = 0, lon = 0;
    FixedText<6> freq;
    friend bool operator==(const NavaidRecord&, const NavaidRecord&) = default;
};

struct RunwayRecord {
    static constexpr std::size_t size = 40;
    FixedText<5> ident = blank_text<5>();
    float lat = 0, lon = 0;       // threshold
    float heading = 0;            // degrees true
    float front_course = 0;       // ILS front course, degrees
    std::int32_t length = 0;      // feet
    FixedText<7> ils_ident = blank_text<7>();  // in memory never blank: "NO ILS " instead
    float ils_freq = 0;           // MHz, 0 = none
    friend bool operator==(const RunwayRecord&, const RunwayRecord&) = default;
};

// The text a runway without ILS holds in memory.
inline const FixedText<7> no_ils_ident = FixedText<7>("NO ILS ");

// One fix of an airway record in the airway file.
struct AirwayFixEntry {
    static constexpr std::size_t size = 13;
    FixedText<5> ident = blank_text<5>();
    float lat = 0, lon = 0;
    friend bool operator==(const AirwayFixEntry&, const AirwayFixEntry&) = default;
};

// Airway record: name, index of its last fix, 1-based position of its first
// fix entry.
struct AirwayRecord {
    static constexpr std::size_t size = 14;
    FixedText<8> name;
    std::int16_t last_fix = 0;
    std::int32_t fix_position = 0;
    friend bool operator==(const AirwayRecord&, const AirwayRecord&) = default;
};

void encode(ByteWriter& w, const CduKeyRecord& r);
void encode(ByteWriter& w, const AirportRecord& r);
void encode(ByteWriter& w, const IntersectionRecord& r);
void encode(ByteWriter& w, const NavaidRecord& r);
void encode(ByteWriter& w, const RunwayRecord& r);  // writes blanks for "NO ILS "
void encode(ByteWriter& w, const AirwayFixEntry& r);
void encode(ByteWriter& w, const AirwayRecord& r);

// Field loads from a record's bytes (little-endian).
namespace le {
inline std::int16_t i16(const std::uint8_t* p) noexcept {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::uint32_t u32(const std::uint8_t* p) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
}
inline std::int32_t i32(const std::uint8_t* p) noexcept { return static_cast<std::int32_t>(u32(p)); }
inline float f32(const std::uint8_t* p) noexcept { return std::bit_cast<float>(u32(p)); }
template <std::size_t N>
void text(const std::uint8_t* p, FixedText<N>& t) noexcept {
    std::memcpy(t.data(), p, N);
}
}  // namespace le

// Decoders of one record from exactly Record::size bytes at p (the caller
// guarantees them).
inline void decode_at(const std::uint8_t* p, CduKeyRecord& k) noexcept {
    k.x = le::i16(p);
    k.y = le::i16(p + 2);
    k.w = le::i16(p + 4);
    k.h = le::i16(p + 6);
    le::text(p + 8, k.key_name);
    le::text(p + 15, k.key_char);
    k.image_x = le::i16(p + 16);
    k.image_y = le::i16(p + 18);
    le::text(p + 20, k.image_name);
    k.key_code = le::i16(p + 27);
}
inline void decode_at(const std::uint8_t* p, AirportRecord& a) noexcept {
    le::text(p, a.icao);
    a.lat = le::f32(p + 4);
    a.lon = le::f32(p + 8);
    a.runway_record = le::i32(p + 12);
    a.runway_count = le::i32(p + 21);
    a.elevation = le::i32(p + 25);
}
inline void decode_at(const std::uint8_t* p, IntersectionRecord& x) noexcept {
    le::text(p, x.ident);
    x.lat = le::f32(p + 12);
    x.lon = le::f32(p + 16);
}
inline void decode_at(const std::uint8_t* p, NavaidRecord& n) noexcept {
    le::text(p, n.ident);
    le::text(p + 3, n.name);
    n.lat = le::f32(p + 32);
    n.lon = le::f32(p + 36);
    le::text(p + 40, n.freq);
}
inline void decode_at(const std::uint8_t* p, RunwayRecord& r) noexcept {
    le::text(p + 4, r.ident);
    r.lat = le::f32(p + 9);
    r.lon = le::f32(p + 13);
    r.heading = le::f32(p + 17);
    r.front_course = le::f32(p + 21);
    r.length = le::i32(p + 25);
    le::text(p + 29, r.ils_ident);
    if (std::memcmp(r.ils_ident.data(), "       ", 7) == 0) r.ils_ident = no_ils_ident;
    r.ils_freq = le::f32(p + 36);
}
inline void decode_at(const std::uint8_t* p, AirwayFixEntry& f) noexcept {
    le::text(p, f.ident);
    f.lat = le::f32(p + 5);
    f.lon = le::f32(p + 9);
}
inline void decode_at(const std::uint8_t* p, AirwayRecord& a) noexcept {
    le::text(p, a.name);
    a.last_fix = le::i16(p + 8);
    a.fix_position = le::i32(p + 10);
}

// Why a decoded record cannot be one of a database file ("with a position
// off the earth", "with control characters in its texts", a count or a
// figure no record holds); empty when it can.  Texts are blank-padded
// single-byte text; positions are degrees within +-90 and +-180.
std::string_view record_fault(const CduKeyRecord& r) noexcept;
std::string_view record_fault(const AirportRecord& r) noexcept;
std::string_view record_fault(const IntersectionRecord& r) noexcept;
std::string_view record_fault(const NavaidRecord& r) noexcept;
std::string_view record_fault(const RunwayRecord& r) noexcept;

// Each decoder reads one record at the reader's position; on a short buffer
// the reader's `failed` flag is set and the record is empty.
CduKeyRecord decode_cdu_key(ByteReader& r);
AirportRecord decode_airport(ByteReader& r);
IntersectionRecord decode_intersection(ByteReader& r);
NavaidRecord decode_navaid(ByteReader& r);
RunwayRecord decode_runway(ByteReader& r);  // a blank ILS ident becomes "NO ILS "
AirwayFixEntry decode_airway_fix(ByteReader& r);
AirwayRecord decode_airway_record(ByteReader& r);

}  // namespace nc
