// A block host in memory: atoms are a set, mappings byte vectors.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "navcomputer/link/block_host.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/catalog.h"

namespace nc::test {

// Views point straight into the stored vectors, so what the link writes can be read at once
// through block or view, and what a test sets there is seen by the next refresh.
class FakeHost : public BlockHost {
 public:
  // Creates the five blocks Navcomputer links and their atoms.
  void create_all() {
    for (blocks::BlockId id : blocks::kLinkedBlocks) create(id);
  }
  // Creating a block again fills it with zeros, so earlier contents are lost.
  void create(blocks::BlockId id) {
    const auto& s = blocks::spec(id);
    mappings[std::string(s.mapping_name)].assign(s.size, std::byte{0});
    atoms.insert(std::string(s.atom));
  }
  // Leaves the mappings in place; the link sees the loss through the atoms alone.
  void remove_atoms() { atoms.clear(); }
  // Throws std::out_of_range for a block that was not created.
  std::span<std::byte> block(blocks::BlockId id) { return mappings.at(std::string(blocks::spec(id).mapping_name)); }
  template <blocks::BlockId B> blocks::View<B> view() { return blocks::View<B>(block(B)); }

  bool atom_exists(std::string_view atom) override { return atoms.count(std::string(atom)) != 0; }
  std::uintptr_t open_mapping(std::string_view name) override {
    auto it = mappings.find(std::string(name));
    if (it == mappings.end()) return 0;
    // The handle is the vector's address, which std::map keeps stable while other entries come and
    // go.
    return reinterpret_cast<std::uintptr_t>(&it->second);
  }
  std::byte* map_view(std::uintptr_t handle, std::size_t size) override {
    // Counts attempts, including those that fail below.
    ++maps;
    if (handle == 0 || fail_map) return nullptr;
    auto* v = reinterpret_cast<std::vector<std::byte>*>(handle);
    return v->size() < size ? nullptr : v->data();
  }
  bool unmap_view(std::byte*) override { return !fail_unmap; }
  void flush_view(std::byte*, std::size_t) override { ++flushes; }

  std::set<std::string> atoms;
  std::map<std::string, std::vector<std::byte>> mappings;
  bool fail_map = false, fail_unmap = false;
  int maps = 0, flushes = 0;
};

// Resets every program-wide record the link and the queue use.
inline void reset_frame_globals() {
  g_read = {};
  g_write = {};
  g_flight_plan_export = {};
  g_panel_export = {};
  g_performance_export = {};
  g_change_export = {};
  g_changes.clear();
  g_changes.dirty() = {};
  g_fmc = {};
  g_flags = {};
  // Drops the pointer to a route that may have been local to a finished test.
  set_export_sources(nullptr);
}

}  // namespace nc::test
