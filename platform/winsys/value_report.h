#pragma once
// Values a reader refuses, told with the file and line they came from, so
// a person can find and mend them: "<file> line <n>: [section] key=value:
// why" on standard error.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ws {

// The line (from 1) of the first matching key of the first matching section
// of a profile file (a host path); 0 when the file, section or key is
// missing.
std::size_t profile_key_line(std::string_view file, std::string_view section, std::string_view key);

// The text that tells a refused value: "<file> line <n>: [section]
// key=value: why", control bytes shown as \xNN.
std::string bad_value_text(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view value, std::string_view why);

// Tells that a value of a profile file was refused and why ("out of range,
// 7620 used"), on standard error.
void report_bad_value(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value, std::string_view why);

// Tells that a file as a whole was not there to read ("missing or empty,
// the defaults hold").
void report_bad_file(std::string_view file, std::string_view why);

// The number a value starts with (rt::first_field_number): its text up to
// the first comma ("170, 10.0, 0, 0" gives 170), "." the decimal point;
// nothing when that text is no number or not finite ("heavy", "inf",
// "1e400").
std::optional<double> first_field_number(std::string_view value);

}  // namespace ws
