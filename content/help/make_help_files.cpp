// Writes the CDU's help files ("Help\*.rtf") from the plain-text table
// help_texts.txt. Table lines:
//   = File.rtf        starts a file
//   T title           the title, bold and larger
//   H heading         a bold, underlined heading
//   P text            a paragraph; *words* in stars are italic
//   K key | effect    a key and what it does, the key in bold
//   R text / B text   a paragraph in red or blue (the help box shows it green)
// Lines starting with '#' and blank lines are ignored.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/winsys/file_read.h"

namespace {

// The table of every help text is some tens of kilobytes.
constexpr std::uint64_t kTextsLimit = 16 * 1024 * 1024;

std::string escape(const std::string& s) {
  std::string out;
  bool italic = false;
  for (unsigned char c : s) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '*') {
      out += italic ? "\\i0 " : "\\i ";
      italic = !italic;
    } else if (c >= 0x80) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\'%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (italic) out += "\\i0 ";
  return out;
}

const char* kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
    "\\pard\\f0\\fs20\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_help_files <help_texts.txt> <output folder> [stamp]\n";
    return 2;
  }
  std::string why;
  const std::optional<std::string> texts = ws::read_regular_file(argv[1], &why, kTextsLimit);
  if (!texts) {
    std::cerr << "cannot read " << ws::file_failure(argv[1], why) << "\n";
    return 1;
  }
  std::istringstream in(*texts);
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder);
  std::string line, file;
  std::ostringstream body;
  int files = 0;
  auto flush = [&]() -> bool {
    if (file.empty()) return true;
    std::ofstream out(folder / file, std::ios::binary | std::ios::trunc);
    out << kHead << body.str() << "}\n";
    body.str({});
    ++files;
    out.close();  // what is still buffered can fail too
    if (!out.fail()) return true;
    std::cerr << "cannot write " << (folder / file).string() << "\n";
    return false;
  };
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const char kind = line[0];
    const std::string text = line.size() > 2 ? line.substr(2) : std::string();
    switch (kind) {
      case '=':
        if (!flush()) return 1;
        file = text;
        break;
      case 'T': body << "{\\b\\fs28 " << escape(text) << "}\\par\\par\n"; break;
      case 'H': body << "\\par{\\b\\ul " << escape(text) << "}\\par\n"; break;
      case 'P': body << escape(text) << "\\par\n"; break;
      case 'R': body << "{\\cf2 " << escape(text) << "}\\par\n"; break;
      case 'B': body << "{\\cf3 " << escape(text) << "}\\par\n"; break;
      case 'K': {
        const auto bar = text.find('|');
        const std::string key = bar == std::string::npos ? text : text.substr(0, bar);
        const std::string what = bar == std::string::npos ? std::string() : text.substr(bar + 1);
        body << "{\\b " << escape(key) << "}\\tab " << escape(what) << "\\par\n";
        break;
      }
      default:
        std::cerr << argv[1] << ":" << number << ": unknown line kind '" << kind << "'\n";
        return 1;
    }
    if (file.empty()) {
      std::cerr << argv[1] << ":" << number << ": text before the first file\n";
      return 1;
    }
  }
  if (!flush()) return 1;
  if (argc > 3) {
    std::ofstream stamp(argv[3]);
    stamp << files << "\n";
    stamp.close();
    if (stamp.fail()) {
      std::cerr << "cannot write " << argv[3] << "\n";
      return 1;
    }
  }
  return 0;
}
