#pragma once
// The text forms of the saved state in process environment variables:
// int32 as signed decimal, bool as "1"/"0" (only exactly "1" reads true),
// double as printf "%f".  Every read goes through a 20-character buffer that
// is emptied first, so a missing or over-long variable reads as 0.

#include <cstdint>

namespace gp {

inline constexpr std::uint32_t kEnvReadBuffer = 20;

void env_set_int(const char* name, std::int32_t value);
void env_set_bool(const char* name, bool value);
void env_set_double(const char* name, double value);

std::int32_t env_get_int(const char* name);
bool env_get_bool(const char* name);
double env_get_double(const char* name);

// Leading-number readers of the C library kind: optional blanks, optional
// sign, digits.  No number gives 0; an integer beyond the 64-bit range
// saturates.  The double reader accepts decimal notation only (no "nan",
// "inf" or hexadecimal forms).
std::int64_t leading_int(const char* text);
double leading_double(const char* text);

}  // namespace gp
