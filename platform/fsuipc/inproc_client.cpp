/*
 * Runs the whole request cycle over a caller-owned buffer: open() attaches it to the queue, then
 * sends the version handshake through the same read(), write() and process() that callers use
 * later. The attached queue is itself the open state, so a failure after attach() has to go
 * through close(). Read destinations are filled during process() and must stay valid until then.
 */
#include "platform/fsuipc/inproc_client.h"

#include <algorithm>

namespace fsuipc {

InProcClient::InProcClient(Sender sender) : sender_(std::move(sender)) {
    if (!sender_) sender_ = [](ws::HWND h, ws::UINT m, ws::WPARAM w, ws::LPARAM l) {
        return ws::SendMessage(h, m, w, l);
    };
}

void InProcClient::close() {
    window_ = 0;
    queue_.detach();
}

bool InProcClient::open(std::uint32_t simVersion, std::uint32_t& result, std::byte* buffer,
                        std::uint32_t size) {
    if (isOpen()) {
        result = kErrOpen;
        return false;
    }
    if (!buffer || size < 32) {
        result = kErrView;
        return false;
    }
    fsuipcVersion_ = 0;
    simVersion_ = 0;
    window_ = ws::FindWindowEx(0, 0, std::string_view(kServerClass), std::nullopt);
    if (window_ == 0) {
        result = kErrNoFs;
        return false;
    }
    const std::uint32_t usable = std::min(size, kMaxUsable);
    // Must come before the handshake, because read() and write() refuse while the queue is
    // detached. The handshake takes 20 + 20 + 14 bytes and a 4-byte end word, so a buffer under 58
    // bytes ends in kErrSize.
    queue_.attach(std::span<std::byte>(buffer, usable), usable);
    const std::uint16_t library = kInProcLibraryVersion;
    if (!read(kOffFsuipcVersion, 4, &fsuipcVersion_, result) ||
        !read(kOffSimVersion, 4, &simVersion_, result) ||
        !write(kOffLibVersion, 2, &library, result) || !process(result)) {
        close();
        return false;
    }
    // The high word must hold the check word and the low word is the version: 0xFADE0008 passes
    // and leaves 8.
    if (fsuipcVersion_ < kMinFsuipcVersion || (simVersion_ >> 16) != kSimCheckWord) {
        result = kErrVersion;
        close();
        return false;
    }
    simVersion_ &= 0xFFFF;
    if (simVersion != 0 && simVersion != simVersion_) {
        result = kErrWrongFs;
        close();
        return false;
    }
    result = kOk;
    return true;
}

bool InProcClient::read(std::uint32_t offset, std::uint32_t size, void* destination,
                        std::uint32_t& result) {
    return queue_.addRead(isOpen(), offset, size, destination, result);
}

bool InProcClient::write(std::uint32_t offset, std::uint32_t size, const void* data,
                         std::uint32_t& result) {
    return queue_.addWrite(isOpen(), offset, size, data, result);
}

bool InProcClient::process(std::uint32_t& result) {
    if (!isOpen()) {
        result = kErrNotOpen;
        return false;
    }
    if (queue_.empty()) {
        result = kErrNoData;
        return false;
    }
    queue_.terminate();
    const ws::LRESULT answer =
        sender_(window_, kInProcMessage, queue_.used(),
                reinterpret_cast<ws::LPARAM>(queue_.area().data()));
    return queue_.finish(answer, result);
}

} // namespace fsuipc
