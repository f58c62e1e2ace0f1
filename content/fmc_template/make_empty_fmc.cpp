// Writes the empty-plan template "Data\empty.fmc": the FMC as the program
// starts it (the start values of every entry, no route, no holds), the
// climb, cruise and descent pages not active, and the gauge's block
// defaults as the four block images.  A full route clear loads it.
//
//   make_empty_fmc --simroot FOLDER

#include <cstdio>
#include <filesystem>
#include <string>

#include "content/fmc_template/empty_plan.h"
#include "platform/runtime/command_line.h"
#include "platform/winsys/profile.h"

int main(int argc, char** argv) {
  const char* usage = "usage: %s --simroot FOLDER\n";
  if (argc != 3 || std::string(argv[1]) != "--simroot") return rt::print_usage(usage, argv[0], false);
  const std::filesystem::path data =
      std::filesystem::path(argv[2]) / "Skyrail Software" / "Waypoint Navigator" / "Data";
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  const std::string file = (data / "empty.fmc").string();
  if (!ws::write_file_atomically(file, content::empty_plan_image())) {
    std::fprintf(stderr, "make_empty_fmc: cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}
