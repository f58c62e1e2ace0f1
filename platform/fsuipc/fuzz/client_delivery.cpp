// A peer that answers with arbitrary bytes: the client must copy only into
// the destinations it queued, with the sizes it queued.
#include "platform/fsuipc/request_queue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::vector<std::byte> area(4096);
    fsuipc::RequestQueue q;
    q.attach(area, 4096);
    std::array<std::array<std::uint8_t, 64>, 4> dest{};
    // The first bytes choose what is queued: per request a size 0..64.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t n = data[i] % 65;
        if (i % 2 == 0)
            q.queueRead(0x3000 + static_cast<std::uint32_t>(i), n, dest[i].data());
        else
            q.queueWrite(0x3000 + static_cast<std::uint32_t>(i), n, dest[i].data());
    }
    q.terminate();
    // The peer overwrites the area with whatever it likes.
    std::memcpy(area.data(), data + 4, std::min(size - 4, area.size()));
    q.deliver();
    return 0;
}
