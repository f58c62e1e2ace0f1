/*
 * Makes one-line messages about refused profile values and unreadable files and prints them on
 * standard error. For a refused value, bad_value_text has profile_key_line read the file again to
 * find the line, and leaves the number out when the answer is 0. The texts handed in pass through
 * rt::terminal_safe before they are printed.
 */
#include "platform/winsys/value_report.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/runtime/number_text.h"
#include "platform/runtime/station_loads.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"

namespace ws {
namespace {

// A carriage return is dropped at the end alone, which takes care of files with CR LF line ends.
std::string_view trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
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
    // The last line may lack a newline; rest then becomes empty and the loop ends.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      if (in_section) return 0;  // past the first matching section
      // Text after the bracket is ignored and blanks inside it are trimmed, so "[ Main ] x"
      // matches Main. A header without a closing bracket matches nothing.
      in_section = close != std::string_view::npos && iequal_1252(trimmed(line.substr(1, close - 1)), section);
    } else if (in_section) {
      const std::size_t eq = line.find('=');
      // The line is split at its first "=", so the value may contain more of them.
      if (eq != std::string_view::npos && iequal_1252(trimmed(line.substr(0, eq)), key)) return n;
    }
  }
  return 0;
}

std::string bad_value_text(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view value, std::string_view why) {
  // Every part that comes from a file or a name (the file's own name too)
  // is shown with its control bytes as \xNN, never sent to a terminal.
  std::string text = rt::terminal_safe(file);
  if (const std::size_t line = profile_key_line(file, section, key); line != 0)
    text += " line " + std::to_string(line);
  text += ": [" + rt::terminal_safe(section) + "] " + rt::terminal_safe(key) + "=" + rt::terminal_safe(value) + ": " +
          rt::terminal_safe(why);
  return text;
}

void report_bad_value(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value, std::string_view why) {
  std::fprintf(stderr, "%s\n", bad_value_text(file, section, key, value, why).c_str());
}

std::optional<double> first_field_number(std::string_view value) { return rt::first_field_number(value); }

void report_bad_file(std::string_view file, std::string_view why) {
  std::fprintf(stderr, "%s: %s\n", rt::terminal_safe(file).c_str(), rt::terminal_safe(why).c_str());
}

}  // namespace ws
