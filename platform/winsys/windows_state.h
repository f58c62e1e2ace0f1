#pragma once
// Internal: the namespace's shared state file (atom table, registered
// messages, window registry, watches), mapped by every process of the
// namespace and changed only under its lock.

#include "platform/winsys/namespace.h"

#include <cstdint>

namespace ws::detail {

inline constexpr std::uint32_t kStateMagic = 0x41565853;  // "AVXS"
inline constexpr std::uint32_t kStateVersion = 2;
inline constexpr int kAtomSlots = 1024;
inline constexpr int kMessageSlots = 512;
inline constexpr int kWindowSlots = 512;
inline constexpr int kWatchSlots = 256;
inline constexpr std::uint16_t kFirstStringAtom = 0xC000;
inline constexpr std::uint32_t kFirstHwnd = 0x00020004;

struct AtomSlot {
    std::uint32_t refs;  // 0 = free
    std::uint32_t length;
    char name[256];
};

struct MessageSlot {
    std::uint32_t used;
    std::uint32_t length;
    char name[256];
};

inline constexpr std::uint32_t kWindowVisible = 1;

struct WindowSlot {
    std::uint32_t hwnd;  // 0 = free
    std::int32_t pid;
    std::uint64_t start;
    std::uint32_t parent, owner;
    std::int32_t left, top, right, bottom;
    std::uint32_t style, flags;
    char className[128];
    char title[256];
};

struct WatchSlot {
    std::uint32_t id;  // 0 = free
    std::uint32_t hwnd;
    std::int32_t pid;
    std::uint32_t pad;
    std::uint64_t start;
};

struct SharedState {
    std::uint32_t magic, version;
    std::uint32_t nextHwnd, nextWatch;
    std::uint32_t focus, pad;  // the window with the keyboard focus
    AtomSlot atoms[kAtomSlots];
    MessageSlot messages[kMessageSlots];
    WindowSlot windows[kWindowSlots];
    WatchSlot watches[kWatchSlots];
};

// Holds the namespace lock (a process mutex and an exclusive file lock) for
// its life.  state() is null when the state file cannot be made.
class StateLock {
public:
    StateLock();
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
    SharedState* state() const { return state_; }

private:
    SharedState* state_ = nullptr;
    int fd_ = -1;
};

// Case-insensitive (ASCII) comparison of a stored name with a given one.
bool equalsNoCase(const char* stored, std::uint32_t length, const char* text, std::size_t n);

// Clears the window and watch records of processes that died.
void purgeDead(SharedState& s);

} // namespace ws::detail
