#include "navcomputer/core/locale_settings.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace nc {

char g_decimal_separator = '.';
char g_money_decimal_separator = '.';

void set_locale_separators(char raw_decimal, char raw_money_decimal) {
  g_decimal_separator = raw_decimal;
  char money = raw_money_decimal == '\0' ? ' ' : raw_money_decimal;
  if (money == ' ') money = raw_decimal;
  g_money_decimal_separator = money;
}

namespace {

// The first character of a locale category's separator, NUL when unknown.
char locale_first_char(int category, bool money) {
  const char* saved = std::setlocale(category, nullptr);
  const std::string keep = saved ? saved : "C";
  char out = '\0';
  if (std::setlocale(category, "")) {
    const std::lconv* lc = std::localeconv();
    const char* s = money ? lc->mon_decimal_point : lc->decimal_point;
    if (s) out = s[0];
  }
  std::setlocale(category, keep.c_str());
  return out;
}

}  // namespace

void read_locale_settings() {
  set_locale_separators(locale_first_char(LC_NUMERIC, false), locale_first_char(LC_MONETARY, true));
}

}  // namespace nc
