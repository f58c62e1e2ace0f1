/*
 * Applies request records to a flat memory block and writes read answers back into the same
 * buffer. attach() puts handleMessage() in front of a window's own procedure; it turns either kind
 * of request message into a byte span for execute(), which walks the records in order and runs
 * hooks around the memory access. An answer of 1 means the walk reached an end word, and 0 that
 * the request was refused or broke off.
 */
#include "platform/fsuipc/server.h"

#include "platform/fsuipc/protocol.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/shared_memory.h"

#include <algorithm>

namespace fsuipc {

Server::Server() : memory_(kMemorySize, std::byte{0}) {
    // These two values satisfy both clients' handshakes: the first exceeds kMinFsuipcVersion, the
    // second carries the 0xFADE check word and version 8.
    set<std::uint32_t>(kOffFsuipcVersion, 0x34010000u);
    set<std::uint32_t>(kOffSimVersion, 0xFADE0008u);
    set<std::uint32_t>(kOffPushbackState, 3u);
}

Server::~Server() { detach(); }

void Server::readBytes(std::uint32_t offset, std::uint32_t size, void* out) const {
    auto* o = static_cast<std::byte*>(out);
    // Zeroed first so that bytes past the end of memory read as 0: 8 bytes asked for 4 before the
    // end give 4 stored ones and 4 zeros.
    std::fill_n(o, size, std::byte{0});
    if (offset >= kMemorySize) return;
    const std::uint32_t n = std::min(size, kMemorySize - offset);
    std::memcpy(o, memory_.data() + offset, n);
}

void Server::writeBytes(std::uint32_t offset, std::uint32_t size, const void* data) {
    if (offset >= kMemorySize) return;
    const std::uint32_t n = std::min(size, kMemorySize - offset);
    std::memcpy(memory_.data() + offset, data, n);
}

void Server::addReadHook(std::uint32_t first, std::uint32_t size, ReadHook hook) {
    hooks_.push_back(Hook{first, size, std::move(hook), {}});
}

void Server::addWriteHook(std::uint32_t first, std::uint32_t size, WriteHook hook) {
    hooks_.push_back(Hook{first, size, {}, std::move(hook)});
}

bool Server::execute(std::span<std::byte> buf) {
    auto overlaps = [](const Hook& h, std::uint32_t offset, std::uint32_t size) {
        const std::uint64_t a0 = h.first, a1 = std::uint64_t{h.first} + h.size;
        const std::uint64_t b0 = offset, b1 = std::uint64_t{offset} + size;
        // Half-open ranges in 64 bits: a hook on 0x100 of size 2 meets a request at 0x101 but not
        // one at 0x102.
        return size != 0 && a0 < b1 && b0 < a1;
    };
    // Records run as they are found, so those ahead of a malformed one have already taken effect
    // when false comes back.
    return walkRecords(buf, [&](const Record& r) {
        ++requests_;
        std::byte* data = buf.data() + r.dataPosition;
        if (r.kind == kKindRead) {
            // Read hooks run before the copy, so values they store in memory reach this answer.
            for (const auto& h : hooks_)
                if (h.read && overlaps(h, r.offset, r.size)) h.read(r.offset, r.size);
            readBytes(r.offset, r.size, data);
        } else {
            // 0x330A takes the client library's version; it keeps reading as
            // the high word of the simulator version.
            const std::uint64_t end = std::uint64_t{r.offset} + r.size;
            // True only when both bytes are covered: 2 bytes at 0x330A or 4 at 0x3308 count, 1
            // byte at 0x330A does not.
            const bool library = r.offset <= kOffLibVersion && end >= kOffLibVersion + 2;
            const auto check = get<std::uint16_t>(kOffLibVersion);
            writeBytes(r.offset, r.size, data);
            if (library) {
                libraryVersion_ = get<std::uint16_t>(kOffLibVersion);
                set<std::uint16_t>(kOffLibVersion, check);
            }
            // Write hooks run after the store and get the data as sent, so a library version is
            // still in it although memory again holds the previous word.
            for (const auto& h : hooks_)
                if (h.write && overlaps(h, r.offset, r.size))
                    h.write(r.offset, std::span<const std::byte>(data, r.size));
        }
    });
}

bool Server::handleMessage(ws::UINT msg, ws::WPARAM wParam, ws::LPARAM lParam, ws::LRESULT* answer) {
    if (msg == kInProcMessage) {
        // lParam is an address: only a sender in this process may use it.
        if (ws::MessageSenderProcess() != 0) {
            *answer = 0;
            return true;
        }
        // lParam is a buffer of ours holding wParam bytes of requests and the
        // end word.
        auto* buffer = reinterpret_cast<std::byte*>(lParam);
        const std::size_t bytes = std::min<std::size_t>(wParam, kMaxUsable) + kEndWord;
        *answer = buffer && execute(std::span<std::byte>(buffer, bytes)) ? 1 : 0;
        return true;
    }
    if (ipcMessage_ == 0) ipcMessage_ = ws::RegisterWindowMessage(kIpcMessageName);
    // A failed registration leaves 0, which must not match a message numbered 0.
    if (msg != ipcMessage_ || msg == 0) return false;
    *answer = 0;
    // Only request areas named the protocol's way: a peer cannot make the
    // server run (and write answers into) any other mapping.
    const std::string name = ws::GlobalGetAtomName(static_cast<ws::ATOM>(wParam));
    const std::string prefix = std::string(kIpcMessageName).append(":");
    // From here on a refused request still counts as handled, with answer 0, which the client
    // reports as kErrData.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return true;
    const ws::HANDLE mapping = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, name);
    if (!mapping) return true;
    const std::uint32_t size = std::min(ws::MappingSize(mapping), kIpcAreaSize);
    if (void* view = ws::MapViewOfFile(mapping, ws::FILE_MAP_ALL_ACCESS, 0, 0, size)) {
        *answer = execute(std::span<std::byte>(static_cast<std::byte*>(view), size)) ? 1 : 0;
        ws::UnmapViewOfFile(view);
    }
    ws::CloseHandle(mapping);
    return true;
}

bool Server::attach(ws::HWND window) {
    if (!ws::IsOwnWindow(window)) return false;
    // Restores the earlier procedure first. Attaching twice to one window would otherwise save
    // this handler as previous_ and make it forward to itself without end.
    detach();
    window_ = window;
    ipcMessage_ = ws::RegisterWindowMessage(kIpcMessageName);
    // The handler captures this, so the server must stay at its address until detach().
    previous_ = ws::SetWindowProc(window, [this](ws::HWND h, ws::UINT m, ws::WPARAM w, ws::LPARAM l) {
        ws::LRESULT answer = 0;
        if (handleMessage(m, w, l, &answer)) return answer;
        return previous_ ? previous_(h, m, w, l) : ws::DefWindowProc(h, m, w, l);
    });
    return true;
}

void Server::detach() {
    if (window_ != 0 && ws::IsOwnWindow(window_)) ws::SetWindowProc(window_, std::move(previous_));
    window_ = 0;
    previous_ = {};
}

} // namespace fsuipc
