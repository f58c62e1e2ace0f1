#pragma once
// The namespace of every shared name (shared memory, atoms, registered
// messages, the window registry, message endpoints and instance locks).
//
// Processes meet only when they share a namespace.  It comes from the
// environment variable AV_NAMESPACE; when that is unset or empty it is
// "u<uid>".  Tests give each run its own namespace (setNamespace, or the
// variable for child processes) so that parallel runs never meet.
//
// On disk a namespace is the folder <base>/av-<namespace>/ (mode 0700), where
// <base> is the session's runtime folder (sessionRuntimeFolder) when there is
// one, else ~/.local/run (made 0700; a folder no other user can take before
// us; nothing is made in a home that is not this user's).  What must be one
// per namespace wherever <base> lies (the instance locks) lives beside the
// shared memory instead.  POSIX shared memory objects are named
// "/av-<secret>.<namespace>.<kind>.<encoded name>": the user's link secret
// (link_secret.h) in every name keeps other users from taking our names
// first in /dev/shm, which is everyone's.  Only
// folders and objects of this process's user that no other user may use are
// taken; any other is refused with the reason on standard error.  The last
// process of a namespace removes its folder and its shared memory when it
// ends; what processes that were killed left is taken back by the next
// process of the same user that starts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace ws {

// The current namespace: only [A-Za-z0-9_-], at most 40 characters.  An
// AV_NAMESPACE that is not such a name (longer, or holding another byte) is
// refused, never changed into one: two such values would otherwise meet in
// one namespace.  Its namespace is then a name no valid one can be (its
// characters kept, '_' for the others, then '#' and a hash of the whole
// value), and runtimeFolder refuses it aloud.
std::string currentNamespace();
// Why the environment's AV_NAMESPACE is refused; empty when it is a valid
// name, unset, or overridden by setNamespace.
std::string namespaceRefusal();

// Overrides AV_NAMESPACE for this process (tests).  Call it before any
// shared object is used, or between tests once every object of the old
// namespace has been released: the shared state of the new namespace is
// attached on next use.  Child processes started later inherit it through
// AV_NAMESPACE, which this also sets.
void setNamespace(std::string_view name);
// Moves on with every setNamespace: what a process keeps per namespace is
// looked up again only when this changed.
std::uint32_t namespaceEpoch();

// The namespace's runtime folder, created (0700) on first use; this process
// takes part in the namespace from then until leaveNamespaces.  Empty when
// the folder is refused (another user's, open to others, a link).
std::filesystem::path runtimeFolder();
// $XDG_RUNTIME_DIR when it can serve as the session's runtime folder: an
// absolute path to a folder of this user's that no other user may write in.
// Empty otherwise (unset, or ignored with the reason told once: a relative
// path would change with the current folder, another user's folder is not
// ours to fill).
std::filesystem::path sessionRuntimeFolder();
// The folder the namespaces' folders are made in (<base> above); empty when
// there is none usable (refused aloud).
std::filesystem::path runtimeBase();

// Ends this process's part in every namespace it used: the shared memory it
// created and the instance locks it holds go (the locks stay held until the
// process has gone), and the last process of a namespace removes the namespace's
// folder and shared memory.  Runs at exit; a program that ends with _Exit
// calls it first.
void leaveNamespaces();

// "/av-<secret>.<ns>.<kind>.<name>", <secret> the user's link secret
// (link_secret.h), with every byte of name outside [A-Za-z0-9_-] written as
// "=XX" (hex); names stay case-sensitive as Windows kernel object names are.
// Names longer than fit in NAME_MAX are hashed.  Empty when the link secret
// is refused (told aloud): then nothing can be named.
std::string posixObjectName(std::string_view kind, std::string_view name);
// The same in namespace ns.
std::string posixObjectNameIn(std::string_view ns, std::string_view kind, std::string_view name);
// "/av-<secret>.<ns>.": what every object name of namespace ns begins with
// (empty without the secret).
std::string objectPrefix(std::string_view ns);
// "av-<secret>.": what this user's objects are called in /dev/shm, whatever
// their namespace (empty without the secret).
std::string userObjectPrefix();

// A process identity that survives pid reuse: pid plus the start time of the
// process (clock ticks since boot, from /proc).
struct ProcessId {
    pid_t pid = 0;
    std::uint64_t start = 0;
    bool operator==(const ProcessId&) const = default;
};
ProcessId selfProcess();
// This process's id without a system call: read once, and again in the
// child after a fork.
pid_t currentPid();
// The identity of a running process (start 0 when it has ended or is gone).
ProcessId processOf(pid_t pid);
// True while that very process runs (not a later one with the same pid).
bool processAlive(const ProcessId& p);

} // namespace ws
