/*
 * Converts the navigation database files between their bytes and the program's structures, and
 * builds the magnetic-variation grid. The ident and airway decoders are templates over a byte
 * source, so a buffer in memory and an open file pass through the same checks. Each decoder clears
 * its result first, fills a local copy and hands it over only when every check has passed, so a
 * failed call leaves an empty table and a reason in the error text. The encoders write fields in
 * the order the decoders read them, so the two sides must change together. The two halves of
 * VSpeedTables come from separate files and are decoded independently.
 */
#include "navcomputer/navdata/db_files.h"

#include "navcomputer/navdata/input_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nc {

// Cuts or blank-pads the ident to width - 1 characters and closes it with a star: at width 5, FFM
// becomes "FFM *". The width must be at least 1, or width - 1 would wrap around.
std::string index_entry(std::string_view ident, std::size_t width) {
    std::string e(width, ' ');
    std::copy_n(ident.begin(), std::min(ident.size(), width - 1), e.begin());
    e[width - 1] = '*';
    return e;
}

// ---- fmcids.fmc ----------------------------------------------------------

std::string nav_data_display_name(const IdentIndexes& ids) { return rt::to_upper(trimmed(ids.nav_data_name)); }

// Month comes before day in both dates, and nothing separates the four parts, so a reader of the
// string depends on the fixed field widths to tell them apart.
std::string nav_data_active_period(const IdentIndexes& ids) {
    std::string s;
    s += ids.active_from_month.view();
    s += ids.active_from_day.view();
    s += ids.active_to_month.view();
    s += ids.active_to_day.view();
    s += '/';
    s += ids.nav_data_year.view();
    return s;
}

std::vector<std::uint8_t> encode_ident_indexes(const IdentIndexes& ids, std::string_view skipped) {
    ByteWriter w;
    // The length is stored as a signed 16-bit number, so a longer header is cut to the largest
    // value that fits.
    const std::size_t h = std::min<std::size_t>(skipped.size(), 32767);
    w.i16(static_cast<std::int16_t>(h));
    w.raw(skipped.substr(0, h));
    w.text(ids.nav_data_name);
    w.text(ids.nav_data_year);
    w.text(ids.active_from_month);
    w.text(ids.active_from_day);
    w.text(ids.active_to_month);
    w.text(ids.active_to_day);
    // File order of the four indexes; decode_ids reads them in this same order and with the same
    // widths.
    const std::pair<const std::string*, std::size_t> indexes[] = {
        {&ids.airport_index, airport_entry_width},
        {&ids.intersection_index, intersection_entry_width},
        {&ids.vor_index, navaid_entry_width},
        {&ids.ndb_index, navaid_entry_width}};
    for (const auto& [index, width] : indexes) {
        // The count is stored minus 1: three entries write 2, and an empty index writes -1. Each
        // index must hold whole entries, because a partial one would be written but not counted.
        w.i32(static_cast<std::int32_t>(index->size() / width) - 1);
        w.raw(*index);
    }
    // bytes() returns a reference, so without the move the whole buffer would be copied.
    return std::move(w.bytes());
}

