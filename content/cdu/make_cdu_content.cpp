// Writes the CDU face pictures, cursors and key table under a program folder.
// usage: make_cdu_content PROGRAM_FOLDER IMAGE_FOLDER STAMP
#include <cstdio>
#include <fstream>
#include <string>

#include "content/cdu/cdu_face_art.h"
#include "platform/gfx/gui_app.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PROGRAM_FOLDER IMAGE_FOLDER STAMP\n", argv[0]);
    return 2;
  }
  gfx::ensure_gui_app();
  std::string error;
  if (!cdu_face::write_cdu_content(argv[1], argv[2], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ofstream(argv[3]) << "ok\n";
  return 0;
}
