/*
 * Turns numeric codes into fixed texts by plain array index, so the order of the strings is the
 * mapping and nullptr marks a code past the end.
 */
#include "platform/fsuipc/protocol.h"

#include <array>

namespace fsuipc {

const char* resultText(std::uint32_t code) {
    // Each position must equal its Result value. Code 13 gives "IPC request contains bad data" and
    // 16 gives nullptr.
    static constexpr std::array<const char*, 16> texts = {
        "Okay",
        "Attempt to Open when already Open",
        "Cannot link to FSUIPC",
        "Failed to Register common message with Windows",
        "Failed to create Atom for mapping filename",
        "Failed to create a file mapping object",
        "Failed to open a view to the file map",
        "Incorrect version of FSUIPC, or not FSUIPC",
        "Sim is not version requested",
        "Call cannot execute, link not Open",
        "Call cannot execute: no requests accumulated",
        "IPC timed out all retries",
        "IPC sendmessage failed all retries",
        "IPC request contains bad data",
        "Maybe running on WideClient, but FS not running on Server, or wrong FSUIPC",
        "Read or Write request cannot be added, memory for Process is full",
    };
    return code < texts.size() ? texts[code] : nullptr;
}

const char* simulatorText(std::uint32_t code) {
    // A version reported by a server can lie beyond this table: 8 gives nullptr, so callers must
    // test before printing.
    static constexpr std::array<const char*, 6> texts = {"Any", "FS98", "FS2K", "CFS2", "CFS1", "FLY"};
    return code < texts.size() ? texts[code] : nullptr;
}

} // namespace fsuipc
