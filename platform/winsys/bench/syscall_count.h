#pragma once
// The system calls a benchmark's loop makes, counted by the kernel: the
// raw_syscalls:sys_enter tracepoint through a perf counter of this thread.
// Needs tracefs mounted (scripts/bench mounts it when it may) and the right
// to open tracepoint counters; without them the count reads -1.
//
//   SyscallCount calls;
//   for (auto _ : state) ...;
//   calls.report(state);  // state.counters["syscalls"], per iteration
#include <benchmark/benchmark.h>

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace benchsys {

class SyscallCount {
 public:
  SyscallCount() {
    const long id = tracepoint_id();
    if (id < 0) return;
    perf_event_attr attr{};
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.size = sizeof attr;
    attr.config = static_cast<std::uint64_t>(id);
    attr.disabled = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
    if (fd_ < 0) return;
    ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  ~SyscallCount() {
    if (fd_ >= 0) close(fd_);
  }
  SyscallCount(const SyscallCount&) = delete;
  SyscallCount& operator=(const SyscallCount&) = delete;

  // Stops counting and sets the counter "syscalls" (per iteration; -1 when
  // the kernel could not count).
  void report(benchmark::State& state) {
    double per_iteration = -1;
    if (fd_ >= 0) {
      ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
      std::uint64_t n = 0;
      if (read(fd_, &n, sizeof n) == static_cast<ssize_t>(sizeof n) && state.iterations() > 0)
        per_iteration = static_cast<double>(n) / static_cast<double>(state.iterations());
    }
    state.counters["syscalls"] = per_iteration;
  }

 private:
  static long tracepoint_id() {
    for (const char* base : {"/sys/kernel/tracing", "/sys/kernel/debug/tracing"}) {
      std::ifstream in(std::string(base) + "/events/raw_syscalls/sys_enter/id");
      long id = -1;
      if (in >> id) return id;
    }
    return -1;
  }

  int fd_ = -1;
};

}  // namespace benchsys
