/*
 * Packs requests into the area back to back and keeps a parallel table of them, with next_ as both
 * the fill level and the place of the next record. The cycle is attach(), the queue calls,
 * terminate(), the send, then finish(), which delivers and resets. The table holds destinations as
 * raw pointers, so they must stay valid until delivery.
 */
#include "platform/fsuipc/request_queue.h"

#include <algorithm>

namespace fsuipc {

void RequestQueue::attach(std::span<std::byte> area, std::uint32_t usable) {
    area_ = area;
    usable_ = static_cast<std::uint32_t>(std::min<std::size_t>(usable, area.size()));
    reset();
}

void RequestQueue::detach() {
    area_ = {};
    usable_ = 0;
    reset();
}

void RequestQueue::reset() {
    next_ = 0;
    entries_.clear();
}

// A 4-byte read at the start fills bytes 0 to 19 but needs 24, since room for the end word is
// reserved with each request.
bool RequestQueue::queueRead(std::uint32_t offset, std::uint32_t size, void* destination) {
    // 64-bit sums: a huge size cannot wrap around.
    if (std::uint64_t{next_} + kReadHeader + size + kEndWord > usable_) return false;
    std::byte* p = area_.data() + next_;
    // The handle is the entry's 1-based place in the table; deliver() only compares it and takes
    // the pointer from the entry.
    const std::uint32_t handle = destination ? static_cast<std::uint32_t>(entries_.size() + 1) : 0;
    storeU32(p, kKindRead);
    storeU32(p + 4, offset);
    storeU32(p + 8, size);
    storeU32(p + 12, handle);
    std::fill_n(p + kReadHeader, size, std::byte{0});
    entries_.push_back(Entry{next_, kKindRead, offset, size, handle, destination});
    next_ += kReadHeader + size;
    return true;
}

bool RequestQueue::queueWrite(std::uint32_t offset, std::uint32_t size, const void* data) {
    if (std::uint64_t{next_} + kWriteHeader + size + kEndWord > usable_) return false;
    if (size != 0 && !data) return false;
    std::byte* p = area_.data() + next_;
    storeU32(p, kKindWrite);
    storeU32(p + 4, offset);
    storeU32(p + 8, size);
    if (size) std::memcpy(p + kWriteHeader, data, size);
    entries_.push_back(Entry{next_, kKindWrite, offset, size, 0, nullptr});
    next_ += kWriteHeader + size;
    return true;
}

// next_ does not move, so a request queued later overwrites the end word.
void RequestQueue::terminate() {
    if (area_.size() >= std::size_t{next_} + kEndWord) storeU32(area_.data() + next_, kKindEnd);
}

bool RequestQueue::deliver() {
    for (const Entry& e : entries_) {
        std::byte* p = area_.data() + e.position;
        const bool intact = loadU32(p) == e.kind && loadU32(p + 4) == e.offset &&
                            loadU32(p + 8) == e.size &&
                            (e.kind != kKindRead || loadU32(p + 12) == e.handle);
        if (!intact) {
            // Ends the record chain here, so a later walk of the area stops at this record.
            // Answers copied before it stay delivered.
            storeU32(p, kKindEnd);
            return false;
        }
        if (e.kind == kKindRead && e.destination && e.size)
            std::memcpy(e.destination, p + kReadHeader, e.size);
    }
    return true;
}

bool RequestQueue::addRead(bool open, std::uint32_t offset, std::uint32_t size, void* destination,
                           std::uint32_t& result) {
    result = !open ? kErrNotOpen : queueRead(offset, size, destination) ? kOk : kErrSize;
    return result == kOk;
}

bool RequestQueue::addWrite(bool open, std::uint32_t offset, std::uint32_t size, const void* data,
                            std::uint32_t& result) {
    result = !open ? kErrNotOpen : queueWrite(offset, size, data) ? kOk : kErrSize;
    return result == kOk;
}

bool RequestQueue::finish(std::intptr_t answer, std::uint32_t& result) {
    // Delivery must come before reset(), which empties the table it walks. An answer other than 1
    // skips it and leaves the destinations untouched.
    const bool intact = answer == 1 && deliver();
    reset();
    result = intact ? kOk : kErrData;
    return intact;
}

} // namespace fsuipc
