#pragma once
// The FSUIPC server side, for the simulator host: an offset-addressed
// memory of 64 KiB with typed accessors and hooks, executing request
// buffers of both links.
//
// Initial contents: FSUIPC version (0x3304) 0x34010000, simulator version
// (0x3308) 0xFADE0008, pushback state (0x31F0) 3 = none; everything else 0.
// Offsets the host keeps up to date or watches: 0x31F0/0x31F4 (pushback
// state/command), 0x0888 (control stand), 0xF080 (96 traffic records of
// 40 bytes), 0x0560/0x0568 (latitude/longitude, 8 bytes each), 0x0580
// (heading), 0x05DC (slew), 0x0264 (pause).
//
// Requests reaching past the memory read zeros beyond its end and write
// nothing beyond it.

#include "platform/winsys/windows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

namespace fsuipc {

inline constexpr std::uint32_t kOffPause = 0x0264;
inline constexpr std::uint32_t kOffLatitude = 0x0560;
inline constexpr std::uint32_t kOffLongitude = 0x0568;
inline constexpr std::uint32_t kOffHeading = 0x0580;
inline constexpr std::uint32_t kOffSlew = 0x05DC;
inline constexpr std::uint32_t kOffControlStand = 0x0888;
inline constexpr std::uint32_t kOffPushbackState = 0x31F0;
inline constexpr std::uint32_t kOffPushbackCommand = 0x31F4;
inline constexpr std::uint32_t kOffTraffic = 0xF080;
inline constexpr std::uint32_t kTrafficRecords = 96;
inline constexpr std::uint32_t kTrafficRecordSize = 40;

class Server {
public:
    static constexpr std::uint32_t kMemorySize = 0x10000;

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Typed access (little-endian, unaligned allowed).  Out-of-range
    // accesses read zeros / write nothing.
    template <typename T> T get(std::uint32_t offset) const {
        T v{};
        readBytes(offset, sizeof(T), &v);
        return v;
    }
    template <typename T> void set(std::uint32_t offset, T value) {
        writeBytes(offset, sizeof(T), &value);
    }
    void readBytes(std::uint32_t offset, std::uint32_t size, void* out) const;
    void writeBytes(std::uint32_t offset, std::uint32_t size, const void* data);

    // Hooks on a range [first, first + size): a read hook runs before a
    // request reads bytes of the range (to refresh them), a write hook after
    // a request wrote bytes of it, with the request's offset and data.
    // Accessor calls run no hooks.
    using ReadHook = std::function<void(std::uint32_t offset, std::uint32_t size)>;
    using WriteHook =
        std::function<void(std::uint32_t offset, std::span<const std::byte> data)>;
    void addReadHook(std::uint32_t first, std::uint32_t size, ReadHook hook);
    void addWriteHook(std::uint32_t first, std::uint32_t size, WriteHook hook);

    // Executes the records of buf in place: fills read requests, applies
    // writes.  True when the records end with an end word inside buf.
    bool execute(std::span<std::byte> buf);

    // Serves both links on window (a window of this process, normally of
    // class "UIPCMAIN" or "FS98MAIN"): message 0x47F (lParam = a buffer of
    // this process, wParam = its bytes of requests; at most 32512 + 4 bytes
    // are looked at) and the registered "FSASMLIB:IPC" (wParam = the atom
    // naming the area, which must be "FSASMLIB:IPC:..."); 0x47F from another
    // process is refused (its lParam is an address).  Other messages go to
    // the window's previous procedure.  Answers 1 when done, 0 otherwise.
    bool attach(ws::HWND window);
    void detach();
    ws::HWND attachedWindow() const { return window_; }

    // The message handling behind attach(), for hosts with their own
    // window procedure: true when msg was one of the two.
    bool handleMessage(ws::UINT msg, ws::WPARAM wParam, ws::LPARAM lParam, ws::LRESULT* answer);

    // Requests executed so far (tests, diagnostics).
    std::uint64_t requestCount() const { return requests_; }
    // The library version a client last wrote to 0x330A (that offset keeps
    // reading as the high word of the simulator version, 0xFADE).
    std::uint16_t libraryVersion() const { return libraryVersion_; }

private:
    struct Hook {
        std::uint32_t first, size;
        ReadHook read;
        WriteHook write;
    };
    std::vector<std::byte> memory_;
    std::vector<Hook> hooks_;
    ws::HWND window_ = 0;
    ws::UINT ipcMessage_ = 0;
    ws::WndProc previous_;
    std::uint64_t requests_ = 0;
    std::uint16_t libraryVersion_ = 0;
};

} // namespace fsuipc
