/*
 * Opens a gauge library, finds its two exported tables and collects the gauge headers that the
 * lookups then search by name or address. The headers stay in the library's own memory, so each
 * pointer handed out is good only until the next unload, which a new load also begins with.
 */
#include "simhost/module_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "platform/winsys/file_read.h"
#include "platform/winsys/profile.h"

namespace simhost {

namespace {
constexpr std::size_t kMaxGauges = 4096;  // a Linkage list without its end is refused
}

GaugeModule::~GaugeModule() { unload(); }

bool GaugeModule::load(const std::filesystem::path& path, panel::PANELS* panels) {
    unload();
    error_.clear();
    path_ = path;
    // Looked at as the readers look at a file, without waiting: a FIFO or a
    // device in the module's place would hold the loader's open.
    if (const std::string why = ws::unreadable_reason(path, ws::kAnySize); !why.empty() && why != "no such file") {
        // A missing file is let through to dlopen, which searches the library path for a name
        // without a slash and otherwise words the error itself.
        error_ = "cannot load module " + ws::file_failure(path, why);
        return false;
    }
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = ::dlerror();
        error_ = e ? e : "cannot load module";
        return false;
    }
    linkage_ = static_cast<panel::LINKAGE*>(::dlsym(handle_, panel::kLinkageSymbol));
    imports_ = static_cast<panel::IMPORT_TABLE*>(::dlsym(handle_, panel::kImportTableSymbol));
    if (!linkage_ || !imports_) {
        error_ = std::string("module exports no ") + (linkage_ ? panel::kImportTableSymbol : panel::kLinkageSymbol);
        unload();
        return false;
    }
    // The PANELS address goes into the first import entry before any call.
    if (imports_->panels.fnid == panel::kPanelsImportId) imports_->panels.fnptr = panels;
    if (linkage_->gauge_header_ptr) {
        for (std::size_t i = 0; i < kMaxGauges && linkage_->gauge_header_ptr[i]; ++i)
            gauges_.push_back(linkage_->gauge_header_ptr[i]);
        // A full count means the limit, not a null entry, ended the loop; 4095 gauges is the most
        // accepted.
        if (gauges_.size() == kMaxGauges) {
            error_ = "gauge table has no end";
            // Leaves error_ alone, so the reason outlives the cleanup.
            unload();
            return false;
        }
    }
    // A handle of 0x7f1200000000 has low bits 0 and so becomes 1.
    const auto h = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle_));
    resource_handle_ = h ? h : 1u;
    return true;
}

void GaugeModule::unload() {
    gauges_.clear();
    linkage_ = nullptr;
    imports_ = nullptr;
    resource_handle_ = 0;
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

panel::GAUGEHDR* GaugeModule::find(std::string_view name) const {
    for (auto* g : gauges_)
        if (g->gauge_name && name == g->gauge_name) return g;
    // Runs only once no slot matched exactly, so an exact name in a later slot beats an earlier
    // one differing in case.
    for (auto* g : gauges_)
        if (g->gauge_name && ws::iequal_1252(name, g->gauge_name)) return g;
    return nullptr;
}

int GaugeModule::slot_of(const panel::GAUGEHDR* gauge) const {
    // Compares addresses, not names; a null or foreign header gives -1.
    for (std::size_t i = 0; i < gauges_.size(); ++i)
        if (gauges_[i] == gauge) return static_cast<int>(i);
    return -1;
}

}  // namespace simhost
