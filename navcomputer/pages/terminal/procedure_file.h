// The SID and STAR files: one file per airport and kind, a 16-bit record
// count and the records back to back (name 7, transition 7, runway 3, leg
// count 16-bit, then 32 bytes per leg). The walker reads the file held
// whole in memory and never reads past its end; the writer makes files for
// the generator and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

enum class ProcedureKind : std::uint8_t { Sid, Star };

inline constexpr std::uint64_t kProcedureFileCap = std::uint64_t{4} << 20;  // bytes
inline constexpr std::size_t kProcedureHeaderSize = 19;
inline constexpr std::size_t kProcedureLegSize = 32;
inline constexpr int kErrPastEnd = 62;  // input past end of file

// An ICAO code makes a file name only as 1 to 4 letters or digits (blanks
// around it trimmed); anything else names no file.
bool valid_procedure_icao(std::string_view icao);
// <data folder>/SID/<ICAO>.fmc or .../STAR/...; nothing for an invalid ICAO.
std::optional<std::filesystem::path> procedure_file_path(const std::filesystem::path& data_folder,
                                                         ProcedureKind kind, std::string_view icao);
// What the records that fit the bytes hold that no procedure holds: texts
// with control characters, a point off the earth or an altitude outside
// -2,000 to 60,000 ft; empty when none (records past the end are left to
// the walker, which raises its error).
std::string procedure_file_fault(std::span<const std::uint8_t> bytes);
// The whole file, or nothing when it is missing, unreadable, above the cap
// or no procedure file (then named once on standard error with the fault).
std::optional<std::vector<std::uint8_t>> read_procedure_file(const std::filesystem::path& data_folder,
                                                             ProcedureKind kind, std::string_view icao);

struct ProcedureFileLeg {
  std::string ident;  // 7 characters as stored
  float lat = 0, lon = 0;
  std::int32_t alt1 = 0, alt2 = 0;
  char restriction = ' ';
};

struct ProcedureRecordHeader {
  std::string name;        // 7 characters as stored
  std::string transition;  // 7
  std::string runway;      // 3
  std::int16_t leg_count = 0;
  std::size_t legs_offset = 0;  // byte offset of leg 0
};

// Walks the records in file order. Damage throws rt::RuntimeError: a leg
// count above 1023 is an overflow (6); a negative leg count or a record
// reaching past the end of the file is error 62. A negative record count
// reads as none.
class ProcedureWalker {
 public:
  explicit ProcedureWalker(std::span<const std::uint8_t> bytes);
  std::int16_t record_count() const noexcept { return count_; }
  // The next record's header, or false after the last.
  bool next(ProcedureRecordHeader& out);
  // Leg i (0 to leg_count - 1) of a record the walker returned.
  ProcedureFileLeg leg(const ProcedureRecordHeader& record, std::int16_t i) const;

 private:
  std::span<const std::uint8_t> bytes_;
  std::int16_t count_ = 0;
  std::int16_t done_ = 0;
  std::size_t pos_ = 2;
};

struct ProcedureFileRecord {
  std::string name, transition, runway;
  std::vector<ProcedureFileLeg> legs;
};

// The file form of the records (texts blank-padded or cut to width; the
// 8 unread bytes of a leg are zero).
std::vector<std::uint8_t> encode_procedure_file(std::span<const ProcedureFileRecord> records);

}  // namespace nc
