#include "platform/runtime/trap.h"

#include <string>

namespace rt {

std::string runtime_error_text(int number, std::string_view sub_name) {
    std::string text = "Runtime Error " + std::to_string(number) + " in Sub ";
    text.append(sub_name);
    return text;
}

std::string error_number_text(int number, std::string_view sub_name) {
    std::string text = "Error Number " + std::to_string(number) + " in Sub ";
    text.append(sub_name);
    return text;
}

}  // namespace rt
