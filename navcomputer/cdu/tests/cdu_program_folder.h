// The shipped CDU pictures generated once per process into a temporary
// program folder, removed when the process ends: for tests and benchmarks
// (no test framework needed).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "content/cdu/cdu_face_art.h"
#include "platform/gfx/gui_app.h"

namespace nc::test {

struct GeneratedCduFolder {
  std::filesystem::path dir;
  std::string error;  // empty when every picture was written
  ~GeneratedCduFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

inline const GeneratedCduFolder& generated_cdu_folder() {
  static const GeneratedCduFolder folder = [] {
    gfx::ensure_gui_app();
    const auto dir = std::filesystem::temp_directory_path() / ("cdu_program_" + std::to_string(::getpid()));
    std::string error;
    cdu_face::write_cdu_content(dir, "ATR", error);
    // Made in place: a copy's end would remove the folder.
    return GeneratedCduFolder{dir, error};
  }();
  return folder;
}

}  // namespace nc::test
