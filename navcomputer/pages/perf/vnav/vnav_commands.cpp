#include "navcomputer/pages/perf/vnav/vnav_commands.h"

#include <cstdio>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/perf/vnav/vnav_profile.h"
#include "sharedblocks/change.h"

namespace nc::vnav {

bool run_vnav_command(const std::vector<std::string>& words, std::ostream& out) {
  if (words.empty() || words[0] != "vnav" || words.size() > 2) return false;
  if (words.size() == 2) {
    if (words[1] != "export") return false;
    add_change("FLTP", "ALL");
    g_change_export.set(blocks::change::fltplan_change, 2);
    add_change("CHNG", "fltplan_change");
    return true;
  }
  const VnavPoints& v = vnav_record();
  char line[200];
  std::snprintf(line, sizeof line, "vnav toc_distance=%.4f tod_distance=%.4f toc=%.4f,%.4f tod=%.4f,%.4f\n",
                static_cast<double>(v.toc_distance), static_cast<double>(v.tod_distance),
                static_cast<double>(v.toc_lat), static_cast<double>(v.toc_lon), static_cast<double>(v.tod_lat),
                static_cast<double>(v.tod_lon));
  out << line;
  return true;
}

}  // namespace nc::vnav
