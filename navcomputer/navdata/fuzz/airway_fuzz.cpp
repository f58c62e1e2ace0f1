// The airway file on arbitrary bytes: header, then every airway the index
// names, read from the file on disk.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>

#include "navcomputer/navdata/lookup.h"

// Writes the input out as an airway file, loads its index through a database object and then asks
// for a few of the airways named there. Nothing is expected of the results except a bound on the
// fix count.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("navdata-airway-fuzz-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    // Static, so one folder serves every run in this process and is removed at exit; the process
    // id keeps parallel fuzzers apart.
    static const Folder scratch;
    const std::filesystem::path& folder = scratch.path;
    {
        // The inner scope closes the stream, so the bytes are on disk before the database opens
        // the file.
        std::ofstream out(folder / nc::dbfile::airways, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    nc::NavDatabase db(folder);
    db.load_airway_index();
    std::set<std::string> names;
    const std::string& index = db.airway_header.airway_index;
    // Takes 8 characters of each 9-character entry, leaving off the "*", and ignores an incomplete
    // tail. The set drops duplicates, and at most 8 names keep a run short.
    for (std::size_t i = 0; i + 9 <= index.size() && names.size() < 8; i += 9) names.insert(index.substr(i, 8));
    nc::AirwayResult r;
    r.from_ident = "A";
    r.to_ident = "B";
    for (const auto& n : names) {
        nc::load_airway(db, n, r);
        if (r.fix_count() > static_cast<std::int32_t>(size)) __builtin_trap();
    }
    return 0;
}
