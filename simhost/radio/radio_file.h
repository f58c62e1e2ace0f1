#pragma once
// The simulator's radio stations file, "SCENERY\radios.bin" under the
// simulator root: every VOR, NDB, localiser, glide slope, marker and DME of
// the world data, as the build converts it.  A header ("AVRADIO1", the
// record size and the count, 16 bytes) and fixed records in the machine's
// own byte order.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simhost::radio {

// What a station is (the world data's row codes).
enum class Kind : std::uint8_t {
    Ndb = 2,
    Vor = 3,
    Localizer = 4,      // with a glide slope of its own
    LocalizerOnly = 5,  // localiser, directional aid
    GlideSlope = 6,
    OuterMarker = 7,
    MiddleMarker = 8,
    InnerMarker = 9,
    Dme = 12,           // paired with a VOR or localiser on the same frequency
    DmeAlone = 13,
};

struct FileRecord {
    double lat = 0, lon = 0;            // degrees
    double threshold_lat = 0, threshold_lon = 0;  // localisers and glide slopes: the runway threshold
    float elevation_ft = 0;
    float threshold_elevation_ft = 0;
    float course = 0;                   // localiser, glide slope, marker: degrees true
    float declination = 0;              // VOR: degrees east
    float glide_angle = 0;              // glide slope: degrees
    float dme_bias_nm = 0;
    float range_nm = 0;
    std::uint32_t frequency = 0;        // VHF: 10 kHz units (11055 = 110.55 MHz); NDB: 0.1 kHz units
    Kind kind = Kind::Vor;
    std::uint8_t has_threshold = 0;
    std::uint8_t has_declination = 0;
    std::uint8_t reserved = 0;
    char ident[8] = {};
    char airport[8] = {};
    char runway[4] = {};
};
static_assert(sizeof(FileRecord) == 88);

// The largest stations file read (the world's stations take a twentieth of
// it): a larger one is refused before it is read.
inline constexpr std::uint64_t kRadioFileLimit = std::uint64_t{64} << 20;

inline constexpr char kFileMagic[8] = {'A', 'V', 'R', 'A', 'D', 'I', 'O', '1'};

inline std::vector<char> encode_radio_file(const std::vector<FileRecord>& records) {
    std::vector<char> out(16 + records.size() * sizeof(FileRecord));
    std::memcpy(out.data(), kFileMagic, 8);
    const std::uint32_t size = sizeof(FileRecord), count = static_cast<std::uint32_t>(records.size());
    std::memcpy(out.data() + 8, &size, 4);
    std::memcpy(out.data() + 12, &count, 4);
    if (!records.empty()) std::memcpy(out.data() + 16, records.data(), records.size() * sizeof(FileRecord));
    return out;
}

// True for a record whose kind is known and whose numbers are finite and
// within their ranges (positions on the globe, elevations, ranges and
// angles as stations have them), so that nothing computed from it overflows.
inline bool valid_radio_record(const FileRecord& r) {
    const auto within = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    const auto k = static_cast<int>(r.kind);
    const bool known = (k >= 2 && k <= 9) || k == 12 || k == 13;
    return known && within(r.lat, -90, 90) && within(r.lon, -180, 180) && within(r.threshold_lat, -90, 90) &&
           within(r.threshold_lon, -180, 180) && within(r.elevation_ft, -2000, 60000) &&
           within(r.threshold_elevation_ft, -2000, 60000) && within(r.course, -360, 720) &&
           within(r.declination, -360, 360) && within(r.glide_angle, -90, 90) && within(r.dme_bias_nm, -1000, 1000) &&
           within(r.range_nm, 0, 10800);
}

// The records of a file's bytes; nothing when the header, the length or a
// record is wrong, with the reason in `why` when it is given.
inline std::optional<std::vector<FileRecord>> decode_radio_file(std::string_view bytes, std::string* why = nullptr) {
    const auto refuse = [&](std::string reason) {
        if (why != nullptr) *why = std::move(reason);
        return std::nullopt;
    };
    if (bytes.size() < 16 || std::memcmp(bytes.data(), kFileMagic, 8) != 0) return refuse("is no radio stations file");
    std::uint32_t size = 0, count = 0;
    std::memcpy(&size, bytes.data() + 8, 4);
    std::memcpy(&count, bytes.data() + 12, 4);
    if (size != sizeof(FileRecord) || bytes.size() != 16 + std::size_t{count} * size)
        return refuse("is damaged: its length does not match its header");
    std::vector<FileRecord> out(count);
    if (count != 0) std::memcpy(out.data(), bytes.data() + 16, std::size_t{count} * size);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!valid_radio_record(out[i])) return refuse("is damaged: station record " + std::to_string(i) + " is out of range");
    return out;
}

// Copies a text into a fixed field, cut to fit and zero-terminated when shorter.
template <std::size_t N>
void put_text(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}
template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return {field, n};
}

}  // namespace simhost::radio
