#include "navcomputer/script/script_file.h"

#include "platform/winsys/file_read.h"

namespace nc::script {

std::optional<std::string> read_key_script(const std::filesystem::path& file, std::string& why) {
  std::string reason;
  std::optional<std::string> text = ws::read_regular_file(file, &reason, kKeyScriptLimit);
  if (!text) why = "cannot read " + ws::file_failure(file, reason);
  return text;
}

}  // namespace nc::script
