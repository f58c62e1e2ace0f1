#include "navcomputer/link/cycle_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/winsys/file_read.h"

namespace nc {

CycleTrace CycleTrace::from_environment() {
  CycleTrace t;
  const char* path = std::getenv("AV_NC_TRACE");
  if (path == nullptr || *path == '\0') return t;
  t.path_ = path;
  // Without waiting: a FIFO there is refused, not waited on.
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    t.fail(std::strerror(errno));
    return t;
  }
  std::string why;
  if (!ws::regular_file_size(fd, ws::kAnySize, &why) || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
    ::close(fd);
    t.fail(why.empty() ? std::strerror(errno) : why);
    return t;
  }
  t.file_.reset(::fdopen(fd, "a"));
  if (!t.file_) {
    ::close(fd);
    t.fail(std::strerror(errno));
  }
  return t;
}

void CycleTrace::fail(const std::string& why) {
  if (failure_.empty()) failure_ = "AV_NC_TRACE \"" + path_ + "\": " + why;
  file_.reset();
}

void CycleTrace::attach(GaugeLink& link) {
  if (!on()) return;
  link.observer = [this](BlockMode mode, blocks::BlockId id) {
    std::string& list = mode == BlockMode::Write ? writes_ : reads_;
    list += ' ';
    list += blocks::spec(id).block_name;
  };
}

void CycleTrace::line(std::string_view text) {
  if (!on()) return;
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), file_.get());
  std::fputc('\n', file_.get());
  if (std::fflush(file_.get()) != 0 || std::ferror(file_.get()))
    fail(errno != 0 ? std::strerror(errno) : "the line could not be written");
}

void CycleTrace::operations(std::string_view head) {
  if (!on()) return;
  line(std::string(head) + " read" + reads_ + " write" + writes_);
  reads_.clear();
  writes_.clear();
}

void CycleTrace::end_of_cycle(bool linked, bool resynced) {
  if (!on()) return;
  std::string head = "cycle " + std::to_string(++cycle_) + (linked ? " linked" : " unlinked");
  if (resynced) head += " resync";
  operations(head);
}

}  // namespace nc
