#pragma once
// Writing both file kinds, in the form the readers take: for the sample
// files that ship with the program and for test fixtures (which also build
// damaged files from the raw primitives).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tripsheet/sked_types.h"

namespace tripsheet {

class StreamWriter {
public:
    void integer(std::int32_t v);
    // A string with its terminating NUL (counted in the length).
    void string(std::string_view text);
    // A tag: the characters and one NUL.
    void tag(std::string_view text);
    void raw(std::string_view bytes) { bytes_ += bytes; }
    const std::string& bytes() const noexcept { return bytes_; }

private:
    std::string bytes_;
};

void WriteRecord(StreamWriter& w, const TAirport& airport);
void WriteRecord(StreamWriter& w, const TAlternate& alternate);
void WriteRecord(StreamWriter& w, const TRouteLeg& leg);
void WriteRecord(StreamWriter& w, const TTripInfo& trip);
void WriteRecord(StreamWriter& w, const TWaypoint& waypoint);
void WriteRecord(StreamWriter& w, const TFlightLog& log);

// The bytes of one FLOG record, and of whole files.
std::string FlightLogBytes(const TFlightLog& log);
std::string AirportFileBytes(const std::vector<TAirport>& airports);
std::string FlightLogFileBytes(const std::vector<TFlightLog>& logs);

// Writes bytes to a file; false when it cannot be written.
bool SaveBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tripsheet
