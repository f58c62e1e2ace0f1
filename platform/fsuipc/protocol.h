#pragma once
// The FSUIPC request-buffer protocol shared by both clients and the server.
//
// A request buffer holds records one after another, little-endian:
//   read:  u32 kind = 1, u32 offset, u32 size, u32 destination, size bytes
//   write: u32 kind = 2, u32 offset, u32 size, size bytes of data
//   end:   u32 0
// The destination field carries a handle into the client's own table of
// destinations (1-based, 0 = none), never an address: the client copies an
// answer only where its own table says, with the size it queued itself.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace fsuipc {

inline constexpr std::uint32_t kKindEnd = 0, kKindRead = 1, kKindWrite = 2;
inline constexpr std::uint32_t kReadHeader = 16, kWriteHeader = 12, kEndWord = 4;

// Largest usable buffer and the shared area of the interprocess link.
inline constexpr std::uint32_t kMaxUsable = 32512;
inline constexpr std::uint32_t kIpcAreaSize = 32768;

// The in-process request message, sent to the window of class "UIPCMAIN":
// wParam = bytes of requests (without the end word), lParam = the buffer.
inline constexpr std::uint32_t kInProcMessage = 0x47F;
inline constexpr const char* kServerClass = "UIPCMAIN";
inline constexpr const char* kSimulatorClass = "FS98MAIN";
// The interprocess request message (registered), wParam = the atom naming
// the area mapping, lParam = 0.
inline constexpr const char* kIpcMessageName = "FSASMLIB:IPC";

// Version handshake
inline constexpr std::uint32_t kOffFsuipcVersion = 0x3304;
inline constexpr std::uint32_t kOffSimVersion = 0x3308;
inline constexpr std::uint32_t kOffLibVersion = 0x330A;
inline constexpr std::uint32_t kMinFsuipcVersion = 0x19980005;
inline constexpr std::uint32_t kSimCheckWord = 0xFADE;
inline constexpr std::uint16_t kInProcLibraryVersion = 1100;

// Result codes (both clients use the same numbers)
enum Result : std::uint32_t {
    kOk = 0,
    kErrOpen = 1,         // already open
    kErrNoFs = 2,         // no server window
    kErrRegMsg = 3,       // message registration failed
    kErrAtom = 4,         // atom for the area name failed
    kErrMap = 5,          // area mapping failed
    kErrView = 6,         // view failed (in-process: no or small buffer)
    kErrVersion = 7,      // not FSUIPC, or too old
    kErrWrongFs = 8,      // simulator is not the version asked for
    kErrNotOpen = 9,
    kErrNoData = 10,      // nothing queued
    kErrTimeout = 11,     // every send timed out
    kErrSendMsg = 12,     // every send failed with a system error
    kErrData = 13,        // the answer was not 1, or the records came back altered
    kErrRunning = 14,     // went through the simulator window and versions are wrong
    kErrSize = 15,        // request does not fit
};

// Texts of the result codes ("Okay" ...), nullptr for other codes.
const char* resultText(std::uint32_t code);
// Texts of the requested simulator codes 0..5 ("Any" ...), nullptr beyond.
const char* simulatorText(std::uint32_t code);

inline std::uint32_t loadU32(const std::byte* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void storeU32(std::byte* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// One record as found in a buffer.
struct Record {
    std::uint32_t kind = 0, offset = 0, size = 0, destination = 0;
    std::size_t position = 0;   // of the header
    std::size_t dataPosition = 0;
};

// Walks records from the start of buf, bounds-checked: calls visit(record)
// for each read or write record that lies wholly inside buf.  Returns true
// when the walk reached an end word; false on any other kind or a record
// running past the end (the walk stops there, *stopAt = its position).
template <typename Visit>
bool walkRecords(std::span<std::byte> buf, Visit&& visit, std::size_t* stopAt = nullptr) {
    std::size_t pos = 0;
    for (;;) {
        if (buf.size() - pos < 4 || pos > buf.size()) break;
        Record r;
        r.position = pos;
        r.kind = loadU32(buf.data() + pos);
        if (r.kind == kKindEnd) return true;
        const std::uint32_t header = r.kind == kKindRead ? kReadHeader
                                     : r.kind == kKindWrite ? kWriteHeader : 0;
        if (header == 0 || buf.size() - pos < header) break;
        r.offset = loadU32(buf.data() + pos + 4);
        r.size = loadU32(buf.data() + pos + 8);
        r.destination = r.kind == kKindRead ? loadU32(buf.data() + pos + 12) : 0;
        r.dataPosition = pos + header;
        if (buf.size() - r.dataPosition < r.size) break;
        visit(r);
        pos = r.dataPosition + r.size;
    }
    if (stopAt) *stopAt = pos;
    return false;
}

} // namespace fsuipc
