#include "navcomputer/link/fsuipc_link.h"

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "platform/fsuipc/ipc_client.h"
#include "platform/fsuipc/protocol.h"

namespace nc {

namespace {

std::int16_t answer(bool ok, std::uint32_t code, std::int32_t& result) {
  result = static_cast<std::int32_t>(code);
  return ok ? kTrue : kFalse;
}

// Offsets and sizes are the caller's numbers; a negative one is no request.
bool bad(std::int32_t offset, std::int32_t size) { return offset < 0 || size < 0; }

}  // namespace

fsuipc::IpcClient& fsuipc_client() {
  static fsuipc::IpcClient client;
  return client;
}

void fsuipc_init() { fsuipc_client().init(); }
void fsuipc_close() { fsuipc_client().close(); }

std::int16_t fsuipc_open(std::int32_t requested_sim, std::int32_t& result) {
  std::uint32_t r = 0;
  const bool ok = fsuipc_client().open(static_cast<std::uint32_t>(requested_sim), r);
  return answer(ok, r, result);
}

std::int16_t fsuipc_read(std::int32_t offset, std::int32_t size, void* destination, std::int32_t& result) {
  std::uint32_t r = fsuipc::kErrSize;
  const bool ok = !bad(offset, size) &&
                  fsuipc_client().read(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size), destination, r);
  return answer(ok, r, result);
}

std::int16_t fsuipc_write(std::int32_t offset, std::int32_t size, const void* source, std::int32_t& result) {
  std::uint32_t r = fsuipc::kErrSize;
  const bool ok = !bad(offset, size) &&
                  fsuipc_client().write(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size), source, r);
  return answer(ok, r, result);
}

std::int16_t fsuipc_write_string(std::int32_t offset, std::int32_t size, std::string_view text, std::int32_t& result) {
  std::uint32_t r = fsuipc::kErrSize;
  const bool ok = !bad(offset, size) && fsuipc_client().writeString(static_cast<std::uint32_t>(offset),
                                                                     static_cast<std::uint32_t>(size), text, r);
  return answer(ok, r, result);
}

std::int16_t fsuipc_process(std::int32_t& result) {
  std::uint32_t r = 0;
  const bool ok = fsuipc_client().process(r);
  return answer(ok, r, result);
}

bool fsuipc_write_now(std::int32_t offset, std::int32_t size, const void* source) {
  std::int32_t result = 0;
  fsuipc_close();
  if (!fsuipc_open(0, result)) return false;
  return fsuipc_write(offset, size, source, result) && fsuipc_process(result);
}

void install_fsuipc_hooks() {
  hooks().fsuipc_open = [] {
    std::int32_t result = 0;
    fsuipc_close();
    fsuipc_init();
    fsuipc_open(0, result);
  };
  hooks().fsuipc_close = [] { fsuipc_close(); };
}

}  // namespace nc
