// The files a test of the built module reads: the simulator folder it was
// installed into (AV_SIMROOT overrides the build's) and whole text files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gp_test {

inline std::filesystem::path simroot() {
  const char* root = std::getenv("AV_SIMROOT");
  return root != nullptr && *root ? std::filesystem::path(root) : std::filesystem::path(GP_SIMROOT);
}

inline std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace gp_test
