#pragma once
// A simulator root of the tests' own: FS9.exe, Aircraft\Zelta and copies of
// the laid-out aircraft configurations of the twelve models.

#include <filesystem>
#include <string>

class QApplication;

namespace paxcargo::test {

namespace fs = std::filesystem;

QApplication& app();

struct TempRoot {
    // `sim_name`: the simulator folder's name on disk (UTF-8).
    explicit TempRoot(bool with_zelta = true, const std::string& sim_name = "sim");
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    fs::path base;  // holds the root, the program folder and the registry
    fs::path root;
    fs::path program;
    fs::path registry;

    std::string sim() const { return root.string() + "/"; }
    fs::path cfg(int model) const;
    fs::path loadsheet() const { return root / "Aircraft" / "Zelta" / "Loadsheet.dat"; }
};

std::string read(const fs::path& file);
void write(const fs::path& file, const std::string& text);

}  // namespace paxcargo::test
