#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simhost/panel_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)simhost::parse_panel_config(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
