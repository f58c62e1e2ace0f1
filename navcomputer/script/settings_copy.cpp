#include "navcomputer/script/settings_copy.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/winsys/file_read.h"
#include "platform/winsys/profile_text.h"

namespace nc::script {

SettingsCopy::SettingsCopy(const std::filesystem::path& executable) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/cdu_script-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    error_ = "cannot make a folder for the settings' copies in " + pattern.substr(0, pattern.rfind('/')) + ": " +
             std::strerror(errno);
    return;
  }
  folder_ = name.data();
  const std::filesystem::path from = executable.parent_path();
  const std::string own = executable.filename().string() + ".cfg";
  for (const std::string& file : {own, std::string("Navcomputer.cfg"), std::string("FMC.cfg")}) {
    std::error_code ec;
    // Regular files only: a link or anything else in their place is not read.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(from / file, ec))) continue;
    // Read as the program reads them, within a settings file's size.
    std::string why;
    const std::optional<std::string> bytes = ws::read_regular_file(from / file, &why, ws::kProfileSizeLimit);
    std::ofstream out;
    if (bytes) out.open(folder_ / file, std::ios::binary | std::ios::trunc);
    if (!bytes || !(out << *bytes) || !out.flush()) {
      error_ = "cannot copy " + ws::file_failure(from / file, bytes ? std::string(std::strerror(errno)) : why);
      remove();
      return;
    }
  }
}

SettingsCopy::~SettingsCopy() { remove(); }

void SettingsCopy::remove() {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  folder_.clear();
}

}  // namespace nc::script
