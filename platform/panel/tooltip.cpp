/*
 * Expands tooltip texts in one pass from left to right, copying plain characters and deciding at
 * each percent sign what it stands for. A numbered placeholder is first checked by conversion_of;
 * only then does append_formatted rebuild it as a printf format and print the argument into a
 * fixed buffer. A placeholder that fails a check costs nothing but its percent sign being copied,
 * and the scan goes on right behind it.
 */
#include "platform/panel/tooltip.h"

#include <cmath>
#include <cstdio>

namespace panel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks that `pattern` is one printf conversion without the '%': flags, width,
// precision, conversion letter.  Returns the letter or 0.
char conversion_of(std::string_view pattern) {
  std::size_t i = 0;
  while (i < pattern.size() && std::string_view("-+ #0").find(pattern[i]) != std::string_view::npos) ++i;
  // At most three digits are taken for the width and three for the precision; a fourth is left
  // over and fails the length test below.
  std::size_t digits = 0;
  while (i < pattern.size() && is_digit(pattern[i]) && digits < 3) ++i, ++digits;
  if (i < pattern.size() && pattern[i] == '.') {
    ++i;
    digits = 0;
    while (i < pattern.size() && is_digit(pattern[i]) && digits < 3) ++i, ++digits;
  }
  // Exactly one character must remain, the letter. This rejects an empty pattern, a length such as
  // the ll in "lld", and a "*", which would need an argument that is never passed.
  if (i + 1 != pattern.size()) return 0;
  const char c = pattern[i];
  return std::string_view("diuxXocfFeEgGs").find(c) != std::string_view::npos ? c : 0;
}

// "%" + the flags, width and precision of pattern + length + the conversion.
std::string printf_format(std::string_view pattern, std::string_view length) {
    // With length "ll", the pattern "5d" becomes "%5lld". The pattern must not be empty, which
    // conversion_of has ensured.
    std::string f;
    f.reserve(pattern.size() + 4);
    f.push_back('%');
    f.append(pattern.data(), pattern.size() - 1);
    f.append(length.data(), length.size());
    f.push_back(pattern.back());
    return f;
}

long long integer_of(double v) {
    const double t = std::trunc(v);
    // Casting a double outside the range of long long is undefined, so the limit lies just below
    // 2^63 (about 9.223e18). NaN, infinities and larger values give 0.
    return std::isfinite(t) && std::fabs(t) < 9.2e18 ? static_cast<long long>(t) : 0;
}

void append_formatted(std::string& out, std::string_view pattern, char conv, const TooltipValue& v) {
    char buf[128];
    int n = 0;
    switch (conv) {
        case 's':
            n = std::snprintf(buf, sizeof buf, printf_format(pattern, "").c_str(), v.text ? v.text : "");
            break;
        case 'c':
            n = std::snprintf(buf, sizeof buf, printf_format(pattern, "").c_str(), static_cast<int>(static_cast<unsigned char>(integer_of(v.number))));
            break;
        case 'd':
        case 'i':
            n = std::snprintf(buf, sizeof buf, printf_format(pattern, "ll").c_str(), integer_of(v.number));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            n = std::snprintf(buf, sizeof buf, printf_format(pattern, "ll").c_str(), static_cast<unsigned long long>(integer_of(v.number)));
            break;
        default:
            n = std::snprintf(buf, sizeof buf, printf_format(pattern, "").c_str(), v.number);
            break;
    }
    // snprintf returns the length the full text would have had, so a result of 128 or more means
    // the buffer holds only the first 127 characters. A negative result, an error, adds nothing.
    if (n > 0) out.append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

}  // namespace

std::string format_tooltip(std::string_view text, std::span<const TooltipValue> args) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) {
      out += '%';
      ++i;
      continue;
    }
    const char next = text[i + 1];
    if (next == '%') {
      out += '%';
      i += 2;
      continue;
    }
    if (is_digit(next) && next != '0') {
      // %N!pattern!
      std::size_t j = i + 1;
      // Reading stops once the number reaches 100, so it cannot overflow: "1234" stops at 123, the
      // 4 is not a "!", and the text is copied as it stands.
      std::size_t number = 0;
      while (j < text.size() && is_digit(text[j]) && number < 100) number = number * 10 + static_cast<std::size_t>(text[j++] - '0');
      if (j < text.size() && text[j] == '!') {
        const std::size_t close = text.find('!', j + 1);
        if (close != std::string_view::npos) {
          const std::string_view pattern = text.substr(j + 1, close - j - 1);
          const char conv = conversion_of(pattern);
          if (conv && number >= 1 && number <= args.size()) {
            append_formatted(out, pattern, conv, args[number - 1]);
            i = close + 1;
            continue;
          }
        }
      }
      out += '%';
      ++i;
      continue;
    }
    const auto u = static_cast<unsigned char>(next);
    if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || u >= 0x80) {
      ++i;  // unit introducer: drop the percent sign
      continue;
    }
    out += '%';
    ++i;
  }
  return out;
}

}  // namespace panel
