/*
 * Turns a block name and a field path into a block, a byte offset and a type, and reads the value
 * found there from shared memory. Locating works on names and constant tables alone and touches no
 * memory; mapping then opens the block and checks its size before anything is looked at. Reading
 * joins the two and copies the value out while the view is still open. A mapped block owns its
 * handle and view, so every early return releases what was opened. Failures come back as an empty
 * result or false, with the reason in the caller's error string.
 */
#include "simhost/block_fields.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/winsys/shared_memory.h"
#include "sharedblocks/flight_plan.h"

namespace simhost {

namespace {

using blocks::FieldType;
namespace fp = blocks::flight_plan;

// One member of a record: `count` values `stride` bytes apart.
struct Member {
    std::string_view name;
    std::size_t offset;
    FieldType type;
    std::size_t count = 1;
    // The default suits packed four-byte values; a member whose values lie further apart gives its
    // own stride.
    std::size_t stride = 4;
};

// The catalog counts offsets from the start of the block, while the member tables count from the
// start of a record. Each helper takes off its record array's base; the offset must not lie below
// that base, since the unsigned difference would wrap.
constexpr std::size_t in_wpt(std::size_t offset) { return offset - fp::kWptBase; }
constexpr std::size_t in_rwy(std::size_t offset) { return offset - fp::kRwyBase; }
constexpr std::size_t in_hold(std::size_t offset) { return offset - fp::kHoldBase; }
constexpr std::size_t in_fix(std::size_t offset) { return offset - fp::kFixInfoBase; }

// Record 0 serves as the pattern for all waypoints: its member offsets less the base hold for any
// index.
constexpr fp::Wpt kW = fp::wpt(0);
constexpr Member kWptMembers[] = {
    {"ident", in_wpt(kW.ident.offset), FieldType::Ident},     {"lat", in_wpt(kW.lat.offset), FieldType::Float32},
    {"lon", in_wpt(kW.lon.offset), FieldType::Float32},       {"type_code", in_wpt(kW.type_code.offset), FieldType::Int32},
    {"eta", in_wpt(kW.eta.offset), FieldType::Float32},       {"restriction", in_wpt(kW.restriction.offset), FieldType::Int32},
    {"alt1", in_wpt(kW.alt1.offset), FieldType::Int32},       {"alt2", in_wpt(kW.alt2.offset), FieldType::Int32},
    {"phase", in_wpt(kW.phase.offset), FieldType::Int32},     {"speed", in_wpt(kW.speed.offset), FieldType::Float32},
    {"frequency", in_wpt(kW.frequency.offset), FieldType::Int32}, {"hold_flag", in_wpt(kW.hold_flag.offset), FieldType::Int32},
};

constexpr fp::Rwy kR = fp::rwy(0);
constexpr Member kRwyMembers[] = {
    {"ident", in_rwy(kR.ident.offset), FieldType::Ident},         {"lat", in_rwy(kR.lat.offset), FieldType::Float32},
    {"lon", in_rwy(kR.lon.offset), FieldType::Float32},           {"opp_lat", in_rwy(kR.opp_lat.offset), FieldType::Float32},
    {"opp_lon", in_rwy(kR.opp_lon.offset), FieldType::Float32},   {"heading", in_rwy(kR.heading.offset), FieldType::Float32},
    {"opp_heading", in_rwy(kR.opp_heading.offset), FieldType::Float32},
};

constexpr fp::HoldPt kH = fp::hold_pt(0);
// The corner values are 8 bytes apart, so corner_lat[2] is 16 bytes past corner_lat[0]. The last
// entry, "word", reaches the record as 40 raw integers from its start: word[3] is the four bytes
// at 12, whichever named member lies there.
constexpr Member kHoldMembers[] = {
    {"corner_lat", in_hold(kH.corner_lat[0].offset), FieldType::Float32, 4, 8},
    {"corner_lon", in_hold(kH.corner_lon[0].offset), FieldType::Float32, 4, 8},
    {"inbound_course", in_hold(kH.inbound_course.offset), FieldType::Float32},
    {"turn_dir", in_hold(kH.turn_dir.offset), FieldType::Int32},
    {"speed", in_hold(kH.speed.offset), FieldType::Int32},
    {"entry_last", in_hold(kH.entry_last.offset), FieldType::Float32},
    {"entry_lat", in_hold(kH.entry_lat[0].offset), FieldType::Float32, 6},
    {"entry_lon", in_hold(kH.entry_lon[0].offset), FieldType::Float32, 6},
    {"guide_lat", in_hold(kH.guide_lat[0].offset), FieldType::Float32, 3},
    {"guide_lon", in_hold(kH.guide_lon[0].offset), FieldType::Float32, 3},
    {"word", 0, FieldType::Int32, 40},
};

constexpr Member kFixMembers[] = {
    {"ident", in_fix(fp::fix_info.ident.offset), FieldType::Ident},
    {"lat", in_fix(fp::fix_info.lat.offset), FieldType::Float32},
    {"lon", in_fix(fp::fix_info.lon.offset), FieldType::Float32},
    {"rows", in_fix(fp::fix_info.rows.offset), FieldType::Int32},
    {"radial", in_fix(fp::fix_info.radial.offset), FieldType::Float32, fp::kFixRows},
    {"distance", in_fix(fp::fix_info.distance.offset), FieldType::Float32, fp::kFixRows},
};

// An unknown record gives an empty list, so the member search in locate_block_field finds nothing
// and reports the field as missing.
std::span<const Member> members_of(std::string_view record) {
    if (record == "wpt") return kWptMembers;
    if (record == "rwy") return kRwyMembers;
    if (record == "hold_pt") return kHoldMembers;
    if (record == "fix_info") return kFixMembers;
    return {};
}

// "name" or "name[i]": the name and the index (0 when none); nullopt for a
// malformed index.
std::optional<std::pair<std::string_view, std::size_t>> split_index(std::string_view text) {
    const auto open = text.find('[');
    if (open == std::string_view::npos) return std::pair{text, std::size_t{0}};
    // The text holds a '[' here, so back() has a character to read. "vpt[]" is refused because 3 +
    // 2 reaches its size of 5; "vpt[2]", of size 6, goes on.
    if (text.back() != ']' || open + 2 >= text.size()) return std::nullopt;
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    std::size_t index = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The number must use up all the characters between the brackets. "2x" and "1][2" leave some
    // over, "-1" does not parse as unsigned, and an index too large for size_t sets the error
    // code.
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return std::pair{text.substr(0, open), index};
}

}  // namespace

std::optional<BlockField> locate_block_field(std::string_view block, std::string_view field, std::string& error) {
    std::optional<blocks::BlockId> id;
    for (const auto& b : blocks::kBlocks)
        if (b.mapping_name == block) id = b.id;
    // The mapping name is tried first, and the block name only when no mapping matches.
    if (!id) id = blocks::block_by_name(block);
    if (!id) {
        error = "no block \"" + std::string(block) + "\"";
        return std::nullopt;
    }
    const auto no_field = [&] {
        error = "no field \"" + std::string(field) + "\" in " + std::string(block);
        return std::nullopt;
    };
    const auto dot = field.find('.');
    // Without a dot, substr takes the whole path, so plain fields and records share this step.
    const auto head = split_index(field.substr(0, dot));
    if (!head) return no_field();
    const blocks::FieldInfo* f = blocks::find_field(*id, head->first);
    // A missing index counts as 0, so "vpt" and "vpt[0]" mean the same element. An index equal to
    // the count is already out of range.
    if (!f || head->second >= f->count) return no_field();
    if (f->type != FieldType::Record) {
        if (dot != std::string_view::npos) return no_field();
        // Identifiers are spaced by their fixed width, numbers by 4 bytes: element 2 of a number
        // array is 8 bytes past its start.
        const std::size_t elem = f->type == FieldType::Ident ? blocks::kIdentWidth : 4;
        return BlockField{*id, f->offset + head->second * elem, f->type};
    }
    // A record is named with its index: "wpt[0].lat", never "wpt.lat".
    if (dot == std::string_view::npos || field.substr(0, dot).find('[') == std::string_view::npos) return no_field();
    const auto member = split_index(field.substr(dot + 1));
    if (!member) return no_field();
    // The field's width spans all its records, so dividing by the count gives the distance from
    // one record to the next.
    const std::size_t record_size = f->width / f->count;
    for (const Member& m : members_of(f->name)) {
        if (m.name != member->first) continue;
        if (member->second >= m.count) return no_field();
        // Four parts add up: the array's start, the record, the member and the value within it.
        // For hold_pt[1].corner_lon[2] that is the array offset, one record size, the offset of
        // corner_lon and 2 * 8 bytes.
        return BlockField{*id, f->offset + head->second * record_size + m.offset + member->second * m.stride, m.type};
    }
    return no_field();
}

std::string block_size_refusal(blocks::BlockId id, std::uint32_t size) {
    const blocks::BlockSpec& spec = blocks::spec(id);
    return "the shared memory \"" + std::string(spec.mapping_name) + "\" is " + std::to_string(size) +
           " bytes, not the block's " + std::to_string(spec.size) + " (another program made it under the name)";
}

std::string wrong_size_blocks() {
    for (const blocks::BlockSpec& spec : blocks::kBlocks) {
        const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_READ, false, spec.mapping_name);
        // A block that nobody has created is no mismatch, so it is passed over.
        if (h == 0) continue;
        const std::uint32_t size = ws::MappingSize(h);
        // Closed before the comparison, so that the early return leaves no handle open.
        ws::CloseHandle(h);
        if (size != spec.size) return block_size_refusal(spec.id, size);
    }
    return {};
}

