#include "platform/winsys/value_report.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/runtime/number_text.h"
#include "platform/runtime/station_loads.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"

namespace ws {
namespace {

std::string_view trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Control bytes of a file's value shown as \xNN, never sent to a terminal.
std::string printable(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::size_t profile_key_line(std::string_view file, std::string_view section, std::string_view key) {
  // A simulator path ("Aircraft\\...\\aircraft.cfg") is found as the readers find it.
  const auto text = read_profile_text(resolve_path(file).string());
  if (!text) return 0;
  std::string_view rest(*text);
  bool in_section = false;
  for (std::size_t n = 1; !rest.empty(); ++n) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      if (in_section) return 0;  // past the first matching section
      in_section = close != std::string_view::npos && iequal_1252(trimmed(line.substr(1, close - 1)), section);
    } else if (in_section) {
      const std::size_t eq = line.find('=');
      if (eq != std::string_view::npos && iequal_1252(trimmed(line.substr(0, eq)), key)) return n;
    }
  }
  return 0;
}

std::string bad_value_text(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view value, std::string_view why) {
  std::string text(file);
  if (const std::size_t line = profile_key_line(file, section, key); line != 0)
    text += " line " + std::to_string(line);
  text += ": [" + std::string(section) + "] " + std::string(key) + "=" + printable(value) + ": " + std::string(why);
  return text;
}

void report_bad_value(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value, std::string_view why) {
  std::fprintf(stderr, "%s\n", bad_value_text(file, section, key, value, why).c_str());
}

std::optional<double> first_field_number(std::string_view value) { return rt::first_field_number(value); }

void report_bad_file(std::string_view file, std::string_view why) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(file.size()), file.data(), static_cast<int>(why.size()),
               why.data());
}

}  // namespace ws
