// make_procedures --simroot <folder>: writes Data/SID/<ICAO>.fmc and
// Data/STAR/<ICAO>.fmc of the program's airports from the laid-out
// navigation database.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/procedures/procedure_gen.h"

namespace fs = std::filesystem;

namespace {

bool write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();  // what is still buffered can fail too
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path simroot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("Usage: make_procedures --simroot FOLDER\n"
                "Writes the SID and STAR files of the program's airports into the laid-out root.");
      return 0;
    }
    if (std::strcmp(argv[i], "--simroot") == 0 && i + 1 < argc) simroot = argv[++i];
    else {
      std::fprintf(stderr, "make_procedures: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (simroot.empty()) {
    std::fprintf(stderr, "make_procedures: --simroot is needed\n");
    return 2;
  }
  const fs::path data = simroot / "Skyrail Software" / "Waypoint Navigator" / "Data";
  nc::NavDatabase db(data);
  db.load_airports();
  db.load_intersections();
  db.load_vors();
  db.load_ident_indexes();
  if (!db.errors.empty()) {
    std::fprintf(stderr, "make_procedures: %s\n", db.errors.front().c_str());
    return 1;
  }
  for (const auto& icao : content::kProcedureAirports) {
    const auto p = content::make_airport_procedures(db, icao);
    if (p.sids.empty() || p.stars.empty()) {
      std::fprintf(stderr, "make_procedures: no procedures for %s\n", icao.c_str());
      return 1;
    }
    if (!write(data / "SID" / (icao + ".fmc"), nc::encode_procedure_file(p.sids)) ||
        !write(data / "STAR" / (icao + ".fmc"), nc::encode_procedure_file(p.stars))) {
      std::fprintf(stderr, "make_procedures: cannot write the files of %s\n", icao.c_str());
      return 1;
    }
    std::printf("%s: %zu SID and %zu STAR records\n", icao.c_str(), p.sids.size(), p.stars.size());
  }
  return 0;
}
