#pragma once
// The module's one FSUIPC link: an in-process client on a module-static
// request buffer, opened at the MSYS connect and forgotten at its
// disconnect.  Each operation returns true when done and writes the error
// code (0 = success; 9 while the link is closed) to result.

#include <cstdint>

namespace fsuipc {
class InProcClient;
}

namespace gp {

// Bytes of the request buffer: the most the link uses.  The largest request
// of the module, the traffic table (3840 bytes), takes 3860.
inline constexpr std::uint32_t kFsuipcBufferSize = 32512;

bool fsuipc_link_read(std::uint32_t offset, std::uint32_t size, void* destination, std::uint32_t* result);
bool fsuipc_link_write(std::uint32_t offset, std::uint32_t size, const void* data, std::uint32_t* result);
bool fsuipc_link_process(std::uint32_t* result);

// The client itself (tests, and users that queue with its own calls).
fsuipc::InProcClient& fsuipc_link();

}  // namespace gp
