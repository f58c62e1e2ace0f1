/*
 * Carries queued requests to another process through a named shared area, whose name travels as a
 * global atom in the message. open() acquires window, message, atom, mapping and view in that
 * order, then handshakes through read() and process(). close() releases whatever has been acquired
 * so far, so it serves a failure at any of these stages. The view pointer is the open state.
 */
#include "platform/fsuipc/ipc_client.h"

#include "platform/winsys/atoms.h"
#include "platform/winsys/clock.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace fsuipc {

IpcClient::IpcClient(Sender sender) : sender_(std::move(sender)) {
    if (!sender_)
        sender_ = [](ws::HWND h, ws::UINT m, ws::WPARAM w, ws::LPARAM l, ws::UINT f, ws::UINT t,
                     ws::LRESULT* r) { return ws::SendMessageTimeout(h, m, w, l, f, t, r); };
}

IpcClient::~IpcClient() { close(); }

void IpcClient::init() {
    window_ = 0;
    message_ = 0;
    atom_ = 0;
    mapping_ = 0;
    view_ = nullptr;
    queue_.detach();
}

void IpcClient::close() {
    window_ = 0;
    message_ = 0;
    // The queue points into the view, so it lets go before the view is unmapped.
    queue_.detach();
    if (atom_) ws::GlobalDeleteAtom(atom_);
    atom_ = 0;
    if (view_) ws::UnmapViewOfFile(view_);
    view_ = nullptr;
    if (mapping_) ws::CloseHandle(mapping_);
    mapping_ = 0;
}

bool IpcClient::open(std::uint32_t requestedSim, std::uint32_t& result) {
    fsuipcVersion_ = 0;
    simVersion_ = 0;
    if (view_) {
        result = kErrOpen;
        return false;
    }
    viaSimulatorWindow_ = false;
    window_ = ws::FindWindowEx(0, 0, std::string_view(kServerClass), std::nullopt);
    if (window_ == 0) {
        window_ = ws::FindWindowEx(0, 0, std::string_view(kSimulatorClass), std::nullopt);
        viaSimulatorWindow_ = window_ != 0;
    }
    if (window_ == 0) {
        result = kErrNoFs;
        return false;
    }
    message_ = ws::RegisterWindowMessage(kIpcMessageName);
    if (message_ == 0) {
        window_ = 0;
        result = kErrRegMsg;
        return false;
    }
    // The process id keeps the names of different processes apart. The final 1 is fixed, so a
    // second link opened in the same process meets the first one's mapping and fails with kErrMap.
    char name[32];
    std::snprintf(name, sizeof name, "%s:%X:%X", kIpcMessageName, static_cast<unsigned>(getpid()), 1u);
    atom_ = ws::GlobalAddAtom(name);
    if (atom_ == 0) {
        close();
        result = kErrAtom;
        return false;
    }
    mapping_ = ws::CreateFileMapping(name, kIpcAreaSize);
    // An existing area of this name comes back as a valid handle plus this error code, so both are
    // tested; close() drops that handle.
    if (mapping_ == 0 || ws::GetLastError() == ws::ERROR_ALREADY_EXISTS) {
        close();
        result = kErrMap;
        return false;
    }
    view_ = ws::MapViewOfFile(mapping_, ws::FILE_MAP_WRITE, 0, 0, 0);
    if (!view_) {
        close();
        result = kErrView;
        return false;
    }
    queue_.attach(std::span<std::byte>(static_cast<std::byte*>(view_), kIpcAreaSize), kMaxUsable);

    // A zero in either version means no usable answer yet, so the three reads are repeated, up to
    // five passes with 100 ms after each. If a zero remains, the checks below reject it.
    for (int pass = 0; pass < 5 && (fsuipcVersion_ == 0 || simVersion_ == 0); ++pass) {
        std::uint32_t r = kOk;
        if (!read(kOffFsuipcVersion, 4, &fsuipcVersion_, r) || !read(kOffSimVersion, 4, &simVersion_, r) ||
            (!read(kOffLibVersion, 4, &libraryVersion_, r) && pass == 0) || !process(r)) {
            close();
            result = r;
            return false;
        }
        ws::Sleep(100);
    }
    if (static_cast<std::int32_t>(fsuipcVersion_) >= static_cast<std::int32_t>(kMinFsuipcVersion) &&
        (simVersion_ >> 16) == kSimCheckWord) {
        simVersion_ &= 0xFFFF;
        if (requestedSim == 0 || requestedSim == simVersion_) {
            result = kOk;
            return true;
        }
        close();
        result = kErrWrongFs;
        return false;
    }
    result = viaSimulatorWindow_ ? kErrRunning : kErrVersion;
    close();
    return false;
}

bool IpcClient::read(std::uint32_t offset, std::uint32_t size, void* destination, std::uint32_t& result) {
    return queue_.addRead(isOpen(), offset, size, destination, result);
}

bool IpcClient::write(std::uint32_t offset, std::uint32_t size, const void* data, std::uint32_t& result) {
    return queue_.addWrite(isOpen(), offset, size, data, result);
}

bool IpcClient::writeString(std::uint32_t offset, std::uint32_t size, std::string_view text,
                            std::uint32_t& result) {
    if (!view_) {
        result = kErrNotOpen;
        return false;
    }
    if (std::uint64_t{queue_.used()} + kWriteHeader + size + kEndWord > queue_.usable()) {
        result = kErrSize;
        return false;
    }
    std::vector<char> bytes(size, '\0');
    // With size 8, "ABC" becomes three letters and five NULs; with size 2 it is cut to "AB" and
    // has no terminator.
    std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(size, text.size()));
    return write(offset, size, bytes.data(), result);
}

bool IpcClient::process(std::uint32_t& result) {
    lastSends_ = 0;
    if (!view_) {
        result = kErrNotOpen;
        return false;
    }
    if (queue_.empty()) {
        result = kErrNoData;
        return false;
    }
    queue_.terminate();
    ws::LRESULT answer = 0;
    bool sent = false;
    std::uint32_t error = 0;
    // At worst this waits for 11 timeouts of 2000 ms and 10 pauses of 100 ms, about 23 seconds in
    // all.
    for (int attempt = 0; attempt < kSendTries && !sent; ++attempt) {
        if (attempt > 0) ws::Sleep(kRetryPauseMs);
        ++lastSends_;
        // Cleared so that a failure that leaves it at 0 can be told apart as a timeout; the last
        // try decides which code is returned.
        ws::SetLastError(0);
        sent = sender_(window_, message_, atom_, 0, ws::SMTO_BLOCK, kSendTimeoutMs, &answer) != 0;
        if (!sent) error = ws::GetLastError();
    }
    if (!sent) {
        // Unsent requests are dropped, so the caller must queue them again before another
        // process().
        queue_.reset();
        result = error != 0 ? kErrSendMsg : kErrTimeout;
        return false;
    }
    return queue_.finish(answer, result);
}

} // namespace fsuipc
