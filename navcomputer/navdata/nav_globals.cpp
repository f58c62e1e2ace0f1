/*
 * Keeps the single database in a function-local static and refills it at start-up by assigning a
 * new object, so tables and errors of an earlier load do not linger.
 */
#include "navcomputer/navdata/nav_globals.h"

#include <cstdio>
#include <memory>

namespace nc {

NavDatabase& nav_database() {
    static NavDatabase db{std::filesystem::path()};
    return db;
}

void load_navigation_database(const std::filesystem::path& program_folder) {
    const std::filesystem::path data = program_folder / "Data";
    const std::filesystem::path fs_folder = (program_folder / ".." / "..").lexically_normal();
    NavDatabase& db = nav_database();
    db = NavDatabase(data);
    // Has to follow the assignment above, which would discard its message, and precede load_all,
    // which reads magdec.fmc.
    if (!check_magvar_file(data, fs_folder))
        db.errors.push_back("NAV DATABASE ERROR: \\Data\\magdec.fmc: cannot be copied from \\SCENERY\\magdec.bgl");
    db.load_all();
    for (const auto& e : db.errors) std::fprintf(stderr, "%s\n", e.c_str());
}

}  // namespace nc
