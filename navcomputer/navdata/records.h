#pragma once
// The records of the navigation database files, their byte layouts and the
// one encoder/decoder pair per layout. The database converter writes through
// the encoders; Navcomputer's readers decode through the decoders.

#include <array>
#include <cstdint>
#include <string_view>

#include "navcomputer/navdata/byte_io.h"
#include "navcomputer/navdata/fixed_text.h"

namespace nc {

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

// Each decoder reads one record at the reader's position; on a short buffer
// the reader's `failed` flag is set.
CduKeyRecord decode_cdu_key(ByteReader& r);
AirportRecord decode_airport(ByteReader& r);
IntersectionRecord decode_intersection(ByteReader& r);
NavaidRecord decode_navaid(ByteReader& r);
RunwayRecord decode_runway(ByteReader& r);  // a blank ILS ident becomes "NO ILS "
AirwayFixEntry decode_airway_fix(ByteReader& r);
AirwayRecord decode_airway_record(ByteReader& r);

}  // namespace nc
