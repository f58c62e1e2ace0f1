#pragma once
// What every picture-drawing program shares: its command line
// ("PROGRAM [TABLE] OUTPUT_DIR STAMP"), each picture written as
// OUTPUT_DIR/<id>.bmp, and the stamp that counts them.

#include <QImage>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace art {

// Says on standard error that line `number` of `table` is not a row.
void report_bad_row(const std::filesystem::path& table, int number);

struct Picture {
  int id = 0;
  QImage image;
};

// The lines of a picture table that are neither empty nor comments ("#"),
// with their line numbers; false, said on standard error, when the file
// cannot be read.
bool read_table_lines(const std::filesystem::path& table, std::vector<std::pair<int, std::string>>& lines);

// The rows of a table, each line parsed by `parse`; false, said on standard
// error with the file and line, at the first line it refuses.
template <class Row, class Parse>
bool read_table(const std::filesystem::path& table, Parse parse, std::vector<Row>& rows) {
  std::vector<std::pair<int, std::string>> lines;
  if (!read_table_lines(table, lines)) return false;
  for (const auto& [number, line] : lines) {
    Row row;
    if (!parse(line, row)) {
      report_bad_row(table, number);
      return false;
    }
    rows.push_back(std::move(row));
  }
  return true;
}

// Writes `image` as DIR/<id>.bmp; false, said on standard error, when it cannot.
bool save_picture(const std::filesystem::path& dir, int id, const QImage& image);

// Writes the stamp file ("<count> pictures"), making its folder first;
// false, said on standard error, when it cannot.
[[nodiscard]] bool write_stamp(const std::filesystem::path& stamp, int count);

// The whole of a program called "PROGRAM OUTPUT_DIR STAMP" that draws a
// fixed set of pictures: the usage on "--help" or a wrong call, then the
// pictures drawn (once the application for fonts is up) and written with
// their stamp.  The program's exit status.
int picture_program(int argc, char** argv, const char* usage, const std::function<std::vector<Picture>()>& draw);

}  // namespace art
