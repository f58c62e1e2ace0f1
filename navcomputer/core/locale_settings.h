// The user's decimal separators, read once at start-up.
#pragma once

namespace nc {

// First character of the locale's decimal separator.
extern char g_decimal_separator;
// First character of the monetary decimal separator; a NUL becomes a blank
// and a blank is replaced by the decimal separator.
extern char g_money_decimal_separator;

// Derives both from the raw first characters read (NUL where none).
void set_locale_separators(char raw_decimal, char raw_money_decimal);
// Reads the user's locale (LC_NUMERIC / LC_MONETARY) and sets both.
void read_locale_settings();

}  // namespace nc
