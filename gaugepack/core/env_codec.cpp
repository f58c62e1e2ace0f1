#include "gaugepack/core/env_codec.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "gaugepack/core/host.h"

namespace gp {

namespace {

void read_env(const char* name, char (&buf)[kEnvReadBuffer]) {
  buf[0] = '\0';
  environment().get(name, buf, kEnvReadBuffer);
  buf[kEnvReadBuffer - 1] = '\0';
}

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  return p;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int64_t leading_int(const char* text) {
  if (text == nullptr) return 0;
  const char* p = skip_blanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (; is_digit(*p); ++p) {
    const int digit = *p - '0';
    if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

double leading_double(const char* text) {
  if (text == nullptr) return 0.0;
  const char* p = skip_blanks(text);
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  const char* mantissa = p;
  while (is_digit(*p)) ++p;
  bool any_digit = p != mantissa;
  if (*p == '.') {
    ++p;
    const char* fraction = p;
    while (is_digit(*p)) ++p;
    any_digit = any_digit || p != fraction;
  }
  if (!any_digit) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  const std::string number(start, p);
  return std::strtod(number.c_str(), nullptr);
}

void env_set_int(const char* name, std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  environment().set(name, text);
}

void env_set_bool(const char* name, bool value) { environment().set(name, value ? "1" : "0"); }

void env_set_double(const char* name, double value) {
  const int n = std::snprintf(nullptr, 0, "%f", value);
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, "%f", value);
  environment().set(name, text.c_str());
}

std::int32_t env_get_int(const char* name) {
  char buf[kEnvReadBuffer];
  read_env(name, buf);
  const std::int64_t v = leading_int(buf);
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

bool env_get_bool(const char* name) {
  char buf[kEnvReadBuffer];
  read_env(name, buf);
  return buf[0] == '1' && buf[1] == '\0';
}

double env_get_double(const char* name) {
  char buf[kEnvReadBuffer];
  read_env(name, buf);
  return leading_double(buf);
}

}  // namespace gp