namespace {

// Leaves v untouched when the source cannot supply both bytes, so a caller must test the result
// before using it.
template <class Source>
bool read_i16(Source& src, std::int16_t& v) {
    std::uint8_t b[2];
    if (!src.read(b, 2)) return false;
    v = le::i16(b);
    return true;
}

template <class Source>
bool read_i32(Source& src, std::int32_t& v) {
    std::uint8_t b[4];
    if (!src.read(b, 4)) return false;
    v = le::i32(b);
    return true;
}

// Fills all N characters in place; the file stores neither a length nor a terminator for these
// fields.
template <class Source, std::size_t N>
bool read_text(Source& src, FixedText<N>& t) {
    return src.read(t.data(), N);
}

// Reads "count minus 1" and that many entries of `width` characters.
template <class Source>
bool read_index(Source& src, std::size_t width, std::string& out) {
    std::int32_t last = 0;
    if (!read_i32(src, last) || last < -1) return false;
    // Widened to 64 bits before adding 1, since the largest 32-bit count would overflow. The
    // length is compared with what remains before the resize, so a damaged count is refused
    // without a huge allocation; -1 gives length 0 and an empty index.
    const std::uint64_t length = static_cast<std::uint64_t>(static_cast<std::int64_t>(last) + 1) * width;
    if (length > src.remaining()) return false;
    out.resize(static_cast<std::size_t>(length));
    return src.read(out.data(), out.size());
}

template <class Source>
bool decode_ids(Source& src, IdentIndexes& out, std::string& error) {
    out = IdentIndexes{};
    std::int16_t h = 0;
    // The sign is tested before the cast, because a negative length would turn into an enormous
    // unsigned skip.
    if (!read_i16(src, h) || h < 0 || !src.skip(static_cast<std::uint64_t>(h))) {
        error = "header length missing, negative or past the end of the file";
        return false;
    }
    IdentIndexes ids;
    if (!read_text(src, ids.nav_data_name) || !read_text(src, ids.nav_data_year) ||
        !read_text(src, ids.active_from_month) || !read_text(src, ids.active_from_day) ||
        !read_text(src, ids.active_to_month) || !read_text(src, ids.active_to_day)) {
        error = "file shorter than its header";
        return false;
    }
    // The name and the dates are shown on IDENT: text without control characters.
    const auto is_text = [](const auto& t) {
        return std::none_of(t.view().begin(), t.view().end(), [](char c) {
            // Unsigned, so that bytes from 0x80 up are not taken for negative numbers below 0x20.
            // Zero bytes are accepted.
            const auto u = static_cast<unsigned char>(c);
            return (u < 0x20 && u != 0) || u == 0x7F;
        });
    };
    if (!is_text(ids.nav_data_name) || !is_text(ids.nav_data_year) || !is_text(ids.active_from_month) ||
        !is_text(ids.active_from_day) || !is_text(ids.active_to_month) || !is_text(ids.active_to_day)) {
        error = "its name or dates hold control characters";
        return false;
    }
    if (!read_index(src, airport_entry_width, ids.airport_index) ||
        !read_index(src, intersection_entry_width, ids.intersection_index) ||
        !read_index(src, navaid_entry_width, ids.vor_index) || !read_index(src, navaid_entry_width, ids.ndb_index)) {
        error = "an index count points past the end of the file";
        return false;
    }
    // Nothing follows the last index: a file longer than its header says is
    // another file or a damaged one.
    if (src.remaining() != 0) {
        error = "file " + std::to_string(src.remaining()) + " bytes longer than its header and indexes";
        return false;
    }
    out = std::move(ids);
    return true;
}

template <class Source>
bool decode_airways(Source& src, AirwayHeader& out, std::string& error) {
    out = AirwayHeader{};
    AirwayHeader h;
    if (!read_i32(src, h.airway_index_length) || !read_i32(src, h.airway_record_base) || !read_i32(src, h.reserved)) {
        error = "file shorter than its header";
        return false;
    }
    // The sign test comes first because the cast would make a negative length huge; the comparison
    // then bounds the resize below.
    if (h.airway_index_length < 0 || static_cast<std::uint64_t>(h.airway_index_length) > src.remaining()) {
        error = "index length points past the end of the file";
        return false;
    }
    h.airway_index.resize(static_cast<std::size_t>(h.airway_index_length));
    if (!src.read(h.airway_index.data(), h.airway_index.size())) {
        error = "index unreadable";
        return false;
    }
    // The file's length against its header: one record for each index
    // entry where the header places them, and every record's fixes within
    // the file, which ends where the last of them does.  A file cut short or
    // grown is found here, at the start, not at the airway a route asks for.
    if (h.airway_index.size() % airway_entry_width != 0) {
        error = "index length " + std::to_string(h.airway_index.size()) + " is no whole number of entries";
        return false;
    }
    // The 12 is the three 4-byte header fields. Adding what remains to the bytes already read
    // gives the full file size without asking the source for it.
    const std::uint64_t at = 12 + h.airway_index.size();  // bytes read so far
    const std::uint64_t size = at + src.remaining();
    const std::uint64_t records = h.airway_index.size() / airway_entry_width;
    // Positions in the file count from 1: with a 20-byte index the earliest possible base is 33,
    // which becomes offset 32, just after the index.
    const std::int64_t first = static_cast<std::int64_t>(h.airway_record_base) - 1;  // 0-based
    // The order matters: the first test keeps the unsigned subtraction from wrapping, the skip
    // moves to the first record, and only then does remaining() measure the space for records. A
    // gap between index and records is allowed.
    if (first < static_cast<std::int64_t>(at) || !src.skip(static_cast<std::uint64_t>(first) - at) ||
        records * AirwayRecord::size > src.remaining()) {
        error = "file of " + std::to_string(size) + " bytes is shorter than its " + std::to_string(records) +
                " airway records";
        return false;
    }
    // Starts at the end of the records, so a file whose airways have no fixes is expected to end
    // there.
    std::uint64_t end = static_cast<std::uint64_t>(first) + records * AirwayRecord::size;
    std::uint8_t bytes[AirwayRecord::size];
    for (std::uint64_t k = 0; k < records; ++k) {
        AirwayRecord rec;
        if (!src.read(bytes, sizeof bytes)) {
            error = "airway record " + std::to_string(k + 1) + " unreadable";
            return false;
        }
        decode_at(bytes, rec);
        // A last_fix of -1 means no fixes, and then the position is not looked at. With fixes, a
        // position below 1 would lie before the start of the file.
        if (rec.last_fix < -1 || (rec.last_fix >= 0 && rec.fix_position < 1)) {
            error = "airway record " + std::to_string(k + 1) + " has no place for its fixes";
            return false;
        }
        // Converts to a 0-based end: position 101 with last_fix 2 ends at 100 plus three entries.
        // An airway without fixes yields 0 and cannot move the end.
        const std::uint64_t fixes_end = rec.last_fix < 0 ? 0
                                                          : static_cast<std::uint64_t>(rec.fix_position - 1) +
                                                                static_cast<std::uint64_t>(rec.last_fix + 1) * AirwayFixEntry::size;
        // The blocks of fixes may come in any order, so the furthest end is kept, not that of the
        // last record.
        end = std::max(end, fixes_end);
    }
    if (end != size) {
        error = "file of " + std::to_string(size) + " bytes, where its header and records end at " + std::to_string(end);
        return false;
    }
    out = std::move(h);
    return true;
}

}  // namespace

