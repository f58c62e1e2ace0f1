#pragma once
// The payload stations of an aircraft.cfg's [weight_and_balance], as every
// reader of the suite sums them: "station_load.0" up to the highest
// numbered key the section lists, each station's weight the first number of
// its value (pounds).  A station missing from the run, or whose weight is no
// number or outside 0 to 1,000,000 lb, carries nothing and is told; the
// stations after it still count.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

inline constexpr double kMostStationLoadLb = 1.0e6;
// An aircraft.cfg's empty weight is taken from 1,000 lb up to a million; one
// outside that, or no number, gives no zero-fuel weight, and every program
// that reads it tells it in these words.
inline constexpr double kLeastEmptyWeightLb = 1000.0;
inline constexpr const char* kBadEmptyWeight =
    "not an empty weight of 1000 to 1000000 lb; the file gives no zero-fuel weight";

// The number a value starts with: its text up to the first comma, without
// blanks, a quote that opens it and a "//" comment ("170, 10.0, 0, 0",
// "\"170, 10\"" and "170 // pilot" give 170), "." the decimal point; nothing when that text is no number or not
// finite ("heavy", "inf", "1e400").
std::optional<double> first_field_number(std::string_view value);

struct StationSource {
    // The key names the section lists (any letter case).
    std::function<std::vector<std::string>()> keys;
    // The value of a key, nothing when the section has no such key.
    std::function<std::optional<std::string>(const std::string& key)> value_of;
    // Tells a station that carries nothing: its key, its value ("" when
    // missing) and why.
    std::function<void(const std::string& key, const std::string& value, const std::string& why)> tell;
};

// The stations' loads together, in pounds.
double station_loads_lb(const StationSource& source);

}  // namespace rt
