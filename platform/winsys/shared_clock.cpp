#include "platform/winsys/shared_clock.h"

#include "platform/winsys/clock_install.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/private_objects.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "platform/winsys/windows_loop.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <map>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ws {
namespace {

using Steady = std::chrono::steady_clock;

constexpr std::uint32_t kClockMagic = 0x4B4C4341;  // "ACLK"
constexpr std::uint32_t kVersion = 1;
constexpr int kSlots = 32;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// Rounds of turns at one instant before time moves on regardless (two
// processes that keep posting to each other).
constexpr int kMaxRounds = 64;
constexpr auto kLivenessPeriod = std::chrono::milliseconds(50);
constexpr auto kSlowFollower = std::chrono::seconds(10);

enum SlotState : std::uint32_t { kFree = 0, kExpected = 1, kReady = 2 };

// One follower.  The master gives a turn by counting `grant` up; the
// follower ends it by setting `ack` to the same count.  The rest is written
// by the follower at the end of each turn (mail by the master).
struct Slot {
    std::atomic<std::int32_t> pid;
    std::atomic<std::uint32_t> state;
    std::atomic<std::uint64_t> start;
    std::atomic<std::uint64_t> grant;
    std::atomic<std::uint64_t> ack;
    std::atomic<std::int64_t> nextDue;  // its earliest timer or the end of its sleep
    std::atomic<std::uint32_t> mail;    // the master posted to it
    std::atomic<std::uint32_t> posted;  // its own queue was not empty
};

struct Block {
    std::uint32_t magic, version;
    std::atomic<std::int64_t> now;
    std::atomic<std::int64_t> epoch0;
    std::atomic<std::int32_t> offset;
    std::atomic<std::int32_t> masterPid;  // 0: none (yet)
    std::atomic<std::uint64_t> masterStart;
    std::atomic<std::uint32_t> masterGone;  // the master ended its part
    std::uint32_t pad;
    Slot slots[kSlots];
};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

struct Mapping {
    int fd = -1;
    Block* block = nullptr;
    std::string ns;
    pid_t pid = 0;
};
Mapping g_map;

// Turns are handed over through a datagram socket of each process,
// "<runtime folder>/clk.<pid>": one sendto wakes the other side's loop.
// Where that fails (the process has none yet), a Wake frame to its message
// endpoint does the same, dearer.
struct WakeSocket {
    int fd = -1;
    pid_t pid = 0;
    std::string path;
};
WakeSocket g_wake;

// Addresses by process, kept: a turn is handed over many times a second.
std::map<pid_t, sockaddr_un>& wakeAddresses() {
    static auto* m = new std::map<pid_t, sockaddr_un>;
    return *m;
}

sockaddr_un wakeAddress(pid_t pid, bool* ok) {
    auto& known = wakeAddresses();
    if (auto it = known.find(pid); it != known.end()) {
        *ok = true;
        return it->second;
    }
    sockaddr_un a{};
    *ok = detail::socketAddress(runtimeFolder(), "clk." + std::to_string(pid), a);
    // An address through the folder's descriptor may change with it.
    if (*ok && std::strncmp(a.sun_path, "/proc/self/fd/", 14) != 0) known[pid] = a;
    return a;
}

void closeWakeSocket() {
    if (g_wake.fd >= 0 && g_wake.pid == currentPid()) {
        close(g_wake.fd);
        unlink(g_wake.path.c_str());
    }
    g_wake = {};
    wakeAddresses().clear();  // the next part may be in another namespace
}

int wakeSocket() {
    if (g_wake.fd >= 0 && g_wake.pid == currentPid()) return g_wake.fd;
    g_wake = {};
    bool ok = false;
    sockaddr_un a = wakeAddress(currentPid(), &ok);
    if (!ok) return -1;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    unlink(a.sun_path);  // left by a dead process with our pid
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    g_wake = WakeSocket{fd, currentPid(), a.sun_path};
    return fd;
}

void drainWakes() {
    if (g_wake.fd < 0 || g_wake.pid != currentPid()) return;
    char buf[64];
    while (recv(g_wake.fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

bool wakeProcess(pid_t pid) {
    const int fd = wakeSocket();
    bool ok = false;
    const sockaddr_un a = wakeAddress(pid, &ok);
    if (fd >= 0 && ok) {
        const char byte = 'w';
        const ssize_t n = sendto(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (n == 1 || (n < 0 && errno == EAGAIN)) return true;  // a full queue is woken already
    }
    return detail::sendWake(pid);
}

Block* attachBlock() {
    const std::string ns = currentNamespace();
    if (g_map.block && g_map.ns == ns && g_map.pid == currentPid()) return g_map.block;
    if (g_map.block) {
        munmap(g_map.block, sizeof(Block));
        close(g_map.fd);
        g_map = {};
    }
    const auto folder = runtimeFolder();
    if (folder.empty()) return nullptr;  // refused
    const int fd = detail::openFolderFile(folder, "clock");
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    flock(fd, LOCK_EX);
    // The pages are the file's for real before they are mapped (its maker
    // gives them): a full file system fails here, named, never as a SIGBUS
    // on a write.
    if (static_cast<std::size_t>(st.st_size) < sizeof(Block) &&
        !detail::reserveBytes(fd, sizeof(Block), "use " + (folder / "clock").string())) {
        flock(fd, LOCK_UN);
        close(fd);
        return nullptr;
    }
    void* p = mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        flock(fd, LOCK_UN);
        close(fd);
        return nullptr;
    }
    auto* b = static_cast<Block*>(p);
    if (b->magic != kClockMagic || b->version != kVersion) {
        std::memset(static_cast<void*>(b), 0, sizeof(Block));
        b->epoch0 = kDefaultStartEpochMs;
        for (Slot& s : b->slots) s.nextDue = kNever;
        b->version = kVersion;
        b->magic = kClockMagic;
    }
    flock(fd, LOCK_UN);
    g_map = Mapping{fd, b, ns, currentPid()};
    return b;
}

// The clock file's lock, for joining, leaving and taking the master's part.
class BlockLock {
public:
    BlockLock() { flock(g_map.fd, LOCK_EX); }
    ~BlockLock() { flock(g_map.fd, LOCK_UN); }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
};

void clearSlot(Slot& s) {
    s.state = kFree;
    s.grant = 0;
    s.ack = 0;
    s.nextDue = kNever;
    s.mail = 0;
    s.posted = 0;
    s.start = 0;
    s.pid.store(0, std::memory_order_release);
}

bool slotAlive(const Slot& s) {
    const pid_t pid = s.pid.load();
    return pid != 0 && processAlive(ProcessId{pid, s.start.load()});
}

// A follower's own time: the shared time while its master lives, real time
// from where that stood once the master has gone.
class FollowerClock final : public Clock {
public:
    bool isVirtual() const override { return !detached_; }
    std::int64_t monotonicMs() const override {
        if (detached_) {
            using namespace std::chrono;
            return base_ + duration_cast<milliseconds>(Steady::now() - since_).count();
        }
        return g_map.block->now.load(std::memory_order_acquire);
    }
    std::int64_t epochMs() const override {
        return (detached_ ? epoch0_ : g_map.block->epoch0.load()) + monotonicMs();
    }
    std::int32_t utcOffsetMinutes(std::int64_t) const override {
        return detached_ ? offset_ : g_map.block->offset.load();
    }
    void sleep(std::uint32_t ms) override;

    void attach() { detached_ = false; }
    void detach() {
        if (detached_) return;
        base_ = g_map.block->now.load();
        epoch0_ = g_map.block->epoch0.load();
        offset_ = g_map.block->offset.load();
        since_ = Steady::now();
        detached_ = true;
    }
    bool detached() const { return detached_; }

private:
    bool detached_ = true;
    std::int64_t base_ = 0, epoch0_ = kDefaultStartEpochMs;
    std::int32_t offset_ = 0;
    Steady::time_point since_ = Steady::now();
};

SharedClockRole g_role = SharedClockRole::none;
SharedClockStallHandler g_stall;
int g_slot = -1;  // the follower's slot
FollowerClock* g_follower = nullptr;
Steady::time_point g_lastMasterCheck;
bool g_clock_atexit = false;

FollowerClock& followerClock() {
    static auto* c = new FollowerClock;  // outlives exit handlers
    return *c;
}

Slot& mySlot() { return g_map.block->slots[g_slot]; }

bool attachedFollower() { return g_role == SharedClockRole::follower && g_follower && !g_follower->detached(); }

// Waits up to ms (real time) for a turn handed over or a message, then
// answers what was sent.
void waitIncoming(int ms) {
    pollfd p[2] = {{EndpointSocket(), POLLIN, 0}, {wakeSocket(), POLLIN, 0}};
    poll(p, 2, ms);
    if (p[1].revents) drainWakes();
    if (p[0].revents || p[0].fd < 0) detail::serveIncoming();
}

// The follower's view of its master: gone once it ended its part or died
// (looked at now and then).  Without a master yet, time just stands still.
bool masterGone() {
    Block* b = g_map.block;
    if (b->masterGone.load()) return true;
    const pid_t pid = b->masterPid.load();
    if (pid == 0) return false;
    const auto now = Steady::now();
    if (now - g_lastMasterCheck < kLivenessPeriod * 4) return false;
    g_lastMasterCheck = now;
    return !processAlive(ProcessId{pid, b->masterStart.load()});
}

void wakeMaster() {
    const pid_t pid = g_map.block->masterPid.load();
    if (pid != 0) wakeProcess(pid);
}

// The follower goes on alone, on real time from where the shared time stood.
void detachFollower() {
    if (!attachedFollower()) return;
    g_follower->detach();
    BlockLock lock;
    if (mySlot().pid.load() == currentPid()) clearSlot(mySlot());
}

// The follower hands its turn back: its next due time and whether it has
// messages of its own waiting.
void endTurn(std::int64_t nextDue, bool posted) {
    Slot& s = mySlot();
    s.nextDue.store(nextDue);
    s.posted.store(posted ? 1 : 0);
    s.mail.store(0);
    s.state.store(kReady);
    s.ack.store(s.grant.load(), std::memory_order_release);
    wakeMaster();
}

bool turnOpen(const Slot& s) {
    return s.state.load() != kReady || s.grant.load(std::memory_order_acquire) != s.ack.load();
}

void FollowerClock::sleep(std::uint32_t ms) {
    if (detached_ || !attachedFollower()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const std::int64_t target = monotonicMs() + ms;
    // Nothing of this process runs while it sleeps: turns given meanwhile
    // (for a message posted to it) end at once.
    endTurn(target, false);
    for (;;) {
        waitIncoming(static_cast<int>(kLivenessPeriod.count()));
        if (masterGone() || mySlot().pid.load() != currentPid()) {
            const std::int64_t left = target - monotonicMs();
            detachFollower();
            if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return;
        }
        const Slot& s = mySlot();
        if (s.grant.load(std::memory_order_acquire) == s.ack.load()) continue;
        if (monotonicMs() >= target) return;  // the turn stays open for the caller
        endTurn(target, false);
    }
}

// ---- the master ----

bool settled(const Slot& s) {
    return s.state.load() == kReady && s.ack.load(std::memory_order_acquire) == s.grant.load();
}

// Waits (answering messages sent here) until the follower has ended its
// turn, left, or died.
void waitSettled(Slot& s) {
    const auto begun = Steady::now();
    auto lastCheck = begun, lastStallCall = begun;
    bool warned = false;
    detail::serveIncoming();
    for (;;) {
        if (s.pid.load() == 0) return;
        if (settled(s)) {
            // What it posted before the end of its turn is in our queue now.
            detail::serveIncoming();
            return;
        }
        waitIncoming(5);
        const auto now = Steady::now();
        if (now - lastCheck < kLivenessPeriod) continue;
        lastCheck = now;
        if (!slotAlive(s)) {
            BlockLock lock;
            clearSlot(s);
            return;
        }
        if (s.state.load() == kReady) detail::sendWake(s.pid.load());  // once more, the dear way
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - begun).count();
        if (g_stall && now - lastStallCall >= std::chrono::seconds(1)) {
            lastStallCall = now;
            if (!g_stall(s.pid.load(), waited)) {
                BlockLock lock;
                clearSlot(s);
                return;
            }
        }
        if (!g_stall && !warned && now - begun > kSlowFollower) {
            std::fprintf(stderr, "shared clock: waiting for process %d to follow\n", static_cast<int>(s.pid.load()));
            warned = true;
        }
    }
}

bool needsTurn(const Slot& s, std::int64_t now) {
    if (s.pid.load() == 0) return false;
    return s.state.load() != kReady || s.nextDue.load() <= now || s.mail.load() != 0 || s.posted.load() != 0;
}

// Every follower that has something to do at this instant gets its turn,
// one after the other.  True when any had one.
bool turnFollowers(std::int64_t now) {
    bool any = false;
    for (Slot& s : g_map.block->slots) {
        if (!needsTurn(s, now)) continue;
        any = true;
        if (s.state.load() == kReady) {
            s.grant.fetch_add(1, std::memory_order_acq_rel);
            if (!wakeProcess(s.pid.load()) && !slotAlive(s)) {
                BlockLock lock;
                clearSlot(s);
                continue;
            }
        }
        waitSettled(s);  // a starting program: until it first waits
    }
    return any;
}

bool anyNeedsTurn(std::int64_t now) {
    for (const Slot& s : g_map.block->slots)
        if (needsTurn(s, now)) return true;
    return false;
}

std::int64_t followersNextDue() {
    std::int64_t next = kNever;
    for (const Slot& s : g_map.block->slots)
        if (s.pid.load() != 0) next = std::min(next, s.nextDue.load());
    return next;
}

// Everything of this instant: followers' turns and, with runOwn, this
// process's messages and timers, until nobody has more to do.
void settle(bool runOwn) {
    VirtualClock* vc = virtualClock();
    for (int round = 0; round < kMaxRounds; ++round) {
        const bool turned = turnFollowers(vc->monotonicMs());
        if (runOwn) PumpMessages();
        // What our own handlers posted runs at this instant too.
        const bool posted = runOwn && detail::postedPending();
        if (!turned && !posted && !anyNeedsTurn(vc->monotonicMs())) break;
    }
}

void leaveAtExit() { detail::leaveSharedClock(); }

} // namespace

VirtualClock* useSharedClockMaster(std::int64_t startEpochMs, std::int32_t utcOffsetMin) {
    detail::leaveSharedClock();
    Block* b = attachBlock();
    if (!b) return nullptr;
    const ProcessId self = selfProcess();
    std::int64_t now = 0;
    {
        BlockLock lock;
        const pid_t other = b->masterPid.load();
        if (other != 0 && other != self.pid && processAlive(ProcessId{other, b->masterStart.load()})) return nullptr;
        bool live = false;
        for (Slot& s : b->slots) {
            if (s.pid.load() == 0) continue;
            if (slotAlive(s))
                live = true;
            else
                clearSlot(s);
        }
        // Followers already waiting keep their time; a fresh run starts at 0.
        now = live ? b->now.load() : 0;
        b->now = now;
        b->epoch0 = startEpochMs - now;
        b->offset = utcOffsetMin;
        b->masterStart = self.start;
        b->masterPid = self.pid;
        b->masterGone = 0;
    }
    VirtualClock& vc = detail::installVirtualClock(startEpochMs - now, utcOffsetMin);
    vc.startAt(now);
    detail::setSharedSleep(detail::sharedClockSleep);
    vc.publishTo(&b->now, &b->offset);
    g_role = SharedClockRole::master;
    detail::ensureEndpoint();
    wakeSocket();
    setenv(kSharedClockVariable, "1", 1);
    if (!g_clock_atexit) {
        g_clock_atexit = true;
        std::atexit(leaveAtExit);
    }
    return &vc;
}

bool useSharedClockFollower() {
    detail::leaveSharedClock();
    Block* b = attachBlock();
    if (!b) return false;
    const ProcessId self = selfProcess();
    int slot = -1;
    {
        BlockLock lock;
        for (int i = 0; i < kSlots && slot < 0; ++i)
            if (b->slots[i].pid.load() == self.pid) slot = i;  // expected by the program that started us
        for (int i = 0; i < kSlots && slot < 0; ++i)
            if (b->slots[i].pid.load() == 0) {
                slot = i;
                clearSlot(b->slots[i]);
                b->slots[i].state = kExpected;
                b->slots[i].pid = self.pid;
            }
        if (slot < 0) return false;
        b->slots[slot].start = self.start;
    }
    g_slot = slot;
    g_role = SharedClockRole::follower;
    g_follower = &followerClock();
    g_follower->attach();
    detail::installClock(*g_follower);
    detail::ensureEndpoint();
    wakeSocket();
    g_lastMasterCheck = Steady::now();
    if (!g_clock_atexit) {
        g_clock_atexit = true;
        std::atexit(leaveAtExit);
    }
    return true;
}

SharedClockRole sharedClockRole() { return g_role; }

void SetSharedClockStallHandler(SharedClockStallHandler handler) { g_stall = std::move(handler); }

bool SharedClockFollowing() { return attachedFollower(); }

int SharedClockFollowers() {
    if (g_role != SharedClockRole::master || !g_map.block) return 0;
    int n = 0;
    for (const Slot& s : g_map.block->slots)
        if (s.pid.load() != 0) ++n;
    return n;
}

namespace detail {

bool sharedClockWanted() {
    const char* v = std::getenv(kSharedClockVariable);
    return v && std::strcmp(v, "1") == 0;
}

void followIfWanted() {
    if (clockChosen()) return;
    noteClockChosen();
    if (sharedClockWanted()) useSharedClockFollower();
}

void leaveSharedClock() {
    if (g_role == SharedClockRole::none || !g_map.block || g_map.pid != currentPid()) {
        g_role = SharedClockRole::none;
        return;
    }
    Block* b = g_map.block;
    if (g_role == SharedClockRole::master) {
        if (VirtualClock* vc = virtualClock()) vc->publishTo(nullptr, nullptr);
        {
            BlockLock lock;
            if (b->masterPid.load() == currentPid()) {
                b->masterGone = 1;
                b->masterPid = 0;
            }
        }
        unsetenv(kSharedClockVariable);
        // Followers waiting for a turn notice at once.
        for (const Slot& s : b->slots)
            if (s.pid.load() != 0) wakeProcess(s.pid.load());
        closeWakeSocket();
    } else {
        const bool attached = attachedFollower();
        if (g_follower) g_follower->detach();
        if (attached) {
            {
                BlockLock lock;
                if (mySlot().pid.load() == currentPid()) clearSlot(mySlot());
            }
            wakeMaster();
        }
        closeWakeSocket();
        g_slot = -1;
    }
    g_role = SharedClockRole::none;
}

bool sharedClockMaster() { return g_role == SharedClockRole::master && g_map.block; }

void sharedClockAdvance(std::int64_t target, bool runOwn) {
    VirtualClock* vc = virtualClock();
    if (!vc) return;
    if (runOwn) PumpMessages();
    for (;;) {
        settle(runOwn);
        const std::int64_t now = vc->monotonicMs();
        if (now >= target) break;
        std::int64_t next = std::min(target, followersNextDue());
        if (runOwn) next = std::min(next, earliestTimerDue());
        vc->setMonotonic(std::max(next, now + 1));
    }
}

void sharedClockSleep(std::int64_t target) { sharedClockAdvance(target, false); }

int sharedClockFollowerWait(int timeoutMs) {
    const std::int64_t now = followerClock().monotonicMs();
    const std::int64_t bound = timeoutMs < 0 ? kNever : now + std::max(timeoutMs, 1);
    endTurn(std::min(earliestTimerDue(), bound), postedPending());
    for (;;) {
        waitIncoming(static_cast<int>(kLivenessPeriod.count()));
        if (!attachedFollower() || mySlot().pid.load() != currentPid() || masterGone()) {
            detachFollower();
            return pumpNested();
        }
        if (turnOpen(mySlot())) return pumpNested();
    }
}

void sharedClockFollowerAdvance(std::int64_t ms) {
    const std::int64_t target = followerClock().monotonicMs() + std::max<std::int64_t>(ms, 0);
    for (;;) {
        if (!attachedFollower() || mySlot().pid.load() != currentPid() || masterGone()) {
            // On alone: real time passes as the loop waits.
            detachFollower();
            if (g_follower) g_follower->detach();
            const Clock& own = detail::currentClock();
            for (std::int64_t now = own.monotonicMs(); now < target; now = own.monotonicMs())
                WaitMessages(static_cast<int>(std::min<std::int64_t>(target - now, 50)));
            return;
        }
        if (turnOpen(mySlot())) {
            // What is due at this instant runs inside the caller's turn.
            pumpNested();
            if (followerClock().monotonicMs() >= target) return;  // the turn stays open for the caller
            endTurn(std::min(earliestTimerDue(), target), postedPending());
        }
        waitIncoming(static_cast<int>(kLivenessPeriod.count()));
    }
}

int sharedClockWakeFd() {
    return g_role != SharedClockRole::none && g_wake.pid == currentPid() ? g_wake.fd : -1;
}

bool sharedClockHoldsLoop() {
    followIfWanted();  // a follower joins at its first use of the clock
    drainWakes();  // the state tells what to do; a wake only wakes
    if (!attachedFollower()) return false;
    // Given up by the master (or the master gone): on alone.
    if (mySlot().pid.load() != currentPid()) {
        g_follower->detach();
        return false;
    }
    if (masterGone()) {
        detachFollower();
        return false;
    }
    return true;
}

bool sharedClockTurnOpen() { return attachedFollower() && turnOpen(mySlot()); }

void sharedClockEndTurn() {
    if (attachedFollower()) endTurn(earliestTimerDue(), postedPending());
}

void sharedClockNoteOwnTimers() {
    if (attachedFollower()) mySlot().nextDue.store(earliestTimerDue());
}

void sharedClockMail(pid_t pid) {
    if (!sharedClockMaster() && !attachedFollower()) return;
    for (Slot& s : g_map.block->slots)
        if (s.pid.load() == pid) s.mail.store(1);
}

void sharedClockExpect(pid_t pid) {
    if (!sharedClockWanted() || pid <= 0) return;
    Block* b = attachBlock();
    if (!b) return;
    const ProcessId child = processOf(pid);
    if (child.start == 0) return;  // ended already
    BlockLock lock;
    for (const Slot& s : b->slots)
        if (s.pid.load() == pid) return;  // it joined already
    for (Slot& s : b->slots)
        if (s.pid.load() == 0) {
            clearSlot(s);
            s.state = kExpected;
            s.start = child.start;
            s.pid = pid;
            return;
        }
}

} // namespace detail
} // namespace ws
