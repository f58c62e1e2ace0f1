#pragma once
// Navcomputer's interprocess FSUIPC link.
//
// open() finds the window of class "UIPCMAIN" (else "FS98MAIN"), registers
// the message "FSASMLIB:IPC", adds the global atom
// "FSASMLIB:IPC:<pid hex>:1" and creates the 32768-byte mapping of that
// name, then reads the versions.  process() sends the registered message
// with wParam = the atom by SendMessageTimeout (2000 ms), up to 11 tries
// 100 ms apart (the pauses are ws::Sleep, so they run on the current
// clock), and copies the read answers to their destinations.
//
// Every operation but init/close returns true when done and writes a
// Result code (protocol.h) to result.

#include "platform/fsuipc/request_queue.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace fsuipc {

class IpcClient {
public:
    // (window, message, wParam, lParam, flags, timeout ms, answer) -> nonzero
    // on success, as ws::SendMessageTimeout (the default).
    using Sender = std::function<ws::LRESULT(ws::HWND, ws::UINT, ws::WPARAM, ws::LPARAM, ws::UINT,
                                             ws::UINT, ws::LRESULT*)>;
    static constexpr ws::UINT kSendTimeoutMs = 2000;
    static constexpr int kSendTries = 11;
    static constexpr std::uint32_t kRetryPauseMs = 100;

    explicit IpcClient(Sender sender = {});
    ~IpcClient();
    IpcClient(const IpcClient&) = delete;
    IpcClient& operator=(const IpcClient&) = delete;

    void init();
    void close();
    // requestedSim 0 = any.  Errors 1 to 8 and 14 as the table of protocol.h.
    bool open(std::uint32_t requestedSim, std::uint32_t& result);
    // 9 closed; 15 when used + 4 + size + 16 (read) / + 12 (write) > 32512.
    bool read(std::uint32_t offset, std::uint32_t size, void* destination, std::uint32_t& result);
    bool write(std::uint32_t offset, std::uint32_t size, const void* data, std::uint32_t& result);
    // The first size bytes of text, NUL-padded when size exceeds its length.
    bool writeString(std::uint32_t offset, std::uint32_t size, std::string_view text,
                     std::uint32_t& result);
    // 9 closed, 10 nothing queued, 11 every try timed out, 12 every try
    // failed with a system error, 13 answer not 1 or records altered.
    bool process(std::uint32_t& result);

    bool isOpen() const { return view_ != nullptr; }
    ws::HWND window() const { return window_; }
    ws::UINT messageId() const { return message_; }
    ws::ATOM atom() const { return atom_; }
    std::uint32_t fsuipcVersion() const { return fsuipcVersion_; }
    std::uint32_t simVersion() const { return simVersion_; }
    std::uint32_t libraryVersion() const { return libraryVersion_; }
    // Sends made by the last process() (tests and diagnostics).
    int lastSendCount() const { return lastSends_; }

private:
    Sender sender_;
    RequestQueue queue_;
    ws::HWND window_ = 0;
    ws::UINT message_ = 0;
    ws::ATOM atom_ = 0;
    ws::HANDLE mapping_ = 0;
    void* view_ = nullptr;
    bool viaSimulatorWindow_ = false;
    std::uint32_t fsuipcVersion_ = 0;
    std::uint32_t simVersion_ = 0;
    std::uint32_t libraryVersion_ = 0;
    int lastSends_ = 0;
};

} // namespace fsuipc
