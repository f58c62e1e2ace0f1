// Any request buffer: the server must stay inside it and its memory.
#include "platform/fsuipc/server.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fsuipc::Server server;
    std::vector<std::byte> buf(size);
    for (std::size_t i = 0; i < size; ++i) buf[i] = static_cast<std::byte>(data[i]);
    server.execute(buf);
    return 0;
}
