#pragma once
// Internal: the namespace's shared state file (atom table, registered
// messages, window registry, watches), mapped by every process of the
// namespace and changed only under its lock.
//
// Readers need no lock: every locked section moves the state's generation
// to an odd number while it runs and to the next even one when it ends, and
// a reader that saw the same even generation before and after its copy has
// a consistent copy (readState).

#include "platform/winsys/namespace.h"

#include <atomic>
#include <cstdint>

namespace ws::detail {

inline constexpr std::uint32_t kStateMagic = 0x41565853;  // "AVXS"
inline constexpr std::uint32_t kStateVersion = 4;
inline constexpr int kAtomSlots = 1024;
inline constexpr int kMessageSlots = 512;
inline constexpr int kWindowSlots = 512;
inline constexpr int kWatchSlots = 256;
inline constexpr int kKeyHookSlots = 16;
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
    std::uint64_t native;  // the window system's window shown for it (0 = none)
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

// A subscriber of the keyboard hook: the window its key events go to.
struct KeyHookSlot {
    std::uint32_t hwnd;  // 0 = free
    std::int32_t pid;
    std::uint64_t start;
};

struct SharedState {
    std::uint32_t magic, version;
    std::uint32_t nextHwnd, nextWatch;
    std::uint32_t focus;       // the window with the keyboard focus
    std::uint32_t generation;  // odd while a locked section runs
    AtomSlot atoms[kAtomSlots];
    MessageSlot messages[kMessageSlots];
    WindowSlot windows[kWindowSlots];
    WatchSlot watches[kWatchSlots];
    // The keyboard hook: how many subscribers there are (read without the
    // lock on every key), the subscribers, newest last, and the keyboard's
    // state by key code (non-zero while down; written by the process whose
    // window gets the key, byte by byte without the lock).
    std::uint32_t keyHookCount;
    KeyHookSlot keyHooks[kKeyHookSlots];
    std::uint8_t keys[256];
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

// The state of the current namespace, attached on first use (null when the
// state file cannot be made).
SharedState* attachedState();

// Calls read(state) until it ran while no locked section did (at most a few
// tries, then once under the lock).  read only copies out of the state and
// may run more than once.  False when there is no state.
template <class Read>
bool readState(Read&& read) {
    SharedState* s = attachedState();
    if (!s) return false;
    std::atomic_ref<std::uint32_t> generation(s->generation);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::uint32_t before = generation.load(std::memory_order_acquire);
        if (before & 1u) continue;
        read(static_cast<const SharedState&>(*s));
        std::atomic_thread_fence(std::memory_order_acquire);
        if (generation.load(std::memory_order_relaxed) == before) return true;
    }
    StateLock lock;
    if (!lock.state()) return false;
    read(static_cast<const SharedState&>(*lock.state()));
    return true;
}

// Case-insensitive (ASCII) comparison of a stored name with a given one.
bool equalsNoCase(const char* stored, std::uint32_t length, const char* text, std::size_t n);

// Clears the window and watch records of processes that died.
void purgeDead(SharedState& s);

// The slot of a window (a hint from earlier finds first), null when none.
WindowSlot* findSlot(SharedState& s, std::uint32_t hwnd);
const WindowSlot* findSlot(const SharedState& s, std::uint32_t hwnd);

} // namespace ws::detail
