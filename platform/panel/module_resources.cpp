/*
 * Derives resource paths from a module's file name, which module_file_of can find from an address
 * inside the loaded module.
 */
#include "platform/panel/module_resources.h"

#include <dlfcn.h>

#include <string>

namespace panel {

std::filesystem::path resource_folder_of(const std::filesystem::path& module_file) {
  return module_file.parent_path() / (module_file.stem().string() + ".res");
}

std::filesystem::path bitmap_resource(const std::filesystem::path& module_file, int id) {
  return resource_folder_of(module_file) / "BITMAP" / (std::to_string(id) + ".bmp");
}

std::filesystem::path wave_resource(const std::filesystem::path& module_file, int id) {
  return resource_folder_of(module_file) / "WAVE" / (std::to_string(id) + ".wav");
}

std::filesystem::path module_file_of(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  auto path = std::filesystem::canonical(info.dli_fname, ec);
  // canonical resolves symbolic links, so resources are sought beside the real file; if it fails,
  // the loader's own name is used.
  return ec ? std::filesystem::path(info.dli_fname) : path;
}

}  // namespace panel
