// Feeds arbitrary bytes to the radio stations file's reader.  A file it
// takes builds a station table whose receivers are then asked from a few
// positions: nothing may overflow or read out of bounds on the way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "simhost/radio/radio_file.h"
#include "simhost/radio/stations.h"

namespace {

using namespace simhost::radio;

void load(std::string_view bytes) {
    std::string why;
    const auto records = decode_radio_file(bytes, &why);
    if (!records) {
        if (why.empty()) __builtin_trap();  // every refusal says why
        return;
    }
    for (const FileRecord& r : *records)
        if (!valid_radio_record(r)) __builtin_trap();
    const StationTable table(*records);
    for (const FileRecord& r : *records) {
        for (const auto& a : {AircraftPosition::at(r.lat, r.lon, 3000), AircraftPosition::at(-r.lat, -r.lon, 40000)}) {
            (void)table.tune_vhf(r.frequency, a);
            (void)table.tune_ndb(r.frequency, a);
            (void)table.marker(a);
        }
        (void)table.localizer(text_of(r.airport), text_of(r.runway));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    load(bytes);
    // The same bytes as the records of a file with a right header, so that
    // the table is built from whatever records they hold.
    const std::uint32_t record = sizeof(FileRecord);
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(size / record, 64));
    std::string framed(kFileMagic, 8);
    framed.append(reinterpret_cast<const char*>(&record), 4);
    framed.append(reinterpret_cast<const char*>(&count), 4);
    framed.append(bytes.substr(0, std::size_t{count} * record));
    load(framed);
    return 0;
}
