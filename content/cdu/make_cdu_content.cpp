// Writes the CDU face pictures, the overlay panel "fmcexit.bmp", cursors and
// key table under a program folder.
// usage: make_cdu_content PROGRAM_FOLDER IMAGE_FOLDER STAMP
#include <cstdio>
#include <fstream>
#include <string>

#include "content/cdu/cdu_face_art.h"
#include "platform/runtime/command_line.h"
#include "platform/gfx/gui_app.h"

int main(int argc, char** argv) {
  const char* usage =
      "usage: %s PROGRAM_FOLDER IMAGE_FOLDER STAMP\n"
      "Writes the CDU key table into PROGRAM_FOLDER, the face pictures into IMAGE_FOLDER, then STAMP.\n";
  if (rt::wants_help(argc, argv)) return rt::print_usage(usage, argv[0], true);
  if (argc != 4 || argv[1][0] == '-') return rt::print_usage(usage, argv[0], false);
  gfx::ensure_gui_app();
  std::string error;
  if (!cdu_face::write_cdu_content(argv[1], argv[2], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ofstream stamp(argv[3]);
  stamp << "ok\n";
  stamp.close();
  if (stamp.fail()) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
