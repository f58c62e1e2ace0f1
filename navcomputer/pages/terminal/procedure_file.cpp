#include "navcomputer/pages/terminal/procedure_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "navcomputer/navdata/nav_database.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/fixed_text.h"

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
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
  return read_whole_file(*path, kProcedureFileCap);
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
