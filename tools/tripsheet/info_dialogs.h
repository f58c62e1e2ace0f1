#pragma once
// The tools' error box: the system's error sound, then the text in an error
// box with OK (Windows-1252 text, through the installed services).

#include <string_view>

namespace tripsheet {

void ShowError(std::string_view message);

}  // namespace tripsheet
