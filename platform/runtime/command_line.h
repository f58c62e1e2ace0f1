#pragma once
// The command-line conventions of every program a person runs: "--help"
// prints the usage on standard output and the program ends with 0; an
// unknown option prints it on standard error and the program ends with 2.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace rt {

inline bool wants_help(int argc, char** argv) noexcept {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") return true;
    return false;
}

// Prints the usage text (its "%s" is the program name) where the convention
// says and gives the exit status: 0 when asked for, 2 after a wrong call.
inline int print_usage(const char* usage, const char* program, bool asked) {
    std::fprintf(asked ? stdout : stderr, usage, program);
    return asked ? 0 : 2;
}

// An option's value read as a number: the whole word a decimal number
// (no sign but "-", no spaces, no "nan" or "inf") within [low, high];
// nullopt otherwise.
inline std::optional<double> number_within(std::string_view word, double low, double high) noexcept {
    double v = 0;
    const char* end = word.data() + word.size();
    const auto [p, ec] = std::from_chars(word.data(), end, v, std::chars_format::fixed);
    if (word.empty() || ec != std::errc() || p != end || !std::isfinite(v) || v < low || v > high) return std::nullopt;
    return v;
}

// The same for a whole number: digits only, after an optional "-".
inline std::optional<long long> whole_within(std::string_view word, long long low, long long high) noexcept {
    long long v = 0;
    const char* end = word.data() + word.size();
    const auto [p, ec] = std::from_chars(word.data(), end, v);
    if (word.empty() || ec != std::errc() || p != end || v < low || v > high) return std::nullopt;
    return v;
}

// The first of the options that take a value whose value is missing or
// empty on the command line: the option last, followed by another option
// ("--" word), or given "" ("--opt ''", "--opt=").  Empty when every one
// has its value.  Checked before the options are taken, which leave such an
// option behind or take the empty value.
inline std::string_view option_without_value(int argc, char** argv, std::initializer_list<std::string_view> valued) noexcept {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        for (const std::string_view option : valued) {
            if (arg == option) {
                if (i + 1 >= argc) return option;
                const std::string_view next = argv[i + 1];
                if (next.empty() || next.substr(0, 2) == "--") return option;
                ++i;
                break;
            }
            if (arg.size() == option.size() + 1 && arg.substr(0, option.size()) == option && arg.back() == '=')
                return option;
        }
    }
    return {};
}

}  // namespace rt
