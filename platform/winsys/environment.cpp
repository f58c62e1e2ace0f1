/*
 * Reads, sets and removes this process's environment variables by names that ignore ASCII case.
 * Each operation checks the name, takes the one mutex and lets existing_name find the spelling in
 * use, which then goes to the C library. The mutex orders only the callers of these functions, not
 * code that calls setenv directly.
 */
#include "platform/winsys/environment.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>  // environ

namespace ws {

namespace {

std::mutex g_env_mutex;

bool valid_name(std::string_view name) noexcept {
    return !name.empty() && name.find('=') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

char fold(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The spelling under which the variable exists (exact spelling first), or
// nullopt.  Called with the mutex held.
std::optional<std::string> existing_name(std::string_view name) {
    const std::string exact(name);
    if (std::getenv(exact.c_str()) != nullptr) return exact;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t eq = text.find('=');
        // Comparing lengths first also passes over entries without "=", and those that begin with
        // it, as a valid name is never empty.
        if (eq != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < eq && same; ++i) same = fold(text[i]) == fold(name[i]);
        if (same) return std::string(text.substr(0, eq));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> env_value(std::string_view name) {
    if (!valid_name(name)) return std::nullopt;
    std::lock_guard lock(g_env_mutex);
    const std::optional<std::string> spelling = existing_name(name);
    if (!spelling) return std::nullopt;
    // Copied while the mutex is held, because a later setenv or unsetenv may invalidate the
    // pointer from getenv.
    return std::string(std::getenv(spelling->c_str()));
}

std::string env_get(std::string_view name, std::size_t size) {
    std::optional<std::string> value = env_value(name);
    // The NUL counts: a value of 3 bytes needs a size of 4, and a size of 0 always gives empty.
    if (!value || value->size() + 1 > size) return {};
    return std::move(*value);
}

bool env_set(std::string_view name, std::string_view value) {
    if (!valid_name(name) || value.find('\0') != std::string_view::npos) return false;
    std::lock_guard lock(g_env_mutex);
    // Setting "path" while "PATH" exists overwrites "PATH" instead of adding a second variable.
    const std::string spelling = existing_name(name).value_or(std::string(name));
    return ::setenv(spelling.c_str(), std::string(value).c_str(), 1) == 0;
}

bool env_remove(std::string_view name) {
    if (!valid_name(name)) return false;
    std::lock_guard lock(g_env_mutex);
    // Repeats until no spelling is left, since "Path" and "PATH" can exist side by side. Removing
    // a missing variable succeeds.
    while (const std::optional<std::string> spelling = existing_name(name)) {
        if (::unsetenv(spelling->c_str()) != 0) return false;
    }
    return true;
}

}  // namespace ws
