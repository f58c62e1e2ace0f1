#pragma once
// Tooltip texts with numbered placeholders: "%1!.0f!" takes argument 1 and
// formats it with the printf format between the exclamation marks ("%1!s!"
// a text argument, "%2!d!" an integer).  "%%" is a percent sign; a percent
// sign followed by a letter or a non-ASCII character introduces a unit and
// is dropped ("%kts" reads "kts", "%°C" reads "°C"); any other percent sign
// stands as it is ("85.0% (FDAU").

#include <span>
#include <string>
#include <string_view>

namespace panel {

struct TooltipValue {
  double number = 0.0;
  const char* text = nullptr;  // for "s" placeholders; null reads as ""
};

// Formats `text` with `args` (argument 1 is args[0]).  A placeholder whose
// argument is missing or whose format is not a single printf conversion
// (flags, width, precision, then one of d i u x X o c f F e E g G s) is
// copied as it stands.
std::string format_tooltip(std::string_view text, std::span<const TooltipValue> args);

}  // namespace panel
