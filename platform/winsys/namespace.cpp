/*
 * Works out which namespace this process is in, builds shared object names from it and the user's
 * link secret, and identifies processes by pid and start time. An override set in the process wins
 * over AV_NAMESPACE, and the uid serves when neither is given. Object names are put together from
 * the secret outwards, so an empty secret makes each name built on it empty. The override is kept
 * under a mutex, while the epoch and the cached pid are atomics read without it.
 */
#include "platform/winsys/namespace.h"

#include "platform/winsys/link_secret.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ws {
namespace {

std::mutex g_namespace_mutex;
std::string g_override;  // set by setNamespace
std::atomic<std::uint32_t> g_epoch{0};

// Works byte by byte, so a two-byte UTF-8 letter becomes "__". Different inputs can give one
// result ("a b" and "a_b"), which is why callers compare the result with the input to detect a
// refused value.
std::string sanitize(std::string_view in) {
    std::string out;
    for (char c : in) {
        if (out.size() == 40) break;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        out.push_back(ok ? c : '_');
    }
    return out;
}

// An object's name, its leading '/' counted, stays within this (NAME_MAX is
// 255); a longer one ends in a hash of its name.
constexpr std::size_t kLongestObjectName = 240;

std::uint64_t fnv1a(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Returns 0 when the process has no readable stat entry, has ended, or the field is not a number.
std::uint64_t startTimeOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name is in parentheses and may hold blanks: fields count
    // from the last ')'.  The start time is field 22, the 20th after it.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 1));
    std::string field;
    rest >> field;  // the state: a zombie has ended
    if (field == "Z" || field == "X") return 0;
    // The state was the first field after the parenthesis, so 19 more reads end on the 20th.
    for (int i = 0; i < 19 && rest >> field; ++i) {
    }
    try {
        return std::stoull(field);
    } catch (...) {
        return 0;
    }
}

} // namespace

std::string currentNamespace() {
    {
        std::lock_guard lock(g_namespace_mutex);
        if (!g_override.empty()) return g_override;
    }
    const char* env = std::getenv("AV_NAMESPACE");
    if (env && *env) {
        std::string s = sanitize(env);
        // Unchanged means valid: at most 40 characters, all of them allowed.
        if (s == env) return s;
        // Refused (runtimeFolder says so): a name of its own, never another
        // value's.
        char hash[20];
        // No sanitized name contains '#', so "a b" becomes "a_b#" and 16 hex digits and cannot
        // meet a valid "a_b".
        std::snprintf(hash, sizeof hash, "#%016llx", static_cast<unsigned long long>(fnv1a(env)));
        return s + hash;
    }
    std::string fallback = "u";
    fallback += std::to_string(static_cast<unsigned>(getuid()));
    return fallback;
}

std::string namespaceRefusal() {
    {
        std::lock_guard lock(g_namespace_mutex);
        if (!g_override.empty()) return {};
    }
    const char* env = std::getenv("AV_NAMESPACE");
    if (!env || !*env) return {};
    const std::string_view value = env;
    // Checked before the characters, because sanitize also cuts at 40 and a long value would
    // otherwise get the wrong reason.
    if (value.size() > 40) return "it is longer than 40 characters";
    if (sanitize(value) != value) return "it holds characters other than letters, digits, '_' and '-'";
    return {};
}

// An empty name drops the override and the variable, which brings back the uid namespace.
void setNamespace(std::string_view name) {
    std::string s = sanitize(name);
    {
        std::lock_guard lock(g_namespace_mutex);
        g_override = s;
    }
    if (!s.empty())
        setenv("AV_NAMESPACE", s.c_str(), 1);
    else
        unsetenv("AV_NAMESPACE");
    // Moved on only after the override is stored, so whoever sees the new epoch also finds the new
    // namespace.
    g_epoch.fetch_add(1, std::memory_order_release);
}

std::uint32_t namespaceEpoch() { return g_epoch.load(std::memory_order_acquire); }

std::string userObjectPrefix() {
    const std::string secret = linkSecret();
    return secret.empty() ? secret : "av-" + secret + ".";
}

std::string objectPrefix(std::string_view ns) {
    std::string prefix = userObjectPrefix();
    if (prefix.empty()) return prefix;
    return "/" + prefix.append(ns).append(".");
}

std::string posixObjectName(std::string_view kind, std::string_view name) {
    return posixObjectNameIn(currentNamespace(), kind, name);
}

std::string posixObjectNameIn(std::string_view ns, std::string_view kind, std::string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string enc;
    for (unsigned char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (ok) {
            enc.push_back(static_cast<char>(c));
        } else {
            // '=' is itself escaped (as "=3D"), so different names never encode alike: "a/b" gives
            // "a=2Fb".
            enc.push_back('=');
            enc.push_back(hex[c >> 4]);
            enc.push_back(hex[c & 15]);
        }
    }
    std::string out = objectPrefix(ns);
    if (out.empty()) return out;
    out += kind;
    out += '.';
    if (out.size() + enc.size() > kLongestObjectName) {
        char buf[20];
        std::snprintf(buf, sizeof buf, "#%016llx", static_cast<unsigned long long>(fnv1a(name)));
        // The hash covers the whole raw name, so long names sharing their first 100 encoded
        // characters still differ. The cut may split an escape.
        enc = enc.substr(0, 100) + buf;
    }
    return out + enc;
}

namespace {
std::atomic<pid_t> g_pid{0};  // 0: not read yet (or forgotten by a fork)
void forgetPid() { g_pid.store(0, std::memory_order_relaxed); }
} // namespace

pid_t currentPid() {
    pid_t pid = g_pid.load(std::memory_order_relaxed);
    if (pid != 0) return pid;
    // The hook must be in place before the pid is cached, or a forked child could keep its
    // parent's; without the hook nothing is cached.
    static const bool hooked = pthread_atfork(nullptr, nullptr, forgetPid) == 0;
    pid = getpid();
    if (hooked) g_pid.store(pid, std::memory_order_relaxed);
    return pid;
}

ProcessId selfProcess() {
    static std::mutex m;
    static ProcessId self;
    const pid_t pid = currentPid();
    std::lock_guard lock(m);
    if (self.pid != pid) self = ProcessId{pid, startTimeOf(pid)};  // first use, or a forked child
    return self;
}

ProcessId processOf(pid_t pid) { return ProcessId{pid, pid > 0 ? startTimeOf(pid) : 0}; }

bool processAlive(const ProcessId& p) {
    if (p.pid <= 0) return false;
    // Only ESRCH proves it gone; EPERM means another user's process has that pid, and the start
    // time decides.
    if (kill(p.pid, 0) != 0 && errno == ESRCH) return false;
    const std::uint64_t start = startTimeOf(p.pid);
    if (start == 0) return false;  // gone (or a zombie without stat)
    return start == p.start;
}

} // namespace ws
