/*
 * Forwards the block host's calls to the window system layer's atoms and shared memory.
 */
#include "navcomputer/link/block_host.h"

#include "platform/winsys/atoms.h"
#include "platform/winsys/shared_memory.h"

namespace nc {

bool WinsysBlockHost::atom_exists(std::string_view atom) { return ws::GlobalFindAtom(atom) != 0; }

std::uintptr_t WinsysBlockHost::open_mapping(std::string_view name) {
  return ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, name);
}

std::byte* WinsysBlockHost::map_view(std::uintptr_t handle, std::size_t size) {
  // Refuses a zero handle and a mapping smaller than the block, so that reading the whole block
  // can't run past the end of the view.
  if (handle == 0 || ws::MappingSize(handle) < size) return nullptr;
  return static_cast<std::byte*>(ws::MapViewOfFile(handle, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
}

bool WinsysBlockHost::unmap_view(std::byte* view) { return ws::UnmapViewOfFile(view) != 0; }

void WinsysBlockHost::flush_view(std::byte* view, std::size_t size) { ws::FlushViewOfFile(view, size); }

}  // namespace nc
