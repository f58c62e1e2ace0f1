#include "content/pictures/art/art_program.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/gfx/gui_app.h"
#include "platform/runtime/command_line.h"
#include "platform/winsys/file_read.h"

namespace art {

void report_bad_row(const std::filesystem::path& table, int number) {
  std::fprintf(stderr, "%s:%d: bad row\n", table.string().c_str(), number);
}

// A picture table is a few hundred lines.
constexpr std::uint64_t kTableLimit = 4 * 1024 * 1024;

bool read_table_lines(const std::filesystem::path& table, std::vector<std::pair<int, std::string>>& lines) {
  std::string why;
  const std::optional<std::string> text = ws::read_regular_file(table, &why, kTableLimit);
  if (!text) {
    std::fprintf(stderr, "cannot read %s\n", ws::file_failure(table, why).c_str());
    return false;
  }
  std::istringstream in(*text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number)
    if (!line.empty() && line[0] != '#') lines.emplace_back(number, line);
  return true;
}

bool save_picture(const std::filesystem::path& dir, int id, const QImage& image) {
  const auto path = dir / (std::to_string(id) + ".bmp");
  if (image.save(QString::fromStdString(path.string()), "BMP")) return true;
  std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
  return false;
}

bool write_stamp(const std::filesystem::path& stamp, int count) {
  std::filesystem::create_directories(stamp.parent_path());
  std::ofstream out(stamp);
  out << count << " pictures\n";
  out.close();  // what is still buffered can fail too
  if (!out.fail()) return true;
  std::fprintf(stderr, "cannot write %s\n", stamp.string().c_str());
  return false;
}

int picture_program(int argc, char** argv, const char* usage, const std::function<std::vector<Picture>()>& draw) {
  if (rt::wants_help(argc, argv)) return rt::print_usage(usage, argv[0], true);
  if (argc != 3 || argv[1][0] == '-') return rt::print_usage(usage, argv[0], false);
  gfx::ensure_gui_app();
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const std::vector<Picture> pictures = draw();
  for (const Picture& pic : pictures)
    if (!save_picture(dir, pic.id, pic.image)) return 1;
  return write_stamp(argv[2], static_cast<int>(pictures.size())) ? 0 : 1;
}

}  // namespace art