bool decode_ident_indexes(std::span<const std::uint8_t> bytes, IdentIndexes& out, std::string& error) {
    SpanSource src(bytes);
    return decode_ids(src, out, error);
}

bool read_ident_indexes(const std::filesystem::path& path, IdentIndexes& out, std::string& error) {
    // Opened under a size ceiling; if that fails, the result is cleared here because decode_ids is
    // never reached.
    const InputFile file(path, record_file_max_size);
    if (!file.is_open()) {
        out = IdentIndexes{};
        error = file.why();
        return false;
    }
    FileSource src(file);
    return decode_ids(src, out, error);
}

// ---- letters.txt and fmcvspd.fmc ----------------------------------------

std::string encode_region_letters(const VSpeedTables& t) {
    std::string s;
    for (const auto& row : t.region_table) {
        for (int c = 0; c < VSpeedTables::columns; ++c) {
            if (c) s += ',';
            const int code = row[static_cast<std::size_t>(c)];
            // Codes 0 to 5 become A to F. A dash stands for any other code, and
            // decode_region_letters reads it back as 0.
            s += (code >= 0 && code <= 5) ? static_cast<char>('A' + code) : '-';
        }
        s += "\r\n";
    }
    return s;
}

bool decode_region_letters(std::string_view text, VSpeedTables& t, std::string& error) {
    t.region_table = {};
    // Sequential text input: items end at a comma or a line end; blanks
    // around an item and surrounding quotes are not part of it.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
            error = "not text (it holds control characters)";
            return false;
        }
    std::array<std::array<std::int16_t, VSpeedTables::columns>, VSpeedTables::rows> table{};
    std::size_t item = 0;
    std::size_t pos = 0;
    const std::size_t total = VSpeedTables::rows * VSpeedTables::columns;
    // Stops once the table is full, so text after the last needed item is ignored, though the
    // control-character test above has already covered it.
    while (item < total && pos < text.size()) {
        std::size_t end = text.find_first_of(",\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        // Must be worked out before pos moves on; it tells a blank line from an empty last item
        // after a comma.
        const bool at_line_start = pos == 0 || text[pos - 1] == '\n';
        pos = end + 1;
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
        while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
        // A blank line is no item.
        if (raw.empty() && at_line_start && end < text.size() && text[end] == '\n') continue;
        // Quotes come off after the outer blanks, so a blank inside the quotes stays and the item
        // no longer counts as a single letter.
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.substr(1, raw.size() - 2);
        if (raw.size() == 1 && raw[0] >= 'A' && raw[0] <= 'F') {
            // Items fill the table row by row whatever the line breaks. One that is not a single
            // capital A to F leaves the initial 0, the same code as A.
            table[item / VSpeedTables::columns][item % VSpeedTables::columns] =
                static_cast<std::int16_t>(raw[0] - 'A');
        }
        // Empty items count too: A,,B is three items, and a comma at the end of a line adds one
        // more.
        ++item;
    }
    if (item < total) {
        error = "fewer than 140 items";
        return false;
    }
    t.region_table = table;
    return true;
}

// Writes bare 16-bit values by region, then cell, then speed, with no header or count, so the
// table's dimensions alone define the layout.
std::vector<std::uint8_t> encode_speed_table(const VSpeedTables& t) {
    ByteWriter w;
    for (const auto& region : t.speed_table)
        for (const auto& cell : region)
            for (std::int16_t v : cell) w.i16(v);
    return std::move(w.bytes());
}

