#pragma once
// Gaugepack's in-process FSUIPC link: requests queued in a buffer that the
// caller owns, carried by one message 0x47F to the window of class
// "UIPCMAIN" in the same process (wParam = bytes of requests, lParam = the
// buffer address); the server answers in place and the client then copies
// the read answers to their destinations.
//
// Every operation returns true when done and writes a Result code
// (protocol.h) to result.  Closed until open(); close() forgets the link.

#include "platform/fsuipc/request_queue.h"
#include "platform/winsys/windows.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace fsuipc {

class InProcClient {
public:
    using Sender = std::function<ws::LRESULT(ws::HWND, ws::UINT, ws::WPARAM, ws::LPARAM)>;

    // sender: how the message is sent (default ws::SendMessage).
    explicit InProcClient(Sender sender = {});

    // Opens with the caller's buffer (at least 32 bytes; only the first
    // 32512 are used) and checks the versions; simVersion 0 accepts any.
    // Errors: 1 already open, 6 no/small buffer, 2 no "UIPCMAIN" window,
    // 7 not FSUIPC or too old, 8 other simulator, or a failing handshake's code.
    bool open(std::uint32_t simVersion, std::uint32_t& result, std::byte* buffer,
              std::uint32_t size);
    // Queues a read (destination nullptr = answer dropped): 9 closed,
    // 15 when used + size + 20 > usable.
    bool read(std::uint32_t offset, std::uint32_t size, void* destination, std::uint32_t& result);
    // Queues a write: 9 closed, 15 when used + size + 16 > usable.
    bool write(std::uint32_t offset, std::uint32_t size, const void* data, std::uint32_t& result);
    // Sends the queue: 9 closed, 10 nothing queued, 13 answer not 1 (nothing
    // delivered) or a record came back altered (delivery stops there).  The
    // queue is empty afterwards whatever happened.
    bool process(std::uint32_t& result);
    // The disconnect: forgets the window and the buffer.
    void close();

    bool isOpen() const { return queue_.attached(); }
    ws::HWND window() const { return window_; }
    std::uint32_t fsuipcVersion() const { return fsuipcVersion_; }
    std::uint32_t simVersion() const { return simVersion_; }
    std::uint32_t usable() const { return queue_.usable(); }

private:
    Sender sender_;
    RequestQueue queue_;
    ws::HWND window_ = 0;
    std::uint32_t fsuipcVersion_ = 0;
    std::uint32_t simVersion_ = 0;
};

} // namespace fsuipc
