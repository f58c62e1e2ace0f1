// Any bytes as a SID file and a STAR file: the readers, filters and leg
// readers over them must neither crash nor read outside the file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <unistd.h>

#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/pages/terminal/procedure_lists.h"
#include "navcomputer/route/flight_plan.h"
#include "platform/runtime/message_sink.h"

// Takes the same bytes two ways: through files, by the list readers for airport ZZZZ, and straight
// from memory, by the record walker.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nc;
  // Runs once per process; the process id in the name keeps parallel runs out of each other's
  // files.
  static const auto folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("procfuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f / "SID");
    std::filesystem::create_directories(f / "STAR");
    rt::set_message_sink([](std::string_view, std::string_view) {});
    // Static, so the folder goes at process exit and not when the lambda returns. The error code
    // keeps remove_all from throwing in the destructor.
    static struct Cleanup {
      std::filesystem::path dir;
      ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      }
    } cleanup{f};
    return f;
  }();
  nav_database() = NavDatabase(folder);
  for (const char* kind : {"SID", "STAR"}) {
    // Closed at the end of each pass, so both files are complete before the readers open them.
    std::ofstream out(folder / kind / "ZZZZ.fmc", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  g_plan = FlightPlan{};
  g_plan.origin.icao = "ZZZZ";
  g_plan.destination.icao = "ZZZZ";
  g_procedures = {};
  get_sids("ZZZZ");
  get_stars("ZZZZ");
  if (!g_procedures.sid_list.empty()) {
    const auto name = g_procedures.sid_list.front().name;
    get_transition_sid(name.view());
  }
  // A thrown exception is an accepted answer to bad bytes here; separate blocks let the filter run
  // even when the walk throws.
  try {
    ProcedureWalker walk(std::span<const std::uint8_t>(data, size));
    for (ProcedureRecordHeader r; walk.next(r);)
      for (std::int16_t i = 0; i < r.leg_count; ++i) (void)walk.leg(r, i);
  } catch (...) {
  }
  try {
    filter_stars_by_runway("09L");
  } catch (...) {
  }
  return 0;
}