bool decode_speed_table(std::span<const std::uint8_t> bytes, VSpeedTables& t, std::string& error) {
    t.speed_table = {};
    // The exact size is the only sign of the format, so both a shorter and a longer file are
    // refused before any value is read.
    if (bytes.size() != speed_table_size) {
        error = "is " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(speed_table_size);
        return false;
    }
    ByteReader r(bytes);
    decltype(t.speed_table) table{};
    for (auto& region : table)
        for (auto& cell : region)
            for (std::int16_t& v : cell) v = r.i16();
    if (r.failed()) {
        error = "file shorter than 336 bytes";
        return false;
    }
    for (const auto& region : table)
        for (const auto& cell : region)
            for (int i = 0; i < 3; ++i)  // V1, VR, V2; the fourth is read by nothing
                if (cell[i] < 0 || cell[i] > vspeed_max_kt) {
                    error = "a speed of " + std::to_string(cell[i]) + " kt, outside 0 to " +
                            std::to_string(vspeed_max_kt);
                    return false;
                }
    t.speed_table = table;
    return true;
}

// ---- fmcrte.fmc ----------------------------------------------------------

std::vector<std::uint8_t> encode_airway_file(std::span<const AirwayFileRecord> records) {
    // The index is built first because the record base depends on its length, and the fix
    // positions in turn depend on the base and the number of records.
    std::string index;
    index.reserve(records.size() * airway_entry_width);
    for (const auto& rec : records) index += index_entry(rec.name, airway_entry_width);

    // The added 1 makes the position 1-based: a 20-byte index gives 33. decode_airways takes it
    // off again.
    const std::int32_t base = static_cast<std::int32_t>(12 + index.size() + 1);
    ByteWriter w;
    w.i32(static_cast<std::int32_t>(index.size()));
    w.i32(base);
    w.i32(0);
    w.raw(index);
    std::int64_t fix_pos = base + static_cast<std::int64_t>(records.size()) * AirwayRecord::size;
    for (const auto& rec : records) {
        AirwayRecord ar;
        ar.name = FixedText<8>(rec.name);
        // An airway without fixes stores -1. The signed 16-bit field limits an airway to 32768
        // fixes.
        ar.last_fix = static_cast<std::int16_t>(static_cast<std::int64_t>(rec.fixes.size()) - 1);
        ar.fix_position = static_cast<std::int32_t>(fix_pos);
        encode(w, ar);
        // Moves on by this airway's block, so the next record points just past it; an empty airway
        // takes no space.
        fix_pos += static_cast<std::int64_t>(rec.fixes.size()) * AirwayFixEntry::size;
    }
    // Fixes must follow in the order of the records, since the positions above were handed out
    // that way.
    for (const auto& rec : records)
        for (const auto& f : rec.fixes) encode(w, f);
    return std::move(w.bytes());
}

bool decode_airway_header(std::span<const std::uint8_t> bytes, AirwayHeader& out, std::string& error) {
    SpanSource src(bytes);
    return decode_airways(src, out, error);
}

// Walks every airway record to check the file's length but returns only the header and index;
// neither the records nor the fixes are kept.
bool read_airway_header(const std::filesystem::path& path, AirwayHeader& out, std::string& error) {
    const InputFile file(path, record_file_max_size);
    if (!file.is_open()) {
        out = AirwayHeader{};
        error = file.why();
        return false;
    }
    FileSource src(file);
    return decode_airways(src, out, error);
}

// ---- magnetic-variation grid ---------------------------------------------

std::vector<std::uint8_t> encode_magvar_grid(const std::function<double(int, int)>& variation,
                                             std::string_view header_text) {
    // Zero-filled, so whatever the header text and the cells do not cover stays 0.
    std::vector<std::uint8_t> out(magvar_file_size, 0);
    std::copy_n(header_text.begin(), std::min(header_text.size(), magvar_header_size), out.begin());
    for (int lon = 0; lon < magvar_columns; ++lon) {
        for (int lat = -90; lat <= 90; ++lat) {
            // The variation is stored as a count of magvar_unit steps, rounded to the nearest,
            // with halves going to the even count in the default rounding mode.
            const double counts = std::nearbyint(variation(lat, lon) / magvar_unit);
            // Clamped while still a double, because converting a value outside the 16-bit range
            // would be undefined.
            const auto v = static_cast<std::int16_t>(std::clamp(counts, -32768.0, 32767.0));
            const std::size_t at = magvar_offset(lat, lon);
            // Low byte first, in two's complement: a count of -2 is stored as FE FF.
            out[at] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF);
            out[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
        }
    }
    return out;
}

}  // namespace nc
