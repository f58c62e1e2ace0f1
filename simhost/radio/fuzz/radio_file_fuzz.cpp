// Feeds arbitrary bytes to the radio stations file's reader.  A file it
// takes builds a station table whose receivers are then asked from a few
// positions: nothing may overflow or read out of bounds on the way.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simhost/radio/radio_file.h"
#include "simhost/radio/stations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace simhost::radio;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto records = decode_radio_file(bytes, &why);
    if (!records) {
        if (why.empty()) __builtin_trap();  // every refusal says why
        return 0;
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
    return 0;
}
