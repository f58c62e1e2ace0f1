#pragma once
// The command-line conventions of every program a person runs: "--help"
// prints the usage on standard output and the program ends with 0; an
// unknown option prints it on standard error and the program ends with 2.

#include <cstdio>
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

}  // namespace rt
