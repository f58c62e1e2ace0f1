// Both readers over arbitrary bytes: the airport file and the flight-log
// file, each as the loader reads it (magic, bounded count, records).
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/tripsheet/sked_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tripsheet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        Stream s(bytes);
        std::string magic;
        std::int32_t count = 0;
        ReadStreamTag(s, 8, magic);
        if (ReadStreamCount(s, kAirportMinBytes, count))
            for (std::int32_t i = 0; i < count; ++i) {
                TAirport a;
                if (!a.LoadFromStream(s)) break;
            }
    }
    {
        Stream s(bytes);
        std::string magic;
        std::int32_t count = 0;
        ReadStreamTag(s, 8, magic);
        if (ReadStreamCount(s, kFlightLogMinBytes, count))
            for (std::int32_t i = 0; i < count; ++i) {
                TFlightLog log;
                if (!log.LoadFromStream(s)) break;
            }
    }
    return 0;
}
