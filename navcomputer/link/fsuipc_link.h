// Navcomputer's FSUIPC link: the operations the program calls, over one
// interprocess client.  Each returns a 16-bit Boolean (kTrue on success) and
// sets the client's result code (0 "Okay" ... 15) through its last argument.
// The users close and reopen the link for every use and send each write at
// once; the start-up opens it once and ignores the outcome.
#pragma once

#include <cstdint>
#include <string_view>

namespace fsuipc {
class IpcClient;
}

namespace nc {

void fsuipc_init();
void fsuipc_close();
std::int16_t fsuipc_open(std::int32_t requested_sim, std::int32_t& result);
std::int16_t fsuipc_read(std::int32_t offset, std::int32_t size, void* destination, std::int32_t& result);
std::int16_t fsuipc_write(std::int32_t offset, std::int32_t size, const void* source, std::int32_t& result);
std::int16_t fsuipc_write_string(std::int32_t offset, std::int32_t size, std::string_view text,
                                 std::int32_t& result);
std::int16_t fsuipc_process(std::int32_t& result);

// The program's one client.
fsuipc::IpcClient& fsuipc_client();

// The link's two frame hooks: at start-up close, init and open with 0
// (outcome ignored); at the end close.
void install_fsuipc_hooks();

// Closes the link, opens it again with 0 and, when that succeeds, queues one
// write and sends it at once.  False when any step failed.
bool fsuipc_write_now(std::int32_t offset, std::int32_t size, const void* source);

// FSUIPC offsets the program writes.
inline constexpr std::int32_t kOffLatitude = 0x0560;
inline constexpr std::int32_t kOffLongitude = 0x0568;
inline constexpr std::int32_t kOffHeading = 0x0580;
inline constexpr std::int32_t kOffSlew = 0x05DC;
inline constexpr std::int32_t kOffPause = 0x0264;

}  // namespace nc
