#include "navcomputer/link/cycle_trace.h"

#include <cstdlib>

namespace nc {

CycleTrace CycleTrace::from_environment() {
  CycleTrace t;
  const char* path = std::getenv("AV_NC_TRACE");
  if (path != nullptr && *path != '\0') t.file_.reset(std::fopen(path, "a"));
  return t;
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
  std::fwrite(text.data(), 1, text.size(), file_.get());
  std::fputc('\n', file_.get());
  std::fflush(file_.get());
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
