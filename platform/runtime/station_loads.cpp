#include "platform/runtime/station_loads.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/runtime/number_text.h"

namespace rt {

namespace {

std::string_view trim_blanks(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool equal_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lx = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x + 32 : x);
               const auto ly = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y + 32 : y);
               return lx == ly;
           });
}

}  // namespace

std::optional<double> first_field_number(std::string_view value) {
    std::string_view field = trim_blanks(value.substr(0, value.find("//")));  // a comment ends the value
    if (!field.empty() && (field.front() == '"' || field.front() == '\'')) field.remove_prefix(1);
    field = trim_blanks(field.substr(0, field.find(',')));
    const auto v = try_text_to_double(field, '.');
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

double station_loads_lb(const StationSource& source) {
    constexpr std::string_view kPrefix = "station_load.";
    int last = -1;
    for (const std::string& key : source.keys()) {
        const std::string_view k = key;
        if (k.size() <= kPrefix.size() || !equal_letters(k.substr(0, kPrefix.size()), kPrefix)) continue;
        const std::string_view digits = k.substr(kPrefix.size());
        int n = -1;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec == std::errc() && end == digits.data() + digits.size() && n >= 0 && n < 1000) last = std::max(last, n);
    }
    double sum = 0;
    for (int n = 0; n <= last; ++n) {
        const std::string key = std::string(kPrefix) + std::to_string(n);
        const std::optional<std::string> load = source.value_of(key);
        const auto lb = load ? first_field_number(*load) : std::nullopt;  // the weight is the first number
        if (lb && *lb >= 0 && *lb <= kMostStationLoadLb)
            sum += *lb;
        else
            source.tell(key, load.value_or(""),
                        !load ? "missing; the station carries nothing"
                              : "not a load of 0 to 1000000 lb; the station carries nothing");
    }
    return sum;
}

}  // namespace rt
