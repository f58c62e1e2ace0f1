#pragma once
// The client side of a request buffer: queues reads and writes into a byte
// area the client owns (or shares), remembers what it queued in its own
// table, and after the server has answered copies each read's answer to the
// destination of that table.  Nothing read back from the area is trusted:
// positions, sizes and destinations come from the table; a record whose
// header the server changed stops the delivery.

#include "platform/fsuipc/protocol.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fsuipc {

class RequestQueue {
public:
    // area: the request area; usable: bytes that requests may fill, end word
    // included (at most area.size()).
    void attach(std::span<std::byte> area, std::uint32_t usable);
    void detach();
    bool attached() const { return !area_.empty(); }
    std::span<std::byte> area() const { return area_; }

    std::uint32_t used() const { return next_; }  // bytes of requests queued
    bool empty() const { return next_ == 0; }
    std::uint32_t usable() const { return usable_; }

    // Appends a read of size bytes at offset (data zeroed); the answer goes
    // to destination (nullptr = nowhere).  False when it does not fit:
    // used + header + size + 4 > usable.
    bool queueRead(std::uint32_t offset, std::uint32_t size, void* destination);
    bool queueWrite(std::uint32_t offset, std::uint32_t size, const void* data);
    // Writes the end word after the last request.
    void terminate();
    // Copies every read answer to its destination in queue order, checking
    // each record's header against what was queued.  Returns false at the
    // first altered header (later records are not delivered).
    bool deliver();
    // Forgets the queued requests (the area keeps its bytes).
    void reset();

    // The steps both clients share.  Each sets result (kOk or the error) and
    // returns whether it is kOk; open says whether the client's link is open.
    bool addRead(bool open, std::uint32_t offset, std::uint32_t size, void* destination,
                 std::uint32_t& result);
    bool addWrite(bool open, std::uint32_t offset, std::uint32_t size, const void* data,
                  std::uint32_t& result);
    // Takes the server's answer to the sent area (1: handled): delivers the
    // reads' answers and forgets the requests either way.
    bool finish(std::intptr_t answer, std::uint32_t& result);

private:
    struct Entry {
        std::uint32_t position, kind, offset, size, handle;
        void* destination;
    };
    std::span<std::byte> area_;
    std::uint32_t usable_ = 0;
    std::uint32_t next_ = 0;
    std::vector<Entry> entries_;
};

} // namespace fsuipc
