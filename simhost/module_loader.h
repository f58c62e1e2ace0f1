#pragma once
// Loads a gauge module (a shared library) by path: reads its exported
// Linkage, and writes the address of the host's PANELS table into the first
// entry of its ImportTable before anything else of the module runs.
// Unloading closes the library; loading again in the same process starts
// the module afresh (its static data anew) while the process environment
// survives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/panel/panel.h"

namespace simhost {

class GaugeModule {
public:
    GaugeModule() = default;
    ~GaugeModule();
    GaugeModule(const GaugeModule&) = delete;
    GaugeModule& operator=(const GaugeModule&) = delete;

    // Loads the library and connects PANELS.  False with error() set when
    // the file cannot be loaded or lacks Linkage or ImportTable.
    bool load(const std::filesystem::path& path, panel::PANELS* panels);
    void unload();
    bool loaded() const { return handle_ != nullptr; }

    const panel::LINKAGE* linkage() const { return linkage_; }
    // The gauge headers in slot order.
    const std::vector<panel::GAUGEHDR*>& gauges() const { return gauges_; }
    // The gauge of that name (exact, then ignoring case), or null.
    panel::GAUGEHDR* find(std::string_view name) const;
    // Slot of a header, or -1.
    int slot_of(const panel::GAUGEHDR* gauge) const;

    // An opaque handle the module gets as its resource handle (post-install
    // extra value): the library handle's low 32 bits, never 0.
    std::uint32_t resource_handle() const { return resource_handle_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    panel::LINKAGE* linkage_ = nullptr;
    panel::IMPORT_TABLE* imports_ = nullptr;
    std::vector<panel::GAUGEHDR*> gauges_;
    std::uint32_t resource_handle_ = 0;
    std::filesystem::path path_;
    std::string error_;
};

}  // namespace simhost
