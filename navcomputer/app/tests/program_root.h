#pragma once
// A simulator folder of a test's own holding copies of the laid-out
// Navcomputer (copies, not links: the program finds its files beside
// itself), with the program's trace and the simulator root pointed at it.
#include <cstdlib>
#include <filesystem>

#include "platform/winsys/paths.h"

namespace nc::test {

// Returns the trace file the started programs write.
inline std::filesystem::path lay_out_program_root(const std::filesystem::path& laid_out_root,
                                                  const std::filesystem::path& root) {
  namespace fsys = std::filesystem;
  fsys::remove_all(root);
  const fsys::path laid_out = laid_out_root / "Skyrail Software" / "Waypoint Navigator";
  const fsys::path folder = root / "Skyrail Software" / "Waypoint Navigator";
  fsys::create_directories(folder);
  for (const char* f : {"Navcomputer42-300", "Navcomputer.cfg", "Navcomputer42-300.cfg"})
    fsys::copy_file(laid_out / f, folder / f);
  const fsys::path trace_file = root / "trace.txt";
  ::setenv("AV_NC_TRACE", trace_file.c_str(), 1);
  ::setenv("AV_SIMROOT", root.c_str(), 1);
  ws::set_sim_root(root);
  return trace_file;
}

}  // namespace nc::test
