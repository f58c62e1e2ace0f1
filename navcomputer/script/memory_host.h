// The script runner's built-in gauge side: the five blocks Navcomputer
// links, in memory, with the gauge's start values, and the simulator clock
// in FM_FS2K following the program's clock.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "navcomputer/link/block_host.h"
#include "sharedblocks/catalog.h"

namespace nc::script {

class MemoryBlockHost : public BlockHost {
 public:
  // `linked`: the atoms exist (false: a host without the gauge).
  explicit MemoryBlockHost(bool linked);

  bool atom_exists(std::string_view atom) override;
  std::uintptr_t open_mapping(std::string_view name) override;
  std::byte* map_view(std::uintptr_t handle, std::size_t size) override;
  bool unmap_view(std::byte*) override { return true; }
  void flush_view(std::byte*, std::size_t) override {}

  std::span<std::byte> block(blocks::BlockId id);
  // Writes the UTC time and day of the program's clock into FM_FS2K.
  void update_clock();
  // The gauge's change word after it wrote FM_Flight_Plan, FM_Panel or
  // FM_Performance itself (3); other blocks have none.
  void mark_changed_by_gauge(blocks::BlockId id);

 private:
  bool linked_;
  std::array<std::vector<std::byte>, 5> blocks_;
};

}  // namespace nc::script
