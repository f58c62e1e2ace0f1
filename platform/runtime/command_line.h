#pragma once
// The command-line conventions of every program a person runs: "--help"
// prints the usage on standard output and the program ends with 0; an
// unknown option prints it on standard error and the program ends with 2.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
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
// A usage asked for that cannot be written (standard output on a full
// disk) ends the program with 1 and the reason.
inline int print_usage(const char* usage, const char* program, bool asked) {
    std::fprintf(asked ? stdout : stderr, usage, program);
    if (!asked) return 2;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: cannot write the standard output\n", program);
    return 1;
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

// A word that is the next option rather than a value: it starts with "-"
// and is not a number ("-0.5" is a value, to be judged by its option).
bool is_option_word(std::string_view word) noexcept;

// An option that takes a value, and what it takes.
struct ValuedOption {
    std::string_view name;               // "--frame-ms"
    std::string_view needs = "a value";  // "--out needs a folder"
    // Why a value is refused ("takes a whole number from 1 to 1000"), empty
    // when it is taken.  None: any value that is there is taken.
    std::function<std::string(std::string_view)> judge = {};
};

// A number within [low, high]; `what` says what it is, with its range.
ValuedOption whole_option(std::string_view name, long long low, long long high, std::string what);
ValuedOption number_option(std::string_view name, double low, double high, std::string what);
// A value `accepts` takes; otherwise refused as "takes WHAT".
ValuedOption option_taking(std::string_view name, std::string_view needs, bool (*accepts)(std::string_view),
                           std::string what);

// A judge that gives the value's own reason: "\"VALUE\" is a regular file,
// not a folder" for a `why` that answers "is a regular file, not a folder"
// (empty: taken).
std::function<std::string(std::string_view)> judged_by(std::string (*why)(std::string_view));

// Every value of every one of `options` on the command line, in order, as
// "--opt VALUE" or "--opt=VALUE": the first refusal as a sentence for
// standard error ("--night takes a number from 0 to 1, not \"3\"", "--out
// needs a folder"), empty when each is taken.  A value is missing when the
// option is last, is followed by another option (is_option_word), or is
// empty.  Checked before the options are taken (which keep the last of
// several), so that a bad value beside a good one is refused as well.
std::string refused_value(int argc, char** argv, std::initializer_list<ValuedOption> options);

// Every value the option is given, in order ("--opt VALUE", "--opt=VALUE"),
// for a check that needs more than the word (an airport the database must
// know): the option keeps only the last, so each is judged.
std::vector<std::string> option_values(int argc, char** argv, std::string_view name);

}  // namespace rt
