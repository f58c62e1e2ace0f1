#pragma once
// One simulated clock for every process of a namespace.
//
// The master (the simulator stand-in) owns a virtual clock (clock.h) whose
// time lives in the namespace's clock file, "<runtime folder>/clock".  Every
// other process of the namespace that follows it reads its time from there:
// GetTickCount, GetSystemTime, its timers and Sleep all run on it.
//
// The processes move in lockstep, so that a run repeats exactly:
//  - Only the master moves time (AdvanceClock, Sleep).  Before it moves past
//    an instant, every follower whose timer falls due at that instant, or
//    that has messages waiting, gets a turn: the follower runs its due
//    timers and its posted messages at that instant while the master waits,
//    then hands the turn back with the time of its next timer.  Followers
//    take their turns one after the other, in the order they joined; the
//    master's own timers of that instant run after theirs.
//  - A follower runs nothing outside its turns but the messages sent to it
//    (SendMessage): their sender waits for the answer anyway.  While the
//    master waits for a turn to end it answers messages sent to it.
//    What a follower runs from Qt's own timers or from input runs beside
//    the master, at no fixed instant: what must repeat exactly belongs in
//    the timers of timers.h or in messages.
//  - A follower's Sleep hands the turn back and waits until the master's
//    time has moved on by the sleep.  Its AdvanceClock, and WaitMessages
//    called inside its own turn, hand the turn back as well and run its
//    timers and messages at their instants meanwhile.
//  - A program the master (or a follower) starts with ShellExecuteOpen is
//    waited for from its start: time stands still until it has come up and
//    first waits for messages (a Qt program: until its event loop runs), or
//    until it has ended.
//  - A follower that ends leaves; one that dies is noticed and dropped.  A
//    follower whose master ends or dies goes on alone on real time from
//    where the shared time stood.
//
// The master sets AV_SHARED_CLOCK=1 in its environment, so the programs it
// starts follow it.

#include "platform/winsys/clock.h"

#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace ws {

inline constexpr const char* kSharedClockVariable = "AV_SHARED_CLOCK";

enum class SharedClockRole { none, master, follower };

// Makes this process the master of the namespace's shared clock, starting at
// startEpochMs (UTC) with the given local offset.  Null when another live
// process is the master, or the clock file cannot be made.  The tick count
// goes on from the shared time when live followers are already waiting,
// else it starts at 0.
VirtualClock* useSharedClockMaster(std::int64_t startEpochMs = kDefaultStartEpochMs,
                                   std::int32_t utcOffsetMin = 0);
// Follows the namespace's shared clock (what AV_SHARED_CLOCK=1 does at the
// first use of the clock).  Until a master comes, time stands still.  False
// when the clock file cannot be made.
bool useSharedClockFollower();

SharedClockRole sharedClockRole();
// True while this process follows a master that is alive.
bool SharedClockFollowing();
// The master: the followers that have joined (or are expected).
int SharedClockFollowers();

// The master waits for a follower's turn for as long as the follower lives.
// A handler, when set, is called about once a second of real time while it
// waits, with the follower's pid and the real milliseconds waited so far;
// returning false gives that follower up: time goes on without it, and it
// goes on alone on real time.  Without a handler a note goes to stderr
// after 10 s.
using SharedClockStallHandler = std::function<bool(pid_t pid, std::int64_t waitedMs)>;
void SetSharedClockStallHandler(SharedClockStallHandler handler);

namespace detail {

// Internal hooks of clock_choice.cpp, timers.cpp, windows_loop.cpp and program.cpp.
bool sharedClockWanted();  // AV_SHARED_CLOCK=1
// The first use of the clock: follows the shared clock when that is wanted.
void followIfWanted();
void leaveSharedClock();
// The master moves time to target: followers' turns at every instant one of
// them is due, and with runOwn this process's timers too (AdvanceClock);
// without, as a sleeping thread, nothing of its own (Sleep).
void sharedClockAdvance(std::int64_t target, bool runOwn);
void sharedClockSleep(std::int64_t target);
// A follower's AdvanceClock: waits through ms of the master's time, running
// its own timers and messages in the turns it gets meanwhile.
void sharedClockFollowerAdvance(std::int64_t ms);
// A follower's WaitMessages inside its own turn (a handler that waits for
// messages or time): nothing can come before time moves on, so it hands the
// turn back until its next timer, the timeout (in the shared time) or a
// message, then runs what is due.
int sharedClockFollowerWait(int timeoutMs);
bool sharedClockMaster();
// A follower at the outermost message pump: whether it may run its posted
// messages and timers now (its turn is open), and handing the turn back.
bool sharedClockHoldsLoop();  // following: posted messages and timers wait for turns
// The socket that wakes this process for its turns (-1 without a part):
// loops wait on it beside the message endpoint.
int sharedClockWakeFd();
bool sharedClockTurnOpen();
void sharedClockEndTurn();
void sharedClockNoteOwnTimers();  // a follower changed its timers
// This process posted to process pid: a follower gets a turn at this instant.
void sharedClockMail(pid_t pid);
// A program was started: wait for it to follow.
void sharedClockExpect(pid_t pid);

} // namespace detail
} // namespace ws
