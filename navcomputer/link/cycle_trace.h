// A line-per-cycle trace of the program's work with the shared blocks, for
// diagnosing the link with the gauge: which blocks each cycle read and
// wrote, whether it ran linked and whether it resynchronised.  Written only
// when the environment variable AV_NC_TRACE names a file (appended to): a
// regular file, or a new one (the program's start refuses any other place).
// A line that does not reach it is the program's failure (failure()).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "navcomputer/link/link.h"

namespace nc {

class CycleTrace {
 public:
  // Opens the file AV_NC_TRACE names without waiting on what stands there;
  // without it the trace is off.  What cannot be opened, or is no regular
  // file, is a failure at once.
  static CycleTrace from_environment();
  bool on() const { return file_ != nullptr; }
  // Why the trace could not be written ("AV_NC_TRACE \"FILE\": REASON"),
  // empty while it is (or is off).  The trace is off from then on.
  const std::string& failure() const { return failure_; }

  // Notes the link's block operations from now on.
  void attach(GaugeLink& link);
  // One line, written through at once (the program may end right after).
  void line(std::string_view text);
  // `head`, then " read <blocks> write <blocks>" since the last such line.
  void operations(std::string_view head);
  // "cycle <n> linked|unlinked [resync] read <blocks> write <blocks>".
  void end_of_cycle(bool linked, bool resynced);

 private:
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Close> file_;
  void fail(const std::string& why);
  std::string path_;
  std::string failure_;
  std::string reads_, writes_;
  long cycle_ = 0;
};

}  // namespace nc
