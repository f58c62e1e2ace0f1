/*
 * Checks option values on a command line before a program acts on them. The factory functions wrap
 * a test in a judge that answers with an empty string for an accepted value or with the reason for
 * a refusal. refused_value walks the words, hands each value to the judge of the matching option
 * and puts the option's name before the reason. option_values recognises the same two spellings
 * but passes over a missing value silently.
 */
#include "platform/runtime/command_line.h"

#include <utility>

#include "platform/runtime/terminal_text.h"

namespace rt {

bool is_option_word(std::string_view word) noexcept {
    if (word.size() < 2 || word.front() != '-') return false;
    double v = 0;
    const char* end = word.data() + word.size();
    const auto [p, ec] = std::from_chars(word.data(), end, v, std::chars_format::fixed);
    // Only a word that parses to its last character is a value: "-0.5" does, while "-5x" stops at
    // the "x" and counts as an option. Fixed format reads no exponent, so "-1e5" counts as an
    // option too.
    return ec != std::errc() || p != end;
}

namespace {

std::string refusal(std::string_view what, std::string_view value) {
    return "takes " + std::string(what) + ", not \"" + terminal_safe(value) + "\"";
}

}  // namespace

ValuedOption whole_option(std::string_view name, long long low, long long high, std::string what) {
    // The closure owns its copy of the description, but the name remains a view, so the text
    // behind it must outlive the option.
    return {name, "a value", [low, high, what = std::move(what)](std::string_view v) {
                return whole_within(v, low, high) ? std::string() : refusal(what, v);
            }};
}

ValuedOption number_option(std::string_view name, double low, double high, std::string what) {
    return {name, "a value", [low, high, what = std::move(what)](std::string_view v) {
                return number_within(v, low, high) ? std::string() : refusal(what, v);
            }};
}

ValuedOption option_taking(std::string_view name, std::string_view needs, bool (*accepts)(std::string_view),
                           std::string what) {
    return {name, needs, [accepts, what = std::move(what)](std::string_view v) {
                return accepts(v) ? std::string() : refusal(what, v);
            }};
}

std::function<std::string(std::string_view)> judged_by(std::string (*why)(std::string_view)) {
    return [why](std::string_view v) {
        const std::string reason = why(v);
        return reason.empty() ? reason : "\"" + terminal_safe(v) + "\" " + reason;
    };
}

std::string refused_value(int argc, char** argv, std::initializer_list<ValuedOption> options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        for (const ValuedOption& option : options) {
            std::string_view value;
            if (arg == option.name) {
                if (i + 1 >= argc || is_option_word(argv[i + 1]))
                    return std::string(option.name) + " needs " + std::string(option.needs);
                // Stepping over the value keeps the outer loop from reading it as an option
                // itself.
                value = argv[++i];
            } else if (arg.size() > option.name.size() && arg.substr(0, option.name.size()) == option.name &&
                       arg[option.name.size()] == '=') {
                // This spelling skips the is_option_word test, so "--out=-x" yields the value
                // "-x"; "--out=" yields an empty one, refused below.
                value = arg.substr(option.name.size() + 1);
            } else {
                continue;
            }
            if (value.empty()) return std::string(option.name) + " needs " + std::string(option.needs);
            if (option.judge)
                if (std::string why = option.judge(value); !why.empty()) return std::string(option.name) + " " + why;
            break;
        }
    }
    return {};
}

std::vector<std::string> option_values(int argc, char** argv, std::string_view name) {
    std::vector<std::string> values;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // When the next word is an option, nothing is collected and that word gets its own turn in
        // the loop.
        if (arg == name && i + 1 < argc && !is_option_word(argv[i + 1])) values.emplace_back(argv[++i]);
        else if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
            values.emplace_back(arg.substr(name.size() + 1));
    }
    return values;
}

}  // namespace rt
