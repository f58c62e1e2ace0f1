#include "navcomputer/pages/terminal/procedure_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "navcomputer/navdata/nav_database.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/file_read.h"

namespace nc {

namespace {

template <class T>
T read_le(std::span<const std::uint8_t> b, std::size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;  // the project builds for little-endian hosts only
}

template <class T>
void put_le(std::vector<std::uint8_t>& out, T v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

void put_text(std::vector<std::uint8_t>& out, std::string_view s, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : ' ');
}

std::string text_at(std::span<const std::uint8_t> b, std::size_t at, std::size_t width) {
  return {reinterpret_cast<const char*>(b.data() + at), width};
}

}  // namespace

bool valid_procedure_icao(std::string_view icao) {
  const auto t = rt::trim(icao);
  return !t.empty() && t.size() <= 4 &&
         std::all_of(t.begin(), t.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::optional<std::filesystem::path> procedure_file_path(const std::filesystem::path& data_folder,
                                                         ProcedureKind kind, std::string_view icao) {
  if (!valid_procedure_icao(icao)) return std::nullopt;
  return data_folder / (kind == ProcedureKind::Sid ? "SID" : "STAR") / (std::string(rt::trim(icao)) + ".fmc");
}

std::optional<std::vector<std::uint8_t>> read_procedure_file(const std::filesystem::path& data_folder,
                                                             ProcedureKind kind, std::string_view icao) {
  const auto path = procedure_file_path(data_folder, kind, icao);
  if (!path) return std::nullopt;
  std::string why;
  std::optional<std::string> read = ws::read_regular_file(*path, &why, kProcedureFileCap);
  std::optional<std::vector<std::uint8_t>> bytes;
  if (read) {
    bytes.emplace(read->begin(), read->end());
    why = procedure_file_fault(*bytes);
    if (!why.empty()) bytes.reset();
  }
  if (!bytes && why != "no such file") {
    // Named once for each fault; the airport then has no procedures of the kind.
    static std::set<std::string> told;
    if (told.insert(path->string() + "\n" + why).second)
      std::fprintf(stderr, "Navcomputer: %s\n", ws::file_failure(*path, "refused: " + why).c_str());
  }
  return bytes;
}

std::string procedure_file_fault(std::span<const std::uint8_t> bytes) {
  // Records that do not fit the file are the walker's to raise; what is
  // checked here is what the records that fit would put on the pages.
  const auto text_fault = [&](std::size_t at, std::size_t width) {
    return std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + width),
                       [](std::uint8_t c) { return c != 0 && (c < 0x20 || c >= 0x7F); });
  };
  const int count = bytes.size() < 2 ? 0 : read_le<std::int16_t>(bytes, 0);
  std::size_t at = 2;
  for (int r = 1; r <= count && bytes.size() >= at + kProcedureHeaderSize; ++r) {
    const std::string record = "record " + std::to_string(r);
    if (text_fault(at, 17)) return record + " has control characters in its names";
    const auto legs = read_le<std::int16_t>(bytes, at + 17);
    const std::size_t end = at + kProcedureHeaderSize + kProcedureLegSize * static_cast<std::size_t>(std::max<int>(legs, 0));
    if (legs < 0 || end > bytes.size()) break;
    for (std::size_t l = at + kProcedureHeaderSize; l < end; l += kProcedureLegSize) {
      const auto lat = read_le<float>(bytes, l + 7), lon = read_le<float>(bytes, l + 11);
      const auto alt1 = read_le<std::int32_t>(bytes, l + 15), alt2 = read_le<std::int32_t>(bytes, l + 19);
      if (text_fault(l, 7)) return record + " has a leg with control characters in its ident";
      if (!(std::fabs(lat) <= 90.0f) || !(std::fabs(lon) <= 180.0f)) return record + " has a leg off the earth";
      if (std::min(alt1, alt2) < -2000 || std::max(alt1, alt2) > 60000)
        return record + " has a leg's altitude outside -2000 to 60000 ft";
    }
    at = end;
  }
  return {};
}

ProcedureWalker::ProcedureWalker(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  if (bytes_.size() < 2) rt::raise(kErrPastEnd);
  count_ = std::max<std::int16_t>(0, read_le<std::int16_t>(bytes_, 0));
}

bool ProcedureWalker::next(ProcedureRecordHeader& out) {
  if (done_ >= count_) return false;
  if (bytes_.size() < pos_ + kProcedureHeaderSize) rt::raise(kErrPastEnd);
  const auto legs = read_le<std::int16_t>(bytes_, pos_ + 17);
  if (legs < 0) rt::raise(kErrPastEnd);
  if (legs > 1023) rt::raise_overflow();  // 32 x L leaves the 16-bit range
  const std::size_t end = pos_ + kProcedureHeaderSize + kProcedureLegSize * static_cast<std::size_t>(legs);
  if (end > bytes_.size()) rt::raise(kErrPastEnd);
  out.name = text_at(bytes_, pos_, 7);
  out.transition = text_at(bytes_, pos_ + 7, 7);
  out.runway = text_at(bytes_, pos_ + 14, 3);
  out.leg_count = legs;
  out.legs_offset = pos_ + kProcedureHeaderSize;
  pos_ = end;
  ++done_;
  return true;
}

ProcedureFileLeg ProcedureWalker::leg(const ProcedureRecordHeader& record, std::int16_t i) const {
  if (i < 0 || i >= record.leg_count) rt::raise_subscript();
  const std::size_t at = record.legs_offset + kProcedureLegSize * static_cast<std::size_t>(i);
  if (at + kProcedureLegSize > bytes_.size()) rt::raise(kErrPastEnd);
  ProcedureFileLeg l;
  l.ident = text_at(bytes_, at, 7);
  l.lat = read_le<float>(bytes_, at + 7);
  l.lon = read_le<float>(bytes_, at + 11);
  l.alt1 = read_le<std::int32_t>(bytes_, at + 15);
  l.alt2 = read_le<std::int32_t>(bytes_, at + 19);
  l.restriction = static_cast<char>(bytes_[at + 23]);
  return l;
}

std::vector<std::uint8_t> encode_procedure_file(std::span<const ProcedureFileRecord> records) {
  std::vector<std::uint8_t> out;
  put_le(out, static_cast<std::int16_t>(records.size()));
  for (const auto& r : records) {
    put_text(out, r.name, 7);
    put_text(out, r.transition, 7);
    put_text(out, r.runway, 3);
    put_le(out, static_cast<std::int16_t>(r.legs.size()));
    for (const auto& l : r.legs) {
      put_text(out, l.ident, 7);
      put_le(out, l.lat);
      put_le(out, l.lon);
      put_le(out, l.alt1);
      put_le(out, l.alt2);
      out.push_back(static_cast<std::uint8_t>(l.restriction));
      out.insert(out.end(), 8, 0);
    }
  }
  return out;
}

}  // namespace nc