// Either part may be missing after a failed map_block, so each is tested on its own.
MappedBlock::~MappedBlock() {
    if (base) ws::UnmapViewOfFile(base);
    if (handle) ws::CloseHandle(handle);
}

// The target must come in empty, because its handle and base are overwritten without being
// released. When a later step fails, the opened handle stays in it for the destructor to close.
bool map_block(MappedBlock& m, blocks::BlockId id, bool write, std::string& error) {
    const blocks::BlockSpec& spec = blocks::spec(id);
    const auto access = write ? ws::FILE_MAP_WRITE : ws::FILE_MAP_READ;
    m.handle = ws::OpenFileMapping(access, false, spec.mapping_name);
    if (!m.handle) {
        error = std::string(spec.mapping_name) + " does not exist";
        return false;
    }
    // Only a mapping of the block's own size is looked into: a field is never
    // read or written past the end of a smaller one (another program's
    // under the name).
    if (const std::uint32_t size = ws::MappingSize(m.handle); size != spec.size) {
        error = block_size_refusal(id, size);
        return false;
    }
    m.base = static_cast<unsigned char*>(ws::MapViewOfFile(m.handle, access, 0, 0, spec.size));
    if (!m.base) {
        error = "cannot map " + std::string(spec.mapping_name);
        return false;
    }
    return true;
}

// The field is located before the block is opened, so a misspelt name is reported as such even
// when the block does not exist.
std::optional<BlockValue> read_block(std::string_view block, std::string_view field, std::string& error) {
    const auto f = locate_block_field(block, field, error);
    if (!f) return std::nullopt;
    MappedBlock m;
    if (!map_block(m, f->block, false, error)) return std::nullopt;
    BlockValue v;
    const unsigned char* p = m.base + f->offset;
    if (f->type == blocks::FieldType::Ident) {
        v.is_text = true;
        // An identifier that fills all 8 bytes has no terminator, so the length search stops
        // there.
        v.text.assign(reinterpret_cast<const char*>(p), ::strnlen(reinterpret_cast<const char*>(p), 8));
    } else if (f->type == blocks::FieldType::Float32) {
        float x;
        // Copying the bytes avoids any demand on the alignment or type of the shared memory.
        std::memcpy(&x, p, 4);
        v.number = x;
    } else {
        std::int32_t x;
        std::memcpy(&x, p, 4);
        // A double holds every 32-bit integer exactly, so nothing is lost here.
        v.number = x;
    }
    return v;
}

}  // namespace simhost
