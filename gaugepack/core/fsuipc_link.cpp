/*
 * Gives the whole module one FSUIPC client over one static buffer. As usual with FSUIPC, reads and
 * writes are queued and carried out by the process call, so a read's destination must stay valid
 * until then.
 */
#include "gaugepack/core/fsuipc_link.h"

#include <cstddef>

#include "gaugepack/core/steps.h"
#include "platform/fsuipc/inproc_client.h"

namespace gp {

namespace {

alignas(8) std::byte g_buffer[kFsuipcBufferSize];

// Callers that pass null share one static, so its value means nothing to them.
std::uint32_t& scratch(std::uint32_t* result) {
  static std::uint32_t ignored;
  return result != nullptr ? *result : ignored;
}

}  // namespace

fsuipc::InProcClient& fsuipc_link() {
  static fsuipc::InProcClient client;
  return client;
}

// Any simulator version is taken.
void fsuipc_link_open() {
  std::uint32_t result = 0;
  fsuipc_link().open(0, result, g_buffer, kFsuipcBufferSize);
}

void fsuipc_link_mark_closed() { fsuipc_link().close(); }

bool fsuipc_link_read(std::uint32_t offset, std::uint32_t size, void* destination, std::uint32_t* result) {
  return fsuipc_link().read(offset, size, destination, scratch(result));
}

bool fsuipc_link_write(std::uint32_t offset, std::uint32_t size, const void* data, std::uint32_t* result) {
  return fsuipc_link().write(offset, size, data, scratch(result));
}

bool fsuipc_link_process(std::uint32_t* result) { return fsuipc_link().process(scratch(result)); }

}  // namespace gp
