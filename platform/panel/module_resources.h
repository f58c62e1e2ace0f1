#pragma once
// Where a gauge module's resources lie: beside the module file, in the folder
// "<module name>.res", with the bitmaps in "BITMAP\<id>.bmp" and the waves in
// "WAVE\<id>.wav" ("Gauges/Gaugepack.res/BITMAP/1070.bmp").  The host reads
// the bitmaps from there, the module its waves.

#include <filesystem>

namespace panel {

std::filesystem::path resource_folder_of(const std::filesystem::path& module_file);
std::filesystem::path bitmap_resource(const std::filesystem::path& module_file, int id);
std::filesystem::path wave_resource(const std::filesystem::path& module_file, int id);

// The file of the loaded module (or program) that holds `address`; empty
// when the address belongs to none.
std::filesystem::path module_file_of(const void* address);

}  // namespace panel
