#pragma once
// The box text of a write that failed, naming the file as the user knows it.

#include <string>
#include <string_view>

#include "platform/winsys/profile.h"

namespace tools {

// "Unable to write to <file>" (the file as program text, name_text.h), then
// on a line of its own what stopped it when that is known: a read-only file
// or a missing folder.
std::string write_failure_text(std::string_view file, ws::WriteError why);

}  // namespace tools
