// The operating-system side of the block link: atoms and named mappings.
// The program uses WinsysBlockHost; tests drive the link with their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nc {

class BlockHost {
 public:
  virtual ~BlockHost() = default;
  virtual bool atom_exists(std::string_view atom) = 0;
  // The mapping's handle with full access, 0 when it does not exist.
  virtual std::uintptr_t open_mapping(std::string_view name) = 0;
  // A view of the whole mapping, nullptr when it fails or the mapping holds
  // fewer than `size` bytes.
  virtual std::byte* map_view(std::uintptr_t handle, std::size_t size) = 0;
  virtual bool unmap_view(std::byte* view) = 0;
  virtual void flush_view(std::byte* view, std::size_t size) = 0;
};

// Over the window system's shared memory and global atoms.
class WinsysBlockHost : public BlockHost {
 public:
  bool atom_exists(std::string_view atom) override;
  std::uintptr_t open_mapping(std::string_view name) override;
  std::byte* map_view(std::uintptr_t handle, std::size_t size) override;
  bool unmap_view(std::byte* view) override;
  void flush_view(std::byte* view, std::size_t size) override;
};

}  // namespace nc
