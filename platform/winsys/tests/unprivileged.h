#pragma once
// Runs a piece of a test as an ordinary user.  Under root the body runs in a
// child process that has become the user "nobody"; under any other user it
// runs in a child with the test's own ids.  The body reports by its result
// (and explains a failure on standard error): gtest's checks do not cross
// the process boundary.

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace ws::testing {

enum class Unprivileged { passed, failed, unavailable };

inline Unprivileged run_unprivileged(const std::function<bool()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return Unprivileged::unavailable;
    if (child == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
            const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
                ::_exit(3);
        }
        const bool ok = body();
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Unprivileged::failed;
    switch (WEXITSTATUS(status)) {
        case 0: return Unprivileged::passed;
        case 3: return Unprivileged::unavailable;
        default: return Unprivileged::failed;
    }
}

// The user id the body runs under.
inline uid_t unprivileged_uid() {
    if (::geteuid() != 0) return ::geteuid();
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

inline gid_t unprivileged_gid() {
    if (::geteuid() != 0) return ::getegid();
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_gid : 65534;
}

}  // namespace ws::testing

// Runs the body unprivileged inside a test: a failure fails the test, a
// system that cannot drop privileges skips it.
#define AV_EXPECT_UNPRIVILEGED(body)                                                            \
    do {                                                                                      \
        switch (::ws::testing::run_unprivileged(body)) {                                      \
            case ::ws::testing::Unprivileged::passed: break;                                  \
            case ::ws::testing::Unprivileged::failed: ADD_FAILURE() << "unprivileged run failed"; break; \
            case ::ws::testing::Unprivileged::unavailable: GTEST_SKIP() << "cannot drop privileges here"; \
        }                                                                                     \
    } while (false)
